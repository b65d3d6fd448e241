// Creates an account on a local service with its fixed test code and leaves the client token
// where the application looks for it on a desktop without a keyring (the secrets file under
// $XDG_DATA_HOME), so that the application starts signed in.
//
//   e2esignin PUBLISHABLE_KEY KEYRING_SERVICE EMAIL PASSWORD CODE
//
// Prints "signed-in" on success; exits 1 with the failing step otherwise.
#include <qcorotask.h>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "auth/AuthClient.h"
#include "auth/FileSecretStore.h"
#include "platform/QtClock.h"
#include "platform/linux/XdgPaths.h"
#include "service/QtHttpTransport.h"

namespace {

QCoro::Task<QString> signUp(AuthClient& auth, QStringList args) {
    if (!co_await auth.load()) {
        co_return QStringLiteral("load");
    }
    const auto sent = co_await auth.signUp(args[2], args[3]);
    if (!sent || *sent != AuthClient::Step::codeSent) {
        co_return QStringLiteral("sign-up");
    }
    const auto done = co_await auth.submitCode(args[4]);
    if (!done || *done != AuthClient::Step::done || !auth.hasCurrentUser()) {
        co_return QStringLiteral("code");
    }
    co_return QString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 5) {
        std::fputs("usage: e2esignin KEY SERVICE EMAIL PASSWORD CODE\n", stderr);
        return 2;
    }
    QtHttpTransport transport;
    FileSecretStore secrets(FileSecretStore::defaultPath(XdgPaths().dataHome()));
    QtClock clock;
    AuthClient auth(transport, secrets, clock, QStringLiteral("Voxlin/1.0 (Linux)"));
    auth.configure(args[0], args[1]);

    int status = 1;
    QTimer::singleShot(30000, &app, [] {
        std::fputs("e2esignin: timed out\n", stderr);
        QCoreApplication::exit(1);
    });
    auto task = [&]() -> QCoro::Task<> {
        const QString failed = co_await signUp(auth, args);
        if (failed.isEmpty()) {
            std::puts("signed-in");
            status = 0;
        } else {
            std::fprintf(stderr, "e2esignin: %s failed\n", qPrintable(failed));
        }
        QCoreApplication::exit(status);
    };
    auto running = task();
    app.exec();
    return status;
}
