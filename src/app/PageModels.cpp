/*
 * Builds each page model of the main window from the platform services, the settings and the
 * account objects, then forwards the home page's three repair and retry requests to the
 * controller.
 */
#include "PageModels.h"

#include "core/AppDelegate.h"
#include "platform/Platform.h"

// m_profile is built before m_home and m_account, which are handed it, because the header declares
// it first.
PageModels::PageModels(const Platform& platform, Settings& settings, AuthSession& auth,
                       AccountStore& accountStore, AppDelegate& controller,
                       const InstalledApplications& installed, QObject* parent)
    : QObject(parent),
      m_profile(auth, accountStore),
      m_home(platform.clock, platform.accessibility, platform.audio, controller.pendingRecordings(),
             accountStore, m_profile),
      m_dictation(settings, platform.loginItem),
      m_vocabulary(settings, platform.clock),
      m_writing(settings),
      m_exceptions(settings, installed, platform.bundle),
      m_account(accountStore, m_profile) {
    connect(&m_home, &HomePageModel::fixAccessibilityRequested, &controller,
            &AppDelegate::fixAccessibility);
    connect(&m_home, &HomePageModel::fixMicrophoneRequested, &controller,
            &AppDelegate::fixMicrophone);
    // The controller is the connection's context, so Qt drops this connection if the controller is
    // destroyed first.
    connect(&m_home, &HomePageModel::transcribeNowRequested, &controller,
            [&controller] { controller.retryPending(true); });
}
