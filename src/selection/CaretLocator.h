#pragma once

#include <QRectF>
#include <QStringList>
#include <optional>

#include "AXAttributes.h"
#include "platform/RunningApplication.h"

class Accessibility;
class Workspace;

// Finds the text caret (or the selection) of the focused element in the frontmost
// application. Applications report it in different ways, some unusable, so several sources
// are tried in a fixed order and implausible answers are rejected. Main thread only.
class CaretLocator {
public:
    CaretLocator(Accessibility& accessibility, Workspace& workspace);

    /// Application ids of the Chromium-based browsers, which export their tree only when
    /// asked for it explicitly.
    static const QStringList& chromiumBrowsers();

    /// The caret in desktop coordinates (y up), or none when no source gives a usable
    /// answer on some screen. Asks the application to expose its tree when nothing is
    /// focused.
    std::optional<QRectF> caretRect();
    /// Asks the application to expose its accessibility tree; failures are ignored.
    void prepare(const RunningApplication& application);

private:
    std::optional<QRectF> frame(const AXElement& element) const;
    bool isEmpty(const AXElement& element) const;
    bool isEditable(const AXElement& element) const;
    std::optional<QRectF> rangeCaret(const AXElement& element,
                                     const std::optional<QRectF>& field) const;
    std::optional<QRectF> markerCaret(const AXElement& element,
                                      const std::optional<QRectF>& field) const;
    std::optional<QRectF> fieldCaret(const AXElement& element,
                                     const std::optional<QRectF>& field) const;
    std::optional<QRectF> bounds(const AXElement& element, AXRange range) const;
    std::optional<QRectF> toYUp(const QRectF& rect) const;

    AXAttributes m_ax;
    Workspace& m_workspace;
};
