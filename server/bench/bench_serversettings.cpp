// Settings requests per second through the whole service: HTTP on loopback, token check,
// storage (SQLite), JSON. Several connections keep requests in flight, as many clients would.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include "Server.h"
#include "ServerLog.h"
#include "SystemWallClock.h"
#include "identity/LocalIdentity.h"

namespace {

constexpr int managers = 4;  // six connections each
constexpr int batch = 240;

struct Service {
    QTemporaryDir dir;
    SystemWallClock clock;
    ServerLog log{QString(), false};
    std::unique_ptr<Server> server;

    Service() {
        ServerConfig config;
        config.port = 0;
        config.dataDir = dir.path();
        server = std::make_unique<Server>(config, Engines{}, clock, log);
        QString message;
        if (!server->start(message)) {
            qFatal("%s", qPrintable(message));
        }
    }
};

// Sends `batch` requests spread over the managers and waits for all of them.
void runBatch(Service& service, QNetworkAccessManager* network, bool save) {
    const QByteArray bearer =
        "Bearer " + service.server->identity()
                        ->mint(QStringLiteral("user_bench"), QStringLiteral("sess_bench"))
                        .toLatin1();
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/settings").arg(service.server->port()));
    QEventLoop loop;
    int left = batch;
    for (int i = 0; i < batch; ++i) {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", bearer);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply =
            save ? network[i % managers].post(request, QByteArray(R"({"holdDelay":0.4})"))
                 : network[i % managers].get(request);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                qFatal("a settings request failed");
            }
            reply->deleteLater();
            if (--left == 0) {
                loop.quit();
            }
        });
    }
    loop.exec();
}

void settingsRequests(benchmark::State& state, bool save) {
    Service service;
    QNetworkAccessManager network[managers];
    runBatch(service, network, save);  // connections open, workers warm
    for (auto _ : state) {
        runBatch(service, network, save);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_SettingsGet(benchmark::State& state) {
    settingsRequests(state, false);
}
void BM_SettingsPost(benchmark::State& state) {
    settingsRequests(state, true);
}

}  // namespace

BENCHMARK(BM_SettingsGet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SettingsPost)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
