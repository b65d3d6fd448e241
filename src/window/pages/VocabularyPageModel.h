#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class Clock;
class Settings;
class Timer;

// The vocabulary page: the stored word list, the entry field's draft and the one message about
// what went wrong. The list shown is always parsed from the store, never kept here.
class VocabularyPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)
    Q_PROPERTY(int limit READ limit CONSTANT)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY draftChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QStringList justAdded READ justAdded NOTIFY justAddedChanged)

public:
    /// Entries at most.
    static constexpr int maximumEntries = 100;
    /// Characters per entry at most ("under 50").
    static constexpr int maximumCharacters = 49;
    static constexpr int maximumWords = 5;

    /// settings: the store the list is read from and written to; clock: clears the
    /// just-added marks.
    VocabularyPageModel(Settings& settings, Clock& clock, QObject* parent = nullptr);
    ~VocabularyPageModel() override;

    /// The stored text, one entry a line (as stored; may hold commas from elsewhere).
    QString keywordsText() const;
    /// The displayed list: the lenient parse of the stored text.
    QStringList entries() const;
    int count() const { return static_cast<int>(entries().size()); }
    int limit() const { return maximumEntries; }

    QString draft() const { return m_draft; }
    /// Typing something clears the message; emptying the field keeps it.
    void setDraft(const QString& draft);
    /// False while the draft holds only spaces and tabs.
    bool canAdd() const;
    /// The message under the field; empty when there is none.
    QString problem() const { return m_problem; }
    /// The entries added by the last successful add, in order; emptied 1 s later.
    QStringList justAdded() const { return m_justAdded; }

    /// Adds the draft's valid entries (several separated by commas or line breaks).
    Q_INVOKABLE void add();
    /// Removes every displayed entry exactly equal to the word.
    Q_INVOKABLE void remove(const QString& word);
    /// Seconds a chip waits before popping in: 0.05 per place in the last add.
    Q_INVOKABLE double chipDelay(const QString& word) const;
    /// The page came on screen: an empty draft and no message.
    Q_INVOKABLE void appear();

signals:
    void entriesChanged();
    void draftChanged();
    void problemChanged();
    void justAddedChanged();
    /// The entry field keeps the keyboard focus after an add.
    void focusEntryField();

private:
    void setProblem(const QString& problem);
    void setJustAdded(const QStringList& words);

    Settings& m_settings;
    Clock& m_clock;
    QString m_draft;
    QString m_problem;
    QStringList m_justAdded;
    // Every add starts its own clearing; each simply empties the marks when it fires.
    std::vector<std::unique_ptr<Timer>> m_clearers;
};
