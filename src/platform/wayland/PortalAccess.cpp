/*
 * Drives one portal permission through a state machine. probe() asks PortalProbe whether the
 * interface is offered, and request() then has the owned PortalSession create a session. The
 * session's created and closed signals lead to fail(), sessionOpened() or a return to idle. The
 * owner finishes with grant() or fail(); every change passes through setState, so stateChanged
 * fires once per real change.
 */
#include "PortalAccess.h"

#include <utility>

#include "PortalProbe.h"
#include "PortalRequest.h"
#include "PortalSession.h"
#include "platform/Log.h"

PortalAccess::PortalAccess(QDBusConnection bus, QString interface,
                           std::function<bool(const QVariantMap&)> offered, QObject* parent)
    : QObject(parent),
      m_bus(std::move(bus)),
      m_interface(std::move(interface)),
      m_offered(std::move(offered)),
      m_session(new PortalSession(m_bus, this)) {
    connect(m_session, &PortalSession::created, this, [this](uint response) {
        // A failed or cancelled CreateSession goes through fail, so the session is closed and the
        // state lands on refused or idle.
        if (response != PortalRequest::success) {
            fail(response);
            return;
        }
        emit sessionOpened();
    });
    connect(m_session, &PortalSession::closed, this, [this] {
        qCInfo(logKeys).noquote() << "the desktop closed the session of" << m_interface;
        setState(State::idle);
        emit sessionClosed();
    });
}

PortalAccess::~PortalAccess() = default;

void PortalAccess::probe() {
    if (m_state != State::unknown) {
        return;
    }
    // The state stays unknown until this answer arrives.
    PortalProbe::fetch(m_bus, m_interface, this,
                       [this](const std::optional<QVariantMap>& properties) {
                           // The pending request is dropped: with no interface there is nothing to
                           // ask for.
                           if (!properties || !m_offered(*properties)) {
                               m_wanted = false;
                               setState(State::absent);
                               return;
                           }
                           m_properties = *properties;
                           setState(State::idle);
                           // Clears the flag and tests it in one step, so a request() made during
                           // the probe is honoured once.
                           if (std::exchange(m_wanted, false)) {
                               ask();
                           }
                       });
}

void PortalAccess::request() {
    switch (m_state) {
        case State::unknown:
            m_wanted = true;
            probe();
            break;
        case State::idle:
        // A refusal is not final: a new request shows the desktop's dialog again.
        case State::refused:
            ask();
            break;
        case State::absent:
        case State::asking:
        case State::granted:
            break;
    }
}

void PortalAccess::ask() {
    setState(State::asking);
    m_session->create(m_interface);
}

void PortalAccess::grant() {
    setState(State::granted);
}

void PortalAccess::fail(uint response) {
    m_session->close();
    // Any other failure, such as ended, leaves idle, so a plain request() tries again.
    setState(response == PortalRequest::cancelled ? State::refused : State::idle);
}

void PortalAccess::setState(State state) {
    if (state != m_state) {
        m_state = state;
        emit stateChanged(state);
    }
}
