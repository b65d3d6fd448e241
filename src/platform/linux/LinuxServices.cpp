#include "LinuxServices.h"

#include <QCoreApplication>

#include "platform/BundleInfo.h"

LinuxServices::LinuxServices(Clock& clock, const Paths& paths, const BundleInfo& bundle,
                             std::function<bool()> inputTrusted, QString accessAdvice)
    : audio(clock),
      accessibility(std::move(inputTrusted), std::move(accessAdvice)),
      notifications(clock, QCoreApplication::applicationName(), bundle.bundleIdentifier()),
      loginItem(paths, bundle.bundleIdentifier(), bundle.executablePath(),
                QCoreApplication::applicationName()) {}
