#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <optional>

#include "platform/AXValue.h"

class Accessibility;

// Typed reads of accessibility attributes. A failed call, an absent value and a value of
// another type all read as none, so callers only ever see what they can use. Rectangles,
// points and sizes are in the interface's own coordinates: top-left origin, y down.
class AXAttributes {
public:
    explicit AXAttributes(Accessibility& accessibility);

    /// The element of the application with the given process id.
    AXElement applicationElement(qint64 pid) const;
    /// The desktop-wide element.
    AXElement systemWideElement() const;
    /// Bounds later calls on an application element by the given seconds.
    void setMessagingTimeout(const AXElement& element, double seconds) const;

    /// The focused element of the application, else the one the desktop says is focused.
    std::optional<AXElement> focusedElement(const AXElement& application) const;
    /// An element-valued attribute ("AXFocusedUIElement", "AXParent", ...).
    std::optional<AXElement> element(const AXElement& of, const QString& attribute) const;
    /// A list of elements ("AXChildren").
    std::optional<QList<AXElement>> elements(const AXElement& of, const QString& attribute) const;
    /// A text ("AXValue", "AXRole", "AXSelectedText").
    std::optional<QString> string(const AXElement& of, const QString& attribute) const;
    /// An address given either as one or as a text that parses as one ("AXURL").
    std::optional<QUrl> urlOrString(const AXElement& of, const QString& attribute) const;
    /// An integer ("AXNumberOfCharacters").
    std::optional<qint64> integer(const AXElement& of, const QString& attribute) const;
    /// A character range ("AXSelectedTextRange").
    std::optional<AXRange> range(const AXElement& of, const QString& attribute) const;
    /// A point ("AXPosition").
    std::optional<QPointF> point(const AXElement& of, const QString& attribute) const;
    /// A size ("AXSize").
    std::optional<QSizeF> size(const AXElement& of, const QString& attribute) const;
    /// A rectangle.
    std::optional<QRectF> rect(const AXElement& of, const QString& attribute) const;
    /// An opaque value, to be handed back unchanged ("AXSelectedTextMarkerRange").
    std::optional<AXOpaque> opaque(const AXElement& of, const QString& attribute) const;
    /// A rectangle-valued parameterised attribute ("AXBoundsForRange" with a range,
    /// "AXBoundsForTextMarkerRange" with an opaque marker range).
    std::optional<QRectF> parameterizedRect(const AXElement& of, const QString& attribute,
                                            const AXValue& parameter) const;

    /// True when the attribute can be written.
    bool isSettable(const AXElement& of, const QString& attribute) const;
    /// Writes an attribute; false on failure.
    bool set(const AXElement& of, const QString& attribute, const AXValue& value) const;

private:
    template <typename T>
    std::optional<T> read(const AXElement& of, const QString& attribute) const;

    Accessibility& m_accessibility;
};
