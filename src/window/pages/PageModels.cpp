/*
 * Builds every page model once from the shared platform services and stores, and hands each one
 * out unchanged.
 */
#include "PageModels.h"

#include "platform/Platform.h"

// Members initialise in declaration order, and m_profile is declared first, so it exists before
// m_home and m_account take it.
PageModels::PageModels(const Platform& platform, Settings& settings, AuthSession& auth,
                       AccountStore& accountStore, const PendingRecordings& pending,
                       const InstalledApplications& installed, QObject* parent)
    : QObject(parent),
      m_profile(auth, accountStore),
      m_home(platform.clock, platform.accessibility, platform.audio, pending, accountStore,
             m_profile),
      m_dictation(settings, platform.loginItem),
      m_vocabulary(settings, platform.clock),
      m_writing(settings),
      m_exceptions(settings, installed, platform.bundle),
      m_account(accountStore, m_profile) {}
