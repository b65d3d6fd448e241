#pragma once

#include <QString>
#include <optional>

#include "platform/AXValue.h"

typedef struct _AtspiAccessible AtspiAccessible;
class AtspiElement;

// Answers attribute reads from AT-SPI; AT-SPI thread only. What AT-SPI cannot answer, and
// every failed call, reads as none.
class AtspiReader {
public:
    /// ownPid is this program's process, which is never asked (see AtspiTree). With
    /// windowRelative, screen extents that equal the window's are taken for what they are on
    /// Wayland, where no toolkit knows where its window lies: places in the window, which read
    /// as none.
    explicit AtspiReader(qint64 ownPid, bool windowRelative = false);

    /// The value of an attribute of the element.
    std::optional<AXValue> attribute(const AtspiElement& element, const QString& name) const;
    /// The value of a parameterised attribute ("AXBoundsForRange" with a range).
    std::optional<AXValue> parameterized(const AtspiElement& element, const QString& name,
                                         const AXValue& parameter) const;
    /// True when the attribute can be written ("AXValue" of editable text).
    bool isSettable(const AtspiElement& element, const QString& name) const;

private:
    AtspiAccessible* object(const AtspiElement& element) const;
    AXElement wrap(const AtspiElement& from, AtspiAccessible* accessible) const;
    std::optional<AXValue> applicationAttribute(const AtspiElement& element,
                                                AtspiAccessible* application,
                                                const QString& name) const;
    std::optional<AXValue> textAttribute(AtspiAccessible* accessible, const QString& name) const;
    std::optional<AXValue> frameAttribute(AtspiAccessible* accessible, const QString& name) const;
    std::optional<AXValue> treeAttribute(const AtspiElement& element, AtspiAccessible* accessible,
                                         const QString& name) const;
    std::optional<AXValue> documentUrl(AtspiAccessible* accessible) const;
    std::optional<AXValue> bounds(AtspiAccessible* accessible, const AXRange& range) const;
    template <typename Extents>
    std::optional<QRectF> screenExtents(Extents extents) const;

    qint64 m_ownPid;
    bool m_windowRelative;
};
