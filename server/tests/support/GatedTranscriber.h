#pragma once

#include <QAtomicInt>
#include <QSemaphore>

#include "TranscriptionEngine.h"

// A transcription engine that holds every call until the test lets one through, so that
// work in flight and a full queue can be arranged without timing.
class GatedTranscriber : public TranscriptionEngine {
public:
    EngineResult transcribe(const AudioClip&, const QString&, const QStringList&,
                            const QString&) override {
        m_started.fetchAndAddOrdered(1);
        m_gate.acquire();
        return EngineResult::ok(QStringLiteral("let through"));
    }
    /// Lets count waiting (or future) calls finish.
    void release(int count = 1) { m_gate.release(count); }
    /// Calls that have started.
    int started() const { return m_started.loadAcquire(); }

private:
    QSemaphore m_gate;
    QAtomicInt m_started;
};
