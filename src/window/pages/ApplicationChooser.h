#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include "platform/InstalledApplications.h"

// The chooser of installed applications behind "Add an app…": several can be picked at
// once; accepting hands the picked ids on in the order they are listed.
class ApplicationChooser : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    /// The applications whose name or id holds the filter: maps of id, name and iconSource.
    Q_PROPERTY(QVariantList applications READ applications NOTIFY applicationsChanged)
    /// Kept apart from the list, so that picking one does not rebuild the rows.
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged)
    Q_PROPERTY(QString prompt READ prompt CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    explicit ApplicationChooser(const InstalledApplications& installed, QObject* parent = nullptr);

    /// The address the views load an application's icon from; empty without an icon.
    static QString iconSource(const QString& icon);

    bool isOpen() const { return m_open; }
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    QVariantList applications() const;
    QStringList selectedIds() const;
    QString prompt() const;
    QString message() const;

    /// Reads the installed applications afresh and shows them, nothing picked.
    Q_INVOKABLE void show();
    /// Picks an application, or drops it when already picked.
    Q_INVOKABLE void toggle(const QString& id);
    /// Closes and announces the picked ids; picks hidden by the filter count too.
    Q_INVOKABLE void accept();
    /// Closes without announcing anything.
    Q_INVOKABLE void cancel();

signals:
    void openChanged();
    void filterChanged();
    void applicationsChanged();
    void selectionChanged();
    void chosen(const QStringList& ids);

private:
    void close();

    const InstalledApplications& m_installed;
    QList<InstalledApplication> m_list;
    QSet<QString> m_selected;
    QString m_filter;
    bool m_open = false;
};
