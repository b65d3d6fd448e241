#include "X11Desktop.h"

#include "X11Capabilities.h"
#include "X11EventMonitor.h"
#include "X11KeyLedger.h"
#include "X11KeySynthesizer.h"
#include "X11KeystrokeTap.h"
#include "X11Pasteboard.h"
#include "X11PrimarySelection.h"
#include "X11WindowList.h"
#include "X11Workspace.h"

X11Desktop::X11Desktop(Clock& clock)
    : m_ledger(std::make_unique<X11KeyLedger>(clock)),
      m_events(std::make_unique<X11EventMonitor>(*m_ledger)),
      m_tap(std::make_unique<X11KeystrokeTap>(clock)),
      m_primary(std::make_unique<X11PrimarySelection>(clock)),
      m_keys(std::make_unique<X11KeySynthesizer>(*m_ledger, *m_primary)),
      m_pasteboard(std::make_unique<X11Pasteboard>()),
      m_workspace(std::make_unique<X11Workspace>()),
      m_windowList(std::make_unique<X11WindowList>()) {
    m_tap->setKeySynthesizer(m_keys.get());
    QObject::connect(m_primary.get(), &X11PrimarySelection::lentRead, m_pasteboard.get(),
                     [pasteboard = m_pasteboard.get()] { pasteboard->noteRead(); });
}

X11Desktop::~X11Desktop() {
    m_tap->setKeySynthesizer(nullptr);  // the synthesizer goes first
}

bool X11Desktop::isTrusted() {
    return X11Capabilities::check();
}

bool X11Desktop::isUsable() const {
    return m_events->isWatching() && m_keys->isUsable();
}

EventMonitor& X11Desktop::events() {
    return *m_events;
}

KeystrokeTap& X11Desktop::tap() {
    return *m_tap;
}

KeySynthesizer& X11Desktop::keys() {
    return *m_keys;
}

Pasteboard& X11Desktop::pasteboard() {
    return *m_pasteboard;
}

Workspace& X11Desktop::workspace() {
    return *m_workspace;
}

WindowList& X11Desktop::windowList() {
    return *m_windowList;
}
