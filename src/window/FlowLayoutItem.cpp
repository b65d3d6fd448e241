/*
 * Lays out the item's children in wrapping rows and leaves the geometry arithmetic to FlowLayout.
 * Every change that can move a child only schedules a polish: spacing, a child's implicit size or
 * visibility, a child added or removed, this item's width, and completion. updatePolish then does
 * the work once per frame. It measures the single-row width, places the children at the current
 * width, and sets the implicit height that goes with that width.
 */
#include "FlowLayoutItem.h"

#include "models/FlowLayout.h"

FlowLayoutItem::FlowLayoutItem(QQuickItem* parent) : QQuickItem(parent) {
    // The item only positions its children and draws nothing itself.
    setFlag(ItemHasContents, false);
}

void FlowLayoutItem::setSpacing(qreal spacing) {
    if (qFuzzyCompare(m_spacing, spacing)) {
        return;
    }
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

QList<QQuickItem*> FlowLayoutItem::laidOutChildren() const {
    QList<QQuickItem*> children;
    for (QQuickItem* child : childItems()) {
        // A Repeater sits among the items it makes but takes no room.
        if (child->isVisible() && !child->inherits("QQuickRepeater")) {
            children.append(child);
        }
    }
    return children;
}

void FlowLayoutItem::watch(QQuickItem* child) {
    // Hidden children stay connected, so showing one again brings it back into the layout.
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

void FlowLayoutItem::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops every connection from the removed child to this item, which are the ones watch
        // made.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayoutItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only a width change matters, because rows wrap at the width. The height comes out of the
    // layout itself.
    if (newGeometry.width() != oldGeometry.width()) {
        polish();
    }
}

void FlowLayoutItem::componentComplete() {
    QQuickItem::componentComplete();
    polish();
}

void FlowLayoutItem::updatePolish() {
    const QList<QQuickItem*> children = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem* child : children) {
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    }
    const FlowLayout flow(m_spacing);
    // Measuring with no width gives the size with every child on one row.
    setImplicitWidth(flow.measure(sizes, std::nullopt).width());
    // Setting the implicit width can resize this item and so call for another pass.
    const QList<QRectF> frames = flow.place(sizes, QRectF(0, 0, width(), 0));
    for (int i = 0; i < children.size(); ++i) {
        // The loop indexes frames by child, so place must return one frame per size, in the same
        // order.
        children[i]->setPosition(frames[i].topLeft());
        children[i]->setSize(frames[i].size());
    }
    // The height is measured at the same width the rows were placed at, so it matches the wrapping
    // above.
    setImplicitHeight(flow.measure(sizes, width()).height());
}
