#pragma once

#include <QObject>
#include <QString>

// One menu entry as the views render it. Shortcuts are in the portable key-sequence text
// ("Ctrl+Q"), empty for none.
class MenuItemModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(bool separator READ isSeparator CONSTANT)
    Q_PROPERTY(QString shortcut READ shortcut CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY checkedChanged)
public:
    /// An item; a separator when separator is true (it has no title and cannot be chosen).
    MenuItemModel(QString id, QString title, QString shortcut, bool separator,
                  QObject* parent = nullptr);

    QString id() const { return m_id; }
    bool isSeparator() const { return m_separator; }
    QString shortcut() const { return m_shortcut; }
    QString title() const { return m_title; }
    bool isEnabled() const { return m_enabled; }
    bool isVisible() const { return m_visible; }
    bool isChecked() const { return m_checked; }

    void setTitle(const QString& title);
    void setEnabled(bool enabled);
    void setVisible(bool visible);
    void setChecked(bool checked);

    /// The user chose the item: announced only when it can be chosen (shown, enabled, not a
    /// separator), so a view cannot run a command the menu withholds.
    Q_INVOKABLE void trigger();

signals:
    void titleChanged();
    void enabledChanged();
    void visibleChanged();
    void checkedChanged();
    void triggered();

private:
    QString m_id;
    QString m_title;
    QString m_shortcut;
    bool m_separator = false;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checked = false;
};
