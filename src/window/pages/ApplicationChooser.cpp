/*
 * Runs the pick-several chooser of installed applications. show takes a fresh snapshot and resets
 * the filter and picks; toggle and setFilter edit that state. accept or cancel close it, and
 * accept then announces the picks. The filter only narrows the rows; picks live in a separate set
 * keyed by id.
 */
#include "ApplicationChooser.h"

#include <QUrl>
#include <QVariantMap>

#include "platform/DesktopWording.h"

ApplicationChooser::ApplicationChooser(const InstalledApplications& installed, QObject* parent)
    : QObject(parent), m_installed(installed) {}

QString ApplicationChooser::iconSource(const QString& icon) {
    if (icon.isEmpty()) {
        return {};
    }
    // The icon name is percent-encoded so that slashes or spaces in it stay inside the one path
    // part after the provider name.
    return QStringLiteral("image://appicon/") + QString::fromLatin1(QUrl::toPercentEncoding(icon));
}

void ApplicationChooser::setFilter(const QString& filter) {
    if (filter == m_filter) {
        return;
    }
    m_filter = filter;
    emit filterChanged();
    emit applicationsChanged();
}

QVariantList ApplicationChooser::applications() const {
    // A blank or all-space filter trims to empty, which every name contains, so all rows show.
    const QString needle = m_filter.trimmed();
    QVariantList rows;
    for (const InstalledApplication& app : m_list) {
        if (!app.name.contains(needle, Qt::CaseInsensitive) &&
            !app.id.contains(needle, Qt::CaseInsensitive)) {
            continue;
        }
        rows.append(QVariantMap{{QStringLiteral("id"), app.id},
                                {QStringLiteral("name"), app.name},
                                {QStringLiteral("iconSource"), iconSource(app.icon)}});
    }
    return rows;
}

QStringList ApplicationChooser::selectedIds() const {
    QStringList ids;
    // Walking the snapshot rather than the set gives the listed order and drops ids absent from
    // the snapshot.
    for (const InstalledApplication& app : m_list) {
        if (m_selected.contains(app.id)) {
            ids.append(app.id);
        }
    }
    return ids;
}

QString ApplicationChooser::prompt() const {
    return QStringLiteral("Turn Off Voxlin");
}

QString ApplicationChooser::message() const {
    return DesktopWording::adapt(
        QStringLiteral("Choose the apps where holding Option or Control shouldn't start Voxlin."));
}

void ApplicationChooser::show() {
    m_list = m_installed.applications();
    m_selected.clear();
    m_filter.clear();
    emit filterChanged();
    emit applicationsChanged();
    emit selectionChanged();
    if (!m_open) {
        m_open = true;
        emit openChanged();
    }
}

void ApplicationChooser::toggle(const QString& id) {
    if (!m_open) {
        return;
    }
    // remove returns false when the id was not picked, and only then is it added.
    if (!m_selected.remove(id)) {
        m_selected.insert(id);
    }
    emit selectionChanged();
}

void ApplicationChooser::accept() {
    if (!m_open) {
        return;
    }
    // The ids are read before close clears the picks, and chosen fires only once the chooser is
    // already closed.
    const QStringList ids = selectedIds();
    close();
    emit chosen(ids);
}

void ApplicationChooser::cancel() {
    if (m_open) {
        close();
    }
}

void ApplicationChooser::close() {
    m_open = false;
    m_selected.clear();
    emit openChanged();
    emit selectionChanged();
}
