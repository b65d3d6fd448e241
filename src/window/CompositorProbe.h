#pragma once

// Whether a compositing manager runs on the X display, which decides if translucent pixels
// blend with what lies under the window or must be cut away by a shape.
class CompositorProbe {
public:
    /// True when the display's compositing-manager selection has an owner; false off X11.
    static bool isCompositing();
};
