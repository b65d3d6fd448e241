#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <cmath>
#include <functional>

// Whether the texts of a window read against what is drawn behind them: each visible text
// item's ink, at the opacity it is drawn with, against the colour most of its area has once
// the texts are taken away.
namespace TextContrast {

/// WCAG's relative luminance of an opaque colour.
inline double luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

/// WCAG's contrast ratio, from 1 (the same) to 21 (black on white).
inline double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline QColor over(const QColor& ink, double alpha, const QColor& background) {
    const auto mix = [alpha](double top, double bottom) {
        return top * alpha + bottom * (1 - alpha);
    };
    return QColor::fromRgbF(static_cast<float>(mix(ink.redF(), background.redF())),
                            static_cast<float>(mix(ink.greenF(), background.greenF())),
                            static_cast<float>(mix(ink.blueF(), background.blueF())));
}

/// The colour most pixels of the area have.
inline QColor commonest(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    }
    return QColor(best);
}

struct Text {
    QQuickItem* item;
    QRect area;  // on screen, in the window's pixels
    QColor ink;
    double opacity;
};

inline bool isText(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

/// The text items under `root` that show something: visible, not transparent, not clipped
/// away, with a text.
inline void collect(QQuickItem* root, QRectF clip, double opacity, QList<Text>& texts) {
    for (QQuickItem* child : root->childItems()) {
        const double shown = opacity * child->opacity();
        if (!child->isVisible() || shown < 0.05) {
            continue;
        }
        const QRectF frame = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
        const QRectF inside = child->clip() ? clip.intersected(frame) : clip;
        if (isText(child) && !child->property("text").toString().trimmed().isEmpty()) {
            const QRect area = frame.intersected(inside).toAlignedRect();
            const QColor ink = child->property("color").value<QColor>();
            if (area.width() > 2 && area.height() > 2) {
                texts << Text{child, area, ink, shown * ink.alphaF()};
            }
        }
        collect(child, inside, shown, texts);
    }
}

inline QString describe(const Text& text, const QColor& ink, const QColor& background) {
    QString what = text.item->property("text").toString().left(40);
    what.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("\"%1\" (%2) draws %3 on %4: %5:1")
        .arg(what, QString::fromLatin1(text.item->metaObject()->className()), ink.name(),
             background.name())
        .arg(ratio(ink, background), 0, 'f', 2);
}

/// The texts under `root` whose contrast with their background is under the minimum for them.
/// The window is grabbed once with every text hidden, so the background is what they cover.
inline QStringList faults(QQuickWindow& window, QQuickItem* root,
                          const std::function<double(const Text&)>& minimum) {
    QList<Text> texts;
    const QRectF scene(QPointF(0, 0), QSizeF(window.size()));
    double opacity = 1;
    for (QQuickItem* up = root->parentItem(); up; up = up->parentItem()) {
        opacity *= up->opacity();
    }
    collect(root, scene, opacity * root->opacity(), texts);
    QStringList found;
    if (texts.isEmpty()) {
        found << QStringLiteral("no text to check");
        return found;
    }
    QList<double> kept;
    for (const Text& text : texts) {
        kept << text.item->opacity();
        text.item->setOpacity(0);
    }
    const QImage image = window.grabWindow();
    for (int i = 0; i < texts.size(); ++i) {
        texts[i].item->setOpacity(kept[i]);
    }
    const double scale = image.width() / double(window.width());
    for (const Text& text : texts) {
        const QRect pixels(
            QPoint(qRound(text.area.left() * scale), qRound(text.area.top() * scale)),
            QSize(qRound(text.area.width() * scale), qRound(text.area.height() * scale)));
        const QColor background = commonest(image, pixels);
        const QColor ink = over(text.ink, text.opacity, background);
        if (ratio(ink, background) < minimum(text)) {
            found << describe(text, ink, background);
        }
    }
    return found;
}

}  // namespace TextContrast
