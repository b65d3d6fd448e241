#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/SoundPlayer.h"

class QAudioSink;

// The interface sounds shipped with the application ("Tink", "Pop"), played through Qt
// Multimedia's audio output. They are read once, up front, so playing never waits for a file.
class QtSoundPlayer : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    explicit QtSoundPlayer(QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    /// Plays a shipped sound at the volume given; unknown names play nothing. Playing a sound
    /// again cuts the one still playing.
    void play(const QString& name, double volume) override;
    /// True when a sound of that name ships with the application.
    bool hasSound(const QString& name) const { return m_clips.contains(name); }
    /// The resource path of a shipped sound's file (empty when unknown).
    static QString resourcePath(const QString& name);

private:
    struct Clip {
        QAudioFormat format;
        QByteArray pcm;
    };
    void finish(const QString& name);

    QHash<QString, Clip> m_clips;
    QHash<QString, QPointer<QAudioSink>> m_playing;
};
