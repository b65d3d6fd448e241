#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "OfflineService.h"
#include "OfflineSession.h"
#include "OfflineSignIn.h"
#include "core/PendingRecordings.h"
#include "platform/QtClock.h"
#include "platform/linux/QtDesktopShell.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimInstalledApplications.h"
#include "selection/GuideModel.h"
#include "service/AccountPort.h"
#include "service/AccountStore.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/SettingsSyncPort.h"
#include "service/UserDefaults.h"
#include "window/MainWindowController.h"

class PageModels;
class QQuickView;
class QuickGuidePanel;

// The main window's views over the simulated desktop and an offline service, in a state
// chosen up front; everything the views bind to lives here.
class OfflineViews {
public:
    struct Options {
        enum class Gate { loading, signedOut, signedIn };
        Gate gate = Gate::signedIn;
        QString section = QStringLiteral("home");
        int pending = 0;
        bool accountError = false;
        /// The guide's step to show beside the window, none for no guide.
        std::optional<GuideModel::Step> guide;
    };

    explicit OfflineViews(const Options& options);
    ~OfflineViews();

    /// Opens the main window (and the guide's panels); false with the errors logged when a
    /// view does not load.
    bool show();
    /// The main window, none before show().
    QQuickView* window() const { return m_mainWindow.window(); }

private:
    struct Account : AccountPort {
        explicit Account(AccountStore& store) : store(store) {}
        void configure(const QString&, const QString&) override {}
        QCoro::Task<> start() override { return store.refresh(); }
        QCoro::Task<> refresh() override { return store.refresh(); }
        bool isSignedIn() const override { return false; }
        AccountStore& store;
    };
    struct Sync : SettingsSyncPort {
        void start() override {}
        QCoro::Task<> sync() override { co_return; }
    };

    void savePendingRecordings(int count);
    bool showGuide(GuideModel::Step step);

    Options m_options;
    QtClock m_clock;
    SimDesktop m_desktop;
    SimInstalledApplications m_installed;
    UserDefaults m_defaults;
    Settings m_settings;
    OfflineSession m_session;
    OfflineService m_service;
    OfflineSignIn m_signIn;
    Backend m_backend;
    AccountStore m_store;
    Account m_account;
    Sync m_sync;
    PendingRecordings m_pending;
    std::unique_ptr<PageModels> m_pages;
    // Frames are not kept between runs.
    MainWindowController m_mainWindow{m_clock, QString()};
    GuideModel m_guide;
    QtDesktopShell m_shell;
    std::unique_ptr<QuickGuidePanel> m_guideCard;
    std::unique_ptr<QuickGuidePanel> m_guideCoach;
};
