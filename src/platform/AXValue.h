#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <variant>

// An element of another application's user interface; backends subclass it.
class AXElementHandle {
public:
    virtual ~AXElementHandle() = default;
};
using AXElement = std::shared_ptr<const AXElementHandle>;

// A character range: location and length.
struct AXRange {
    qint64 location = 0;
    qint64 length = 0;
    bool operator==(const AXRange&) const = default;
};

// An opaque value passed back to the application that gave it (text-marker ranges).
struct AXOpaque {
    QVariant data;
};

// One attribute value, tagged with its type; callers test the type before use.
using AXValue = std::variant<AXElement, QList<AXElement>, QString, QUrl, qint64, bool, AXRange,
                             QPointF, QSizeF, QRectF, AXOpaque>;
