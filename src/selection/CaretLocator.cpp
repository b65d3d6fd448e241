/*
 * Finds the text caret of the frontmost application as a rectangle in desktop coordinates, y up.
 * caretRect asks AXAttributes for the focused element, then tries three sources in order: a caret
 * taken from the character bounds around the selected range, one from an opaque text-marker range,
 * and finally a guess inside the editable field's frame. Empty fields go straight to the guess.
 * isUsable and isPlausible filter each candidate against the field's frame. toYUp then converts
 * the survivor from device pixels and drops it when it lies on no screen. When nothing is focused,
 * prepare asks the application to turn its accessibility on, which only later calls can benefit
 * from.
 */
#include "CaretLocator.h"

#include "platform/Log.h"
#include "platform/Workspace.h"

namespace {

const QString rangeAttribute = QStringLiteral("AXSelectedTextRange");
const QString valueAttribute = QStringLiteral("AXValue");

// A caret 1 point wide along one vertical edge of a character or range.
QRectF caretAt(double x, const QRectF& rect) {
    return QRectF(x, rect.top(), 1, rect.height());
}

// Answers no application could mean: no height, a sliver at the origin, or taller than any
// line of text.
bool isUsable(const QRectF& rect) {
    // Examples: (0, 0, 1, 20) is a sliver at the origin; a height of 0 or of 250 is rejected as
    // well.
    const bool sliverAtOrigin = rect.x() == 0 && rect.y() == 0 && rect.width() <= 1;
    return rect.height() > 0 && !sliverAtOrigin && rect.height() <= 200;
}

// Some applications answer with the whole field, or with a place far from it.
bool isPlausible(const QRectF& rect, const std::optional<QRectF>& field) {
    if (!isUsable(rect)) {
        return false;
    }
    if (!field) {
        return true;
    }
    // For a field 300×30, a rectangle 290×28 is at least 90% of it both ways, so it is taken for
    // the field itself and rejected.
    if (rect.width() >= 0.9 * field->width() && rect.height() >= 0.9 * field->height()) {
        return false;
    }
    // The field grows by 20 left and right and by 4 above and below. For a field spanning x
    // 100–400, a left edge at 85 passes and one at 70 fails.
    const QRectF grown = field->adjusted(-20, -4, 20, 4);
    const double x = rect.left();
    const double y = rect.center().y();
    return x >= grown.left() && x < grown.right() && y >= grown.top() && y < grown.bottom();
}

// Unlike QRectF::intersects, a caret of zero width still meets the screen it lies on.
bool intersects(const QRectF& a, const QRectF& b) {
    // For a caret of width 0 at x 5 and a screen spanning 0–100: 5 < 100 and 0 < 5, so they meet.
    // QRectF::intersects would say no for the empty rectangle.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

QString describe(const std::optional<QRectF>& rect) {
    if (!rect) {
        return QStringLiteral("none");
    }
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(rect->x())
        .arg(rect->y())
        .arg(rect->width())
        .arg(rect->height());
}

QString nameOf(const RunningApplication& application) {
    return application.bundleIdentifier.isEmpty() ? QStringLiteral("?")
                                                  : application.bundleIdentifier;
}

}  // namespace

CaretLocator::CaretLocator(Accessibility& accessibility, Workspace& workspace)
    : m_ax(accessibility), m_workspace(workspace) {}

const QStringList& CaretLocator::chromiumBrowsers() {
    static const QStringList browsers{
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("com.google.Chrome.beta"),
        QStringLiteral("com.google.Chrome.canary"),
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        QStringLiteral("com.operasoftware.Opera"),
        // The same browsers as Linux desktops name them.
        QStringLiteral("chromium"),
        QStringLiteral("google-chrome"),
        QStringLiteral("brave-browser"),
        QStringLiteral("microsoft-edge"),
        QStringLiteral("vivaldi"),
        QStringLiteral("opera"),
    };
    return browsers;
}

std::optional<QRectF> CaretLocator::caretRect() {
    const auto front = m_workspace.frontmostApplication();
    if (!front) {
        return std::nullopt;
    }
    const AXElement application = m_ax.applicationElement(front->processIdentifier);
    // An application that hangs must not stall the pill.
    m_ax.setMessagingTimeout(application, 0.25);

    const auto focused = m_ax.focusedElement(application);
    if (!focused) {
        qCDebug(logCaret).noquote() << "nothing focused in" << nameOf(*front);
        prepare(*front);
        return std::nullopt;
    }

    const auto field = frame(*focused);
    std::optional<QRectF> rect;
    // An empty field has no characters to measure, so only the guess inside the field can give a
    // caret.
    if (isEmpty(*focused)) {
        rect = fieldCaret(*focused, field);
    } else {
        rect = rangeCaret(*focused, field);
        if (!rect) {
            rect = markerCaret(*focused, field);
        }
        if (!rect) {
            rect = fieldCaret(*focused, field);
        }
    }
    // The role is read only when the line is really written.
    qCDebug(logCaret).noquote()
        << QStringLiteral("%1 role=%2 caret=%3 field=%4")
               .arg(nameOf(*front),
                    m_ax.string(*focused, QStringLiteral("AXRole")).value_or(QString()),
                    describe(rect), describe(field));
    if (!rect) {
        return std::nullopt;
    }
    // A caret found in device pixels but lying on no screen still ends as none there.
    return toYUp(*rect);
}

void CaretLocator::prepare(const RunningApplication& application) {
    const AXElement element = m_ax.applicationElement(application.processIdentifier);
    // The results of both writes are ignored; AXEnhancedUserInterface is set only for the Chromium
    // ids.
    m_ax.set(element, QStringLiteral("AXManualAccessibility"), true);
    if (chromiumBrowsers().contains(application.bundleIdentifier)) {
        m_ax.set(element, QStringLiteral("AXEnhancedUserInterface"), true);
    }
}

std::optional<QRectF> CaretLocator::frame(const AXElement& element) const {
    const auto position = m_ax.point(element, QStringLiteral("AXPosition"));
    const auto size = m_ax.size(element, QStringLiteral("AXSize"));
    // A zero or negative size gives none, so fieldCaret never guesses inside a degenerate frame.
    if (!position || !size || size->width() <= 0 || size->height() <= 0) {
        return std::nullopt;
    }
    return QRectF(*position, *size);
}

bool CaretLocator::isEmpty(const AXElement& element) const {
    if (const auto count = m_ax.integer(element, QStringLiteral("AXNumberOfCharacters"))) {
        // The character count is preferred and the value's text is the fallback. With neither, the
        // element counts as non-empty, so the range paths are tried.
        return *count == 0;
    }
    if (const auto value = m_ax.string(element, valueAttribute)) {
        return value->isEmpty();
    }
    return false;
}

bool CaretLocator::isEditable(const AXElement& element) const {
    static const QStringList editableRoles{
        QStringLiteral("AXTextField"), QStringLiteral("AXTextArea"), QStringLiteral("AXComboBox"),
        QStringLiteral("AXSearchField")};
    const auto role = m_ax.string(element, QStringLiteral("AXRole"));
    if (role && editableRoles.contains(*role)) {
        return true;
    }
    // For roles outside the list, a writable value together with a readable selection range counts
    // as editable.
    return m_ax.isSettable(element, valueAttribute) &&
           m_ax.range(element, rangeAttribute).has_value();
}

std::optional<QRectF> CaretLocator::rangeCaret(const AXElement& element,
                                               const std::optional<QRectF>& field) const {
    const auto range = m_ax.range(element, rangeAttribute);
    if (!range) {
        return std::nullopt;
    }
    QList<QRectF> candidates;
    // For a collapsed selection at location 5, the right edge of character 4 is tried first, then
    // the left edge of character 5. At location 0 only the second applies. A non-empty selection
    // gets only its whole bounds, unnarrowed.
    if (range->length == 0 && range->location >= 1) {
        const auto before = bounds(element, {range->location - 1, 1});
        if (before && isUsable(*before)) {
            candidates << caretAt(before->right(), *before);
        }
    }
    if (range->length == 0) {
        const auto at = bounds(element, {range->location, 1});
        if (at && isUsable(*at)) {
            candidates << caretAt(at->left(), *at);
        }
    }
    if (const auto whole = bounds(element, *range)) {
        candidates << *whole;
    }
    // Candidates are checked in the order they were added; the first plausible one wins.
    for (const QRectF& candidate : candidates) {
        if (isPlausible(candidate, field)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<QRectF> CaretLocator::markerCaret(const AXElement& element,
                                                const std::optional<QRectF>& field) const {
    const auto markers = m_ax.opaque(element, QStringLiteral("AXSelectedTextMarkerRange"));
    if (!markers) {
        return std::nullopt;
    }
    const auto rect =
        m_ax.parameterizedRect(element, QStringLiteral("AXBoundsForTextMarkerRange"), *markers);
    if (!rect || !isPlausible(*rect, field)) {
        return std::nullopt;
    }
    // The caret sits at the right edge of the marker range's bounds.
    return caretAt(rect->right(), *rect);
}

std::optional<QRectF> CaretLocator::fieldCaret(const AXElement& element,
                                               const std::optional<QRectF>& field) const {
    if (!field || !isEditable(element)) {
        return std::nullopt;
    }
    // Height is capped at 18. For a field with top 100 and height 30, the caret spans 106–124. A
    // 60-tall area gets top 106 instead. Either way x is the field's left plus 8.
    const double height = std::min(field->height(), 18.0);
    // One-line fields centre the caret; taller areas put it on the first line.
    const double top =
        field->height() <= 44 ? field->top() + (field->height() - height) / 2 : field->top() + 6;
    return QRectF(field->left() + 8, top, 1, height);
}

std::optional<QRectF> CaretLocator::bounds(const AXElement& element, AXRange range) const {
    return m_ax.parameterizedRect(element, QStringLiteral("AXBoundsForRange"), range);
}

std::optional<QRectF> CaretLocator::toYUp(const QRectF& rect) const {
    const QList<QRectF> screens = m_workspace.screenFrames();
    if (screens.isEmpty()) {
        return std::nullopt;
    }
    // y grows up from the primary screen's bottom edge, which lies at its top plus its height
    // in the y-down coordinates.
    const QRectF& primary = screens.first();
    // With primaryTop 0 and a primary screen 1080 high, a logical caret at y 500 with height 18
    // flips to y 1080 − 518 = 562.
    const double bottom = m_workspace.primaryTop() + primary.height();
    // Screen frames are in logical units, so the device-pixel rectangle is converted before
    // flipping.
    const QRectF logical = m_workspace.fromDevicePixels(rect);
    const QRectF flipped(logical.x(), bottom - logical.bottom(), logical.width(), logical.height());
    // A caret on no screen, e.g. from a stale element, gives none rather than a place off the
    // desktop.
    for (const QRectF& screen : screens) {
        if (intersects(flipped, screen)) {
            return flipped;
        }
    }
    return std::nullopt;
}
