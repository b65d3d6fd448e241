#pragma once

#include <QQuickItem>
#include <QSet>
#include <QStringList>

// What would keep a scene busy for ever: the endless animations, repeating timers and busy
// indicators under root that run now, each as "class objectName, in parent class" (join them to
// compare: a failure names them). Finite animations are left out: they end by themselves.
// Delegates and loaded items are reached through the visual tree, the rest through QObject
// children.
inline QStringList endlessAnimations(QObject* root) {
    QStringList running;
    QSet<QObject*> seen;
    QList<QObject*> pending{root};
    while (!pending.isEmpty()) {
        QObject* object = pending.takeLast();
        if (!object || seen.contains(object)) {
            continue;
        }
        seen.insert(object);
        const bool clock = (object->inherits("QQuickAbstractAnimation") &&
                            object->property("loops").toInt() < 0) ||
                           (object->inherits("QQmlTimer") && object->property("repeat").toBool()) ||
                           object->inherits("QQuickBusyIndicator");
        if (clock && object->property("running").toBool()) {
            running << QStringLiteral("%1 %2, in %3")
                           .arg(QString::fromLatin1(object->metaObject()->className()),
                                object->objectName(),
                                object->parent() ? QString::fromLatin1(
                                                       object->parent()->metaObject()->className())
                                                 : QString());
        }
        pending += object->children();
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems()) {
                pending.append(child);
            }
        }
    }
    return running;
}
