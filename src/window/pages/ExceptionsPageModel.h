#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "ApplicationChooser.h"

class BundleInfo;
class InstalledApplications;
class Settings;

// The apps & websites page: the two lists of places where the hotkeys stay off, read from
// the store on every change (also from the menu command and from synchronisation), the
// website entry field with its message, and the chooser of applications to add.
class ExceptionsPageModel : public QObject {
    Q_OBJECT
    /// One map per stored application id, repeats kept: id, name, installed, iconSource.
    Q_PROPERTY(QVariantList apps READ apps NOTIFY appsChanged)
    Q_PROPERTY(QStringList sites READ sites NOTIFY sitesChanged)
    Q_PROPERTY(QString siteDraft READ siteDraft WRITE setSiteDraft NOTIFY siteDraftChanged)
    /// The message under the entry field; empty when there is none.
    Q_PROPERTY(QString siteProblem READ siteProblem NOTIFY siteProblemChanged)
    /// The domain the placeholder, the footer and the message use as an example.
    Q_PROPERTY(QString exampleDomain READ exampleDomain CONSTANT)
    Q_PROPERTY(ApplicationChooser* chooser READ chooser CONSTANT)
    /// The page's subtitle, which names keys.
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)

public:
    /// The store's lists; the installed applications name the rows and fill the chooser;
    /// the bundle tells this application's own id, which is never added.
    ExceptionsPageModel(Settings& settings, const InstalledApplications& installed,
                        const BundleInfo& bundle, QObject* parent = nullptr);

    /// What the user typed as a lower-case host name, or none when it is not a website.
    static std::optional<QString> host(const QString& text);

    QVariantList apps() const { return m_apps; }
    QStringList sites() const;
    QString siteDraft() const { return m_siteDraft; }
    void setSiteDraft(const QString& draft);
    QString siteProblem() const { return m_siteProblem; }
    static QString exampleDomain();
    static QString subtitle();
    ApplicationChooser* chooser() const { return m_chooser; }

    /// Opens the chooser.
    Q_INVOKABLE void addApps();
    /// Adds each chosen id in order, skipping this application and ids already listed.
    void addChosenApps(const QStringList& ids);
    /// Adds the draft's website, or says why not.
    Q_INVOKABLE void addSite();
    Q_INVOKABLE void removeApp(const QString& id);
    /// Removes the site and every stored domain that covers it.
    Q_INVOKABLE void removeSite(const QString& site);
    /// The page left the screen: the entry field, its message and the chooser are view
    /// state, so they start afresh next time.
    Q_INVOKABLE void pageClosed();

signals:
    void appsChanged();
    void sitesChanged();
    void siteDraftChanged();
    void siteProblemChanged();

private:
    void setSiteProblem(const QString& problem);
    // The rows are built once per change: looking up applications reads the disk.
    void rebuildApps();

    Settings& m_settings;
    const InstalledApplications& m_installed;
    const BundleInfo& m_bundle;
    ApplicationChooser* m_chooser;
    QVariantList m_apps;
    QString m_siteDraft;
    QString m_siteProblem;
};
