#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

// The QML type "FlowLayout": places its visible children in wrapping rows at their implicit
// sizes. Its implicit width is everything on one row; its implicit height follows its width.
class FlowLayoutItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(FlowLayout)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit FlowLayoutItem(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;
    void updatePolish() override;

private:
    QList<QQuickItem*> laidOutChildren() const;
    void watch(QQuickItem* child);

    qreal m_spacing = 0;
};
