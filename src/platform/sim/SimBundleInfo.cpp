/*
 * Seeds the information dictionary with an identifier, short version, backend address and
 * publishable key, and reads the identifier back from that map.
 */
#include "SimBundleInfo.h"

SimBundleInfo::SimBundleInfo()
    : values{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("io.voxlin.Voxlin")},
             {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.0")},
             {QStringLiteral("VoxlinBackendURL"), QStringLiteral("http://127.0.0.1:1/")},
             {QStringLiteral("VoxlinClerkPublishableKey"), QStringLiteral("pk_test_sim")}} {}

QString SimBundleInfo::bundleIdentifier() const {
    // A test that removes the key gets an empty string.
    return values.value(QStringLiteral("CFBundleIdentifier")).toString();
}
