#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Wrapping rows of children at their ideal sizes: a child goes on the current row while it
// fits in the width, else it starts the next row. Keeps no cache; each call measures anew.
class FlowLayout {
public:
    struct Row {
        QList<int> indices;
        double width = 0;
        double height = 0;
    };

    explicit FlowLayout(double spacing) : m_spacing(spacing) {}

    /// Rows for the children's ideal sizes in a given width; no empty rows.
    QList<Row> arrange(const QList<QSizeF>& sizes, double width) const;
    /// The size for a proposed width, or for unlimited width (then the widest row's width).
    QSizeF measure(const QList<QSizeF>& sizes, std::optional<double> proposedWidth) const;
    /// Each child's frame within the bounds: rows top down, children left to right, each at
    /// its ideal size and centred vertically in its row.
    QList<QRectF> place(const QList<QSizeF>& sizes, const QRectF& bounds) const;

private:
    double m_spacing;
};
