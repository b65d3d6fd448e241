#pragma once

#include <QQuickView>

// A window with every shared component, for working on the look.
class ComponentGallery {
public:
    /// False with the errors logged when the view does not load.
    bool show();
    QQuickView* window() { return &m_window; }

private:
    QQuickView m_window;
};
