#pragma once

#include <QByteArray>
#include <QString>

#include "AccountRecord.h"
#include "Result.h"
#include "SettingsSynced.h"

// Decodes the service's reply bodies. Unknown members are ignored; a listed member that is
// missing or of the wrong type, or a body that is not one JSON object, is a decoding error.
class ReplyDecoder {
public:
    /// The "text" member of a transcription or rewriting reply.
    static Result<QString> text(const QByteArray& body);
    /// The "error" member of an unsuccessful reply.
    static Result<QString> failure(const QByteArray& body);
    /// The account record: its "email" member.
    static Result<AccountRecord> account(const QByteArray& body);
    /// The synchronised settings record.
    static Result<SettingsSynced> settings(const QByteArray& body);
};
