#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QTest>
#include <coroutine>
#include <memory>

#include "platform/Clock.h"
#include "service/HttpTransport.h"

// The rewriting service: answers each request after a delay on the virtual clock. An aborted
// request ends at once, inside the abort, as an aborted network reply does.
class SlowService : public HttpTransport {
public:
    explicit SlowService(Clock& clock) : m_clock(clock) {}

    /// Queues an answer with this text.
    void answer(const QString& text, double after = 1.0, bool honoursAbort = true) {
        const QByteArray body = QJsonDocument(QJsonObject{{"text", text}}).toJson();
        m_script.enqueue({after, HttpResponse{200, {}, body}, honoursAbort});
    }
    /// Queues a refusal with this status and "error" text.
    void refuse(int status, const QString& error, double after = 1.0) {
        const QByteArray body = QJsonDocument(QJsonObject{{"error", error}}).toJson();
        m_script.enqueue({after, HttpResponse{status, {}, body}, true});
    }

    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelToken cancel) override {
        bodies.append(QJsonDocument::fromJson(request.body.value_or(QByteArray())).object());
        if (m_script.isEmpty()) {
            QTest::qFail("SlowService: nothing scripted", __FILE__, __LINE__);
            co_return HttpResponse{599, {}, {}};
        }
        const Reply reply = m_script.dequeue();
        const auto gate = std::make_shared<Gate>();
        const auto timer = m_clock.singleShot(reply.after, &m_context, [gate] { gate->open(); });
        int abortId = 0;
        if (reply.honoursAbort) {
            abortId = cancel.onCancel([gate] {
                gate->aborted = true;
                gate->open();
            });
        }
        co_await Wait(gate);
        cancel.removeCallback(abortId);
        if (gate->aborted) {
            co_return Error::cancelled();
        }
        co_return reply.outcome;
    }

    /// "mode: text" of every request, in order.
    QStringList sent() const {
        QStringList list;
        for (const QJsonObject& body : bodies) {
            list << body["mode"].toString() + ": " + body["text"].toString();
        }
        return list;
    }

    /// Every request's JSON body, in order.
    QList<QJsonObject> bodies;

private:
    struct Reply {
        double after;
        Result<HttpResponse> outcome;
        bool honoursAbort;
    };
    struct Gate {
        std::coroutine_handle<> waiting;
        bool isOpen = false;
        bool aborted = false;
        void open() {
            if (isOpen) {
                return;
            }
            isOpen = true;
            if (auto handle = std::exchange(waiting, {})) {
                handle.resume();
            }
        }
    };
    // WORKAROUND: g++ 12 destroys an aggregate-initialised awaiter twice (a double release
    // of the gate); one built by a constructor is destroyed once.
    struct Wait {
        explicit Wait(std::shared_ptr<Gate> g) : gate(std::move(g)) {}
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return gate->isOpen; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { gate->waiting = handle; }
        void await_resume() const noexcept {}
    };

    Clock& m_clock;
    QObject m_context;
    QQueue<Reply> m_script;
};
