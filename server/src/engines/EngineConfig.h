#pragma once

#include <QString>

#include "OpenAiEndpoint.h"

// Which engines the service runs, and what they need.
struct EngineConfig {
    /// "pocketsphinx", "openai" or "scripted".
    QString transcription = QStringLiteral("pocketsphinx");
    /// "rules", "openai" or "scripted".
    QString rewriting = QStringLiteral("rules");

    /// The models of the offline recogniser (the layout of Debian's pocketsphinx-en-us).
    QString pocketsphinxModelDir = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
    /// The OpenAI-compatible servers; model names are the servers' own. The time-outs stay
    /// below the application's own (60 s for a transcription, 25 s for a rewrite), so that the
    /// user reads why rather than a time-out.
    OpenAiEndpoint transcriptionServer{{}, {}, QStringLiteral("whisper-1"), {}, 50000};
    OpenAiEndpoint rewritingServer{{}, {}, {}, {}, 20000};
    /// Files of scripted answers (see ScriptedAnswers).
    QString transcriptionScript;
    QString rewritingScript;
};
