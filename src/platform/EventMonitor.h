#pragma once

#include <functional>

#include "InputEvent.h"
#include "Subscription.h"

// Watches input events: global monitors see other applications' events, local monitors
// this application's own windows. Handlers run on the main thread in delivery order.
class EventMonitor {
public:
    using Handler = std::function<void(const InputEvent&)>;
    virtual ~EventMonitor() = default;

    /// Delivers events of the masked types that go to other applications.
    virtual Subscription addGlobalMonitor(EventMask mask, Handler handler) = 0;
    /// Delivers events of the masked types that go to this application's windows.
    virtual Subscription addLocalMonitor(EventMask mask, Handler handler) = 0;
};
