#include "OfflineViews.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickView>

#include "platform/Log.h"
#include "window/ApplicationIconProvider.h"
#include "window/QmlTypes.h"
#include "window/QuickGuidePanel.h"
#include "window/pages/AccountPageModel.h"
#include "window/pages/DictationPageModel.h"
#include "window/pages/ExceptionsPageModel.h"
#include "window/pages/HomePageModel.h"
#include "window/pages/VocabularyPageModel.h"
#include "window/pages/WritingPageModel.h"

namespace {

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
      m_profile(m_session, m_store),
      m_navigation(m_clock),
      m_gate(m_session, m_navigation, m_account, m_sync),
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
    savePendingRecordings(options.pending);
    buildPages();

    m_session.setLoaded(options.gate != Options::Gate::loading);
    if (options.gate == Options::Gate::signedIn) {
        m_session.setUser(OfflineSession::sampleUser());
    }
    if (const auto section = MainNavigation::fromRawValue(options.section)) {
        m_navigation.jump(*section);
    }
    m_store.refresh();
}

OfflineViews::~OfflineViews() = default;

void OfflineViews::savePendingRecordings(int count) {
    for (int i = 0; i < count; ++i) {
        const QString file =
            m_desktop.paths.temporaryDirectory() + QStringLiteral("/offline-%1.wav").arg(i);
        QFile(file).open(QIODevice::WriteOnly);
        m_pending.save(file, i % 2 == 1);
    }
}

void OfflineViews::buildPages() {
    auto* home = new HomePageModel(m_clock, m_desktop.accessibility, m_desktop.audio, m_pending,
                                   m_store, m_profile, &m_pages);
    m_pages.insert(QStringLiteral("home"), QVariant::fromValue<QObject*>(home));
    m_pages.insert(QStringLiteral("dictation"),
                   QVariant::fromValue<QObject*>(
                       new DictationPageModel(m_settings, m_desktop.loginItem, {}, &m_pages)));
    m_pages.insert(
        QStringLiteral("vocabulary"),
        QVariant::fromValue<QObject*>(new VocabularyPageModel(m_settings, m_clock, &m_pages)));
    m_pages.insert(QStringLiteral("writing"),
                   QVariant::fromValue<QObject*>(new WritingPageModel(m_settings, &m_pages)));
    m_pages.insert(QStringLiteral("exceptions"),
                   QVariant::fromValue<QObject*>(new ExceptionsPageModel(
                       m_settings, m_installed, m_desktop.bundle, &m_pages)));
    m_pages.insert(QStringLiteral("account"), QVariant::fromValue<QObject*>(new AccountPageModel(
                                                  m_store, m_profile, &m_pages)));
}

bool OfflineViews::show() {
    m_window = std::make_unique<QQuickView>();
    m_window->engine()->addImageProvider(QString::fromLatin1(ApplicationIconProvider::name),
                                         new ApplicationIconProvider);
    m_window->setTitle(QStringLiteral("Voxlin"));
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    m_window->setMinimumSize(QSize(820, 600));
    m_window->setInitialProperties({
        {QStringLiteral("navigation"), QVariant::fromValue(&m_navigation)},
        {QStringLiteral("gate"), QVariant::fromValue(&m_gate)},
        {QStringLiteral("profile"), QVariant::fromValue(&m_profile)},
        {QStringLiteral("signIn"), QVariant::fromValue(&m_signIn)},
        {QStringLiteral("account"), QVariant::fromValue(&m_store)},
        {QStringLiteral("pages"), QVariant::fromValue<QObject*>(&m_pages)},
    });
    m_window->setSource(viewUrl(QStringLiteral("shell/MainView.qml")));
    if (!loaded(*m_window)) {
        return false;
    }
    m_window->resize(940, 680);
    m_window->show();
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
    const QRect window = m_window->frameGeometry();
    m_guideCard->setFrame(QRectF(window.right() + 16, window.top(), 456, 100));
    m_guideCard->orderFront();
    return m_guideCard->rootItem() != nullptr;
}
