#pragma once

#include <QAnimationDriver>
#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QVariantAnimation>
#include <functional>

#include "ManualAnimationDriver.h"
#include "window/ApplicationIconProvider.h"
#include "window/QmlTypes.h"

// One page of the main window in an off-screen view over its model, on a manual animation
// clock; pictures go to the artefacts folder. `prepare`, when given, sees the window before the
// page loads.
class OffscreenPage {
public:
    OffscreenPage(const QString& page, QObject* model, QSize size,
                  const std::function<void(QQuickView&)>& prepare = {}) {
        registerQmlTypes();
        if (prepare) {
            prepare(m_view);
        }
        m_view.engine()->addImageProvider(QString::fromLatin1(ApplicationIconProvider::name),
                                          new ApplicationIconProvider);
        m_view.setColor(QColor(247, 247, 249));
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model)}});
        m_view.setSource(
            QUrl(QStringLiteral("qrc:/qt-project.org/imports/Voxlin/Ui/pages/%1.qml").arg(page)));
        m_view.resize(size);
        m_view.show();
        // WORKAROUND: when the last animation ends, Qt's animation timer forgets its last tick
        // while the driver's time runs on, so the next animation to start jumps to its end.
        // One endless animation keeps the timer counting.
        m_keepTicking.setStartValue(0.0);
        m_keepTicking.setEndValue(1.0);
        m_keepTicking.setDuration(1000);
        m_keepTicking.setLoopCount(-1);
        m_keepTicking.start();
    }

    QQuickView& view() { return m_view; }
    QString errors() const {
        QStringList lines;
        for (const QQmlError& error : m_view.errors()) {
            lines << error.toString();
        }
        return lines.join(QLatin1Char('\n'));
    }

    /// Lets animations run for this long in frames of 16 ms. Layouts catch up on the next
    /// frame drawn (render or grab).
    void run(ManualAnimationDriver& animations, int ms = 2000) {
        for (int elapsed = 0; elapsed < ms; elapsed += 16) {
            QCoreApplication::processEvents();
            animations.advanceBy(16);
        }
        QCoreApplication::processEvents();
    }

    /// Settles the scene, grabs it and keeps the picture.
    QImage render(ManualAnimationDriver& animations, const QString& name) {
        run(animations);
        QImage image = m_view.grabWindow();
        QDir().mkpath(QStringLiteral(VOXLIN_ARTEFACTS));
        image.save(QStringLiteral(VOXLIN_ARTEFACTS "/%1.png").arg(name));
        return image;
    }

    /// The visible item of this name anywhere in the scene, popups included.
    QQuickItem* find(const QString& name) const { return find(m_view.contentItem(), name); }

    /// The item's rectangle in the window.
    static QRectF frame(const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    /// Whether the item and every item above it are visible.
    static bool shown(const QQuickItem* item) {
        return item && item->isVisible() && item->opacity() > 0;
    }

private:
    static QQuickItem* find(QQuickItem* root, const QString& name) {
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == name) {
                return child;
            }
            if (QQuickItem* found = find(child, name)) {
                return found;
            }
        }
        return nullptr;
    }

    QQuickView m_view;
    QVariantAnimation m_keepTicking;
};
