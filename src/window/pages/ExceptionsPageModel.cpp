/*
 * Manages the apps and websites where the hold gesture is turned off. Both lists live in the
 * settings store, and this model writes through Settings. It refreshes only when the store reports
 * the matching key. App rows are cached and rebuilt from the installed-application lookup, while
 * sites are read on demand. Apps are added through the owned chooser, whose chosen signal feeds
 * addChosenApps. Sites are typed into a draft that must reduce to a host before it is stored.
 */
#include "ExceptionsPageModel.h"

#include <QUrl>
#include <QVariantMap>

#include "ApplicationChooser.h"
#include "platform/BundleInfo.h"
#include "platform/DesktopWording.h"
#include "platform/InstalledApplications.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

ExceptionsPageModel::ExceptionsPageModel(Settings& settings, const InstalledApplications& installed,
                                         const BundleInfo& bundle, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_installed(installed),
      m_bundle(bundle),
      m_chooser(new ApplicationChooser(installed, this)) {
    connect(&settings.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKey::disabledApps) {
            // Rebuilt before the signal, so anything reading apps in response sees the new rows.
            rebuildApps();
            emit appsChanged();
        } else if (key == SettingsKey::disabledSites) {
            emit sitesChanged();
        }
    });
    connect(m_chooser, &ApplicationChooser::chosen, this, &ExceptionsPageModel::addChosenApps);
    // Built once here, since the store's signal only covers later changes.
    rebuildApps();
}

// Example: " Docs.Example.org/path " is lowered and given a scheme, yielding docs.example.org.
// "localhost" has no dot and "a b.org" has a space, so both yield nothing.
std::optional<QString> ExceptionsPageModel::host(const QString& text) {
    QString candidate = text.trimmed().toLower();
    if (candidate.isEmpty() || candidate.contains(QLatin1Char(' '))) {
        return std::nullopt;
    }
    if (!candidate.contains(QLatin1String("://"))) {
        // The scheme makes a bare name parse as a host rather than as a relative path.
        candidate.prepend(QLatin1String("https://"));
    }
    const QUrl url(candidate, QUrl::StrictMode);
    // The same form the browser lookup reports, so that stored entries match its hosts.
    const QString host = url.isValid() ? url.host(QUrl::FullyEncoded) : QString();
    if (host.isEmpty() || !host.contains(QLatin1Char('.')) || host.startsWith(QLatin1Char('.')) ||
        host.endsWith(QLatin1Char('.'))) {
        return std::nullopt;
    }
    return host;
}

void ExceptionsPageModel::rebuildApps() {
    QVariantList rows;
    for (const QString& id : m_settings.disabledApps()) {
        const auto app = m_installed.application(id);
        // An id that is no longer installed still gets a row, named by its id and marked not
        // installed, so it can still be removed.
        rows.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), app ? app->name : id},
            {QStringLiteral("installed"), app.has_value()},
            {QStringLiteral("iconSource"),
             app ? ApplicationChooser::iconSource(app->icon) : QString()},
        });
    }
    m_apps = rows;
}

QStringList ExceptionsPageModel::sites() const {
    return m_settings.disabledSites();
}

void ExceptionsPageModel::setSiteDraft(const QString& draft) {
    if (draft == m_siteDraft) {
        return;
    }
    m_siteDraft = draft;
    emit siteDraftChanged();
    // Editing the draft clears any earlier problem message.
    setSiteProblem({});
}

QString ExceptionsPageModel::exampleDomain() {
    return QStringLiteral("figma.com");
}

QString ExceptionsPageModel::subtitle() {
    return DesktopWording::adapt(
        QStringLiteral("Turn Voxlin off where Option or Control already does something, like the "
                       "brush tools in Photoshop."));
}

void ExceptionsPageModel::addApps() {
    m_chooser->show();
}

void ExceptionsPageModel::addChosenApps(const QStringList& ids) {
    const QString own = m_bundle.bundleIdentifier();
    for (const QString& id : ids) {
        // Skips empty ids, this program's own id and ids already on the list.
        if (id.isEmpty() || id == own || m_settings.disabledApps().contains(id)) {
            continue;
        }
        m_settings.setDisabledApp(true, id);
    }
}

void ExceptionsPageModel::addSite() {
    const auto site = host(m_siteDraft);
    if (!site) {
        setSiteProblem(QStringLiteral("That doesn't look like a website. Try something like ") +
                       exampleDomain() + QLatin1Char('.'));
        return;
    }
    // A site that is already disabled is refused with a message, and the draft is kept for
    // editing.
    if (m_settings.isDisabled(site)) {
        setSiteProblem(QStringLiteral("Voxlin is already off on ") + *site + QLatin1Char('.'));
        return;
    }
    m_settings.setDisabledSite(true, *site);
    // Clearing the draft on success also clears the problem, through setSiteDraft.
    setSiteDraft({});
}

void ExceptionsPageModel::removeApp(const QString& id) {
    m_settings.setDisabledApp(false, id);
}

void ExceptionsPageModel::removeSite(const QString& site) {
    m_settings.setDisabledSite(false, site);
}

void ExceptionsPageModel::pageClosed() {
    // Leaving the page drops the draft, any message and an open chooser; cancel closes it without
    // adding anything.
    setSiteDraft({});
    setSiteProblem({});
    m_chooser->cancel();
}

void ExceptionsPageModel::setSiteProblem(const QString& problem) {
    if (problem == m_siteProblem) {
        return;
    }
    m_siteProblem = problem;
    emit siteProblemChanged();
}
