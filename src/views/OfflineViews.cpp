/*
 * Builds the whole object graph that the main window binds to, over a simulated desktop, an
 * offline HTTP service and an in-memory session, then puts it into the state the options choose.
 * Members are built in declaration order: settings over the defaults file, the backend over the
 * offline service and session, the account store over the backend, and the page models over a
 * Platform made of the desktop's services. show() opens the main window at the chosen section and,
 * when asked, places the guide's card beside it.
 */
#include "OfflineViews.h"

#include <QDir>
#include <QFile>
#include <QQmlError>
#include <QQuickView>

#include "platform/Log.h"
#include "window/QmlTypes.h"
#include "window/QuickGuidePanel.h"
#include "window/pages/PageModels.h"

namespace {

// Each error is logged first. A view counts as loaded only when QML reported none and a root
// object exists.
bool loaded(QQuickView& view) {
    for (const QQmlError& error : view.errors()) {
        qCWarning(logGeneral).noquote() << error.toString();
    }
    return view.errors().isEmpty() && view.rootObject();
}

}  // namespace

OfflineViews::OfflineViews(const Options& options)
    : m_options(options),
      m_defaults(m_desktop.paths.configHome() + QStringLiteral("/Voxlin")),
      m_settings(m_defaults),
      m_signIn(m_session),
      m_backend(m_service, m_session, m_desktop.bundle),
      m_store(m_backend, m_session, m_clock, m_desktop.bundle),
      m_account(m_store),
      m_pending(m_desktop.paths, m_clock) {
    m_desktop.bundle.values.insert(QStringLiteral("VoxlinBackendURL"), OfflineService::address());
    m_desktop.bundle.values.insert(QStringLiteral("CFBundleShortVersionString"),
                                   QStringLiteral("0.0-offline"));
    m_installed.installed = {
        {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"),
         QStringLiteral("org.gnome.TextEditor")},
        {QStringLiteral("firefox"), QStringLiteral("Firefox"), QStringLiteral("firefox")}};
    if (options.accountError) {
        m_service.accountError =
            QStringLiteral("The service is not reachable from the offline views.");
    }
    // The recordings are saved before the page models are built over m_pending.
    savePendingRecordings(options.pending);
    // The desktop's services on the wall clock, so the views animate as in the program.
    const Platform platform{m_clock,
                            m_desktop.events,
                            m_desktop.tap,
                            m_desktop.keys,
                            m_desktop.pasteboard,
                            m_desktop.accessibility,
                            m_desktop.audio,
                            m_desktop.workspace,
                            m_desktop.sounds,
                            m_desktop.notifications,
                            m_desktop.network,
                            m_desktop.loginItem,
                            m_desktop.processes,
                            m_desktop.bundle,
                            m_desktop.paths};
    m_pages = std::make_unique<PageModels>(platform, m_settings, m_session, m_store, m_pending,
                                           m_installed);
    m_mainWindow.bind({m_session, m_store, m_account, m_sync, m_signIn});
    m_mainWindow.setPages(m_pages.get());

    // Any gate other than loading marks the session loaded. Only signedIn also sets the sample
    // user, so signedOut shows a loaded session with no user.
    m_session.setLoaded(options.gate != Options::Gate::loading);
    if (options.gate == Options::Gate::signedIn) {
        m_session.setUser(OfflineSession::sampleUser());
    }
    // Starts the account load. With accountError set, the offline service answers the account
    // request with status 500.
    m_store.refresh();
}

OfflineViews::~OfflineViews() = default;

void OfflineViews::savePendingRecordings(int count) {
    for (int i = 0; i < count; ++i) {
        const QString file =
            m_desktop.paths.temporaryDirectory() + QStringLiteral("/offline-%1.wav").arg(i);
        // Opening for writing creates an empty file, so each saved recording has a file behind it.
        // Odd indexes pass true to save, so a count of 3 gives false, true, false.
        QFile(file).open(QIODevice::WriteOnly);
        m_pending.save(file, i % 2 == 1);
    }
}

bool OfflineViews::show() {
    m_mainWindow.show(MainNavigation::fromRawValue(m_options.section));
    QQuickView* window = m_mainWindow.window();
    if (!window || !loaded(*window)) {
        return false;
    }
    // Without a guide option, a loaded main window is enough; otherwise the result is the guide
    // card's.
    return !m_options.guide || showGuide(*m_options.guide);
}

bool OfflineViews::showGuide(GuideModel::Step step) {
    m_guide.setStep(step);
    m_guide.setVisible(true);
    m_guideCard = std::make_unique<QuickGuidePanel>(QuickGuidePanel::Kind::card, m_shell);
    m_guideCoach = std::make_unique<QuickGuidePanel>(QuickGuidePanel::Kind::coach, m_shell);
    m_guideCard->bind(m_guide);
    m_guideCoach->bind(m_guide);
    // Beside the main window, as if it stood next to the desktop's settings.
    const QRect window = m_mainWindow.window()->frameGeometry();
    // The card is 456 by 100, aligned to the window frame's top, 16 pixels to the right of its
    // right edge. A frame with right() at 939 puts the card at x 955.
    m_guideCard->setFrame(QRectF(window.right() + 16, window.top(), 456, 100));
    m_guideCard->orderFront();
    // Success means the card's QML produced a root item.
    return m_guideCard->rootItem() != nullptr;
}
