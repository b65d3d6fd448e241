#pragma once

#include <memory>

#include "AtspiAppState.h"
#include "platform/AXValue.h"

typedef struct _AtspiAccessible AtspiAccessible;
class AtspiReleaseQueue;

// An element of another application as AT-SPI knows it. An application element is made on
// the main thread from a process id and finds its AT-SPI object on the AT-SPI thread, at
// first use; every other element wraps an object found there. The object is touched only on
// the AT-SPI thread.
class AtspiElement : public AXElementHandle {
public:
    enum class Kind { Application, SystemWide, Node };

    /// Takes over one reference to accessible (may be null for an application element).
    AtspiElement(Kind kind, qint64 pid, AtspiAccessible* accessible,
                 std::shared_ptr<AtspiAppState> app, std::shared_ptr<AtspiReleaseQueue> releases);
    ~AtspiElement() override;
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    Kind kind() const { return m_kind; }
    /// The process id an application element was made for; 0 when unknown.
    qint64 pid() const { return m_pid; }
    /// State shared with the application element this one was reached from.
    const std::shared_ptr<AtspiAppState>& app() const { return m_app; }
    const std::shared_ptr<AtspiReleaseQueue>& releases() const { return m_releases; }

    /// The AT-SPI object; AT-SPI thread only.
    AtspiAccessible* accessible() const { return m_accessible; }
    /// Records the object an application element resolved to, taking over the reference;
    /// AT-SPI thread only.
    void resolve(AtspiAccessible* accessible) const;
    /// True once an application element looked for its object (found or not).
    bool isResolved() const { return m_resolved; }

private:
    Kind m_kind;
    qint64 m_pid;
    std::shared_ptr<AtspiAppState> m_app;
    std::shared_ptr<AtspiReleaseQueue> m_releases;
    mutable AtspiAccessible* m_accessible;
    mutable bool m_resolved;
};
