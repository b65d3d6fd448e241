/*
 * Each element holds at most one AT-SPI reference. The reference goes to the shared release queue
 * when the element is destroyed or resolved again, rather than being dropped here on whatever
 * thread does that.
 */
#include "AtspiElement.h"

#include "AtspiReleaseQueue.h"

AtspiElement::AtspiElement(Kind kind, qint64 pid, AtspiAccessible* accessible,
                           std::shared_ptr<AtspiAppState> app,
                           std::shared_ptr<AtspiReleaseQueue> releases)
    : m_kind(kind),
      m_pid(pid),
      m_app(std::move(app)),
      m_releases(std::move(releases)),
      m_accessible(accessible),
      m_resolved(accessible != nullptr || kind != Kind::Application) {}

AtspiElement::~AtspiElement() {
    m_releases->push(m_accessible);
}

void AtspiElement::resolve(AtspiAccessible* accessible) const {
    // Any earlier reference is queued before the new one takes its place.
    m_releases->push(m_accessible);
    m_accessible = accessible;
    m_resolved = true;
}
