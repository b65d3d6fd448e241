#pragma once

#include <QString>

// A finished recording: a 16 kHz mono 16-bit WAV file and what the meter saw.
struct Recording {
    QString path;
    double duration = 0;   // seconds
    double peakLevel = 0;  // 0 to 1
    double peakDecibels = -160;
};
