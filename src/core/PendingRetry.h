#pragma once

#include <qcorotask.h>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "AppDelegateParts.h"
#include "PendingRecordings.h"
#include "platform/Platform.h"

class Settings;
class Timer;

// The saved recordings and the loop that transcribes them later onto the clipboard: at launch,
// every 300 seconds, when the network comes back, and on request.
class PendingRetry : public QObject {
    Q_OBJECT
public:
    PendingRetry(Platform platform, Settings& settings, AppDelegateParts parts,
                 QObject* parent = nullptr);
    ~PendingRetry() override;

    /// Follows the network and starts the timer; runs once now.
    void watch();
    /// Transcribes the saved recordings, oldest first, onto the clipboard. A manual run
    /// reports on the pill and tries even while offline; an automatic one stays silent.
    void retry(bool manual);
    /// Keeps runs from starting while a recording runs.
    void setRecording(bool recording) { m_recording = recording; }
    /// Refreshes the menu item from the folder.
    void updateItem();
    /// Shows the menu item for this many saved recordings.
    void showCount(qsizetype count);

    bool isRetrying() const { return m_isRetrying; }
    /// What the network path last said; true until it says otherwise.
    bool isOnline() const { return m_isOnline; }
    PendingRecordings& recordings() { return m_pending; }
    const PendingRecordings& recordings() const { return m_pending; }

signals:
    /// Saved recordings were transcribed; the text is about to go on the clipboard.
    void transcribed(const QString& text);

private:
    void networkPathChanged(bool satisfied);
    QCoro::Task<> retryAfterNetworkReturn();
    QCoro::Task<> transcribe(QList<PendingRecordings::Item> items, QString language,
                             QStringList terms, QString model, bool manual);
    void notify(const QString& title, const QString& body);
    /// Tells the user a day ahead which saved recordings expire, and which expired.
    void announceExpiry();

    Platform m_platform;
    Settings& m_settings;
    AppDelegateParts m_parts;
    PendingRecordings m_pending;
    std::unique_ptr<Timer> m_timer;
    QSet<QString> m_announced;
    qsizetype m_shownFailed =
        0;  // the count the menu shows  // the files already announced as expiring
    bool m_isOnline = true;
    bool m_isRetrying = false;
    bool m_recording = false;
};
