#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

class LoginItem;
class Settings;

// The dictation page: the hold delay, the spoken language and the sounds, bound straight to
// the stored settings, and whether the program opens at login, which only the desktop's
// login item knows.
class DictationPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double holdDelay READ holdDelay WRITE setHoldDelay NOTIFY holdDelayChanged)
    Q_PROPERTY(QString holdDelayText READ holdDelayText NOTIFY holdDelayChanged)
    Q_PROPERTY(double minimumHoldDelay READ minimumHoldDelay CONSTANT)
    Q_PROPERTY(double maximumHoldDelay READ maximumHoldDelay CONSTANT)
    Q_PROPERTY(
        QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY languageCodeChanged)
    Q_PROPERTY(QString languageSubtitle READ languageSubtitle NOTIFY languageCodeChanged)
    Q_PROPERTY(bool playSounds READ playSounds WRITE setPlaySounds NOTIFY playSoundsChanged)
    Q_PROPERTY(
        bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QString loginItemNote READ loginItemNote NOTIFY loginItemNoteChanged)
    // Texts that name keys or the desktop's settings, in this desktop's words.
    Q_PROPERTY(QString holdKeyLabel READ holdKeyLabel CONSTANT)
    Q_PROPERTY(QString holdToTalkSubtitle READ holdToTalkSubtitle CONSTANT)
    Q_PROPERTY(QString delaySubtitle READ delaySubtitle CONSTANT)

public:
    /// settings: the stored values (written through its store, which the settings sync
    /// watches); loginItem: the desktop's start-at-login entry, which also shows the desktop's
    /// list of startup programs.
    DictationPageModel(Settings& settings, LoginItem& loginItem, QObject* parent = nullptr);

    double holdDelay() const;
    /// Stores the value rounded to the nearest 0.05 s.
    void setHoldDelay(double seconds);
    /// The delay as "0.30 s".
    QString holdDelayText() const;
    double minimumHoldDelay() const { return 0.15; }
    double maximumHoldDelay() const { return 1.0; }

    /// The stored code; empty: detect automatically.
    QString languageCode() const;
    void setLanguageCode(const QString& code);
    /// The picker's items, each {value, label, separator}: "Detect automatically", a
    /// separator, every offered language, and "Other (code)" for a stored code not offered.
    QVariantList languageOptions() const;
    QString languageSubtitle() const;

    bool playSounds() const;
    void setPlaySounds(bool on);

    bool launchAtLogin() const { return m_launchAtLogin; }
    /// Registers or removes the login item; on failure explains why and shows the real state.
    void setLaunchAtLogin(bool on);
    /// Empty when there is nothing to say.
    QString loginItemNote() const { return m_loginItemNote; }
    /// Shows the desktop's list of startup programs, where the user can finish by hand what
    /// the note explains.
    Q_INVOKABLE void openLoginItems();

    /// The page came on screen: reads the login item again.
    Q_INVOKABLE void appear();

    QString holdKeyLabel() const;
    QString holdToTalkSubtitle() const;
    QString delaySubtitle() const;

signals:
    void holdDelayChanged();
    void languageCodeChanged();
    void playSoundsChanged();
    void launchAtLoginChanged();
    void loginItemNoteChanged();

private:
    bool isRegistered() const;
    void setLaunchAtLoginState(bool on);
    void setLoginItemNote(const QString& note);
    void updateLoginItemNote();

    Settings& m_settings;
    LoginItem& m_loginItem;
    bool m_launchAtLogin = false;
    QString m_loginItemNote;
};
