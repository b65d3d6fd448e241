/*
 * Members are built in their declaration order, which the initialisers rely on: autostartSettings
 * receives processes, constructed just before it, and loginItem gets a callback that opens
 * autostartSettings later. Notifications and the login item share the bundle identifier as
 * application id.
 */
#include "LinuxServices.h"

#include <QCoreApplication>

#include "platform/BundleInfo.h"
#include "platform/Paths.h"

LinuxServices::LinuxServices(Clock& clock, const Paths& paths, const BundleInfo& bundle,
                             std::function<bool()> inputTrusted, QString accessAdvice)
    : audio(clock),
      accessibility(std::move(inputTrusted), std::move(accessAdvice)),
      notifications(clock, QCoreApplication::applicationName(), bundle.bundleIdentifier()),
      autostartSettings(processes, paths.configHome() + QStringLiteral("/autostart")),
      loginItem(paths, bundle.bundleIdentifier(), bundle.executablePath(),
                QCoreApplication::applicationName(), [this] { return autostartSettings.open(); }) {}
