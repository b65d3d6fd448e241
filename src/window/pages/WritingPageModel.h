#pragma once

#include <QObject>

class Settings;

// The AI writing page: four settings bound straight to the store. Every write goes to the
// store at once; every stored change, also from synchronisation, is announced.
class WritingPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool cleanupEnabled READ cleanupEnabled WRITE setCleanupEnabled NOTIFY
                   cleanupEnabledChanged)
    Q_PROPERTY(QString cleanupModelChoice READ cleanupModelChoice WRITE setCleanupModelChoice NOTIFY
                   cleanupModelChoiceChanged)
    Q_PROPERTY(bool shiftToggles READ shiftToggles WRITE setShiftToggles NOTIFY shiftTogglesChanged)
    Q_PROPERTY(bool polishSelection READ polishSelection WRITE setPolishSelection NOTIFY
                   polishSelectionChanged)
    // Texts that name keys, in this desktop's words.
    Q_PROPERTY(QString promptSubtitle READ promptSubtitle CONSTANT)
    Q_PROPERTY(QString polishSubtitle READ polishSubtitle CONSTANT)
    Q_PROPERTY(QString polishFooter READ polishFooter CONSTANT)
    Q_PROPERTY(QString optionKey READ optionKey CONSTANT)
    Q_PROPERTY(QString shiftKey READ shiftKey CONSTANT)
    Q_PROPERTY(QString controlKey READ controlKey CONSTANT)

public:
    explicit WritingPageModel(Settings& settings, QObject* parent = nullptr);

    bool cleanupEnabled() const;
    void setCleanupEnabled(bool enabled);
    /// "extended" or "standard", whatever the store holds.
    QString cleanupModelChoice() const;
    void setCleanupModelChoice(const QString& choice);
    bool shiftToggles() const;
    void setShiftToggles(bool toggles);
    bool polishSelection() const;
    void setPolishSelection(bool enabled);

    static QString promptSubtitle();
    static QString polishSubtitle();
    static QString polishFooter();
    static QString optionKey();
    static QString shiftKey();
    static QString controlKey();

signals:
    void cleanupEnabledChanged();
    void cleanupModelChoiceChanged();
    void shiftTogglesChanged();
    void polishSelectionChanged();

private:
    void storedChanged(const QString& key);

    Settings& m_settings;
};
