#pragma once

#include <QVector>

// Decoded speech: mono 16-bit samples at 16 kHz.
struct AudioClip {
    QVector<qint16> samples;
    int sampleRate = 16000;

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
};
