/*
 * Wraps children into rows by width: arrange() breaks the rows, and measure() and place() both
 * build on its result, each call recomputing from the given sizes.
 */
#include "FlowLayout.h"

#include <algorithm>
#include <limits>

QList<FlowLayout::Row> FlowLayout::arrange(const QList<QSizeF>& sizes, double width) const {
    // Starting with one empty row gives the first child a row; with no children it stays empty and
    // is removed below.
    QList<Row> rows(1);
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes[i];
        // A new row starts only when the current one already holds a child, so a child wider than
        // the width sits alone on its row. With width 100, spacing 8 and a row 60 wide, a 40-wide
        // child needs 108 and starts a new row.
        if (!rows.last().indices.isEmpty() &&
            width < size.width() + rows.last().width + m_spacing) {
            rows.append(Row{});
        }
        Row& row = rows.last();
        if (!row.indices.isEmpty()) {
            row.width += m_spacing;
        }
        row.indices.append(i);
        row.width += size.width();
        row.height = std::max(row.height, size.height());
    }
    rows.removeIf([](const Row& row) { return row.indices.isEmpty(); });
    return rows;
}

QSizeF FlowLayout::measure(const QList<QSizeF>& sizes, std::optional<double> proposedWidth) const {
    const QList<Row> rows =
        arrange(sizes, proposedWidth.value_or(std::numeric_limits<double>::infinity()));
    double widest = 0;
    double height = 0;
    for (const Row& row : rows) {
        widest = std::max(widest, row.width);
        height += row.height;
    }
    if (!rows.isEmpty()) {
        // Spacing goes between rows only, so n rows add n-1 gaps.
        height += m_spacing * (rows.size() - 1);
    }
    // The proposed width is returned even when every row is narrower.
    return {proposedWidth.value_or(widest), height};
}

QList<QRectF> FlowLayout::place(const QList<QSizeF>& sizes, const QRectF& bounds) const {
    QList<QRectF> frames(sizes.size());
    double top = bounds.top();
    for (const Row& row : arrange(sizes, bounds.width())) {
        double left = bounds.left();
        for (int index : row.indices) {
            const QSizeF size = sizes[index];
            // A 20-high child in a 30-high row sits 5 below the row's top.
            frames[index] = QRectF(QPointF(left, top + (row.height - size.height()) / 2), size);
            left += size.width() + m_spacing;
        }
        // The bounds' height is not checked; rows past the bottom are placed all the same.
        top += row.height + m_spacing;
    }
    return frames;
}
