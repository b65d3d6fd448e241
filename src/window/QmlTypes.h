#pragma once

#include <QString>
#include <QUrl>
#include <memory>

class QQmlEngine;
class QQuickView;

// Registers the C++ types of the modules Voxlin.Ui (the views, each a type named after its
// file; the theme its singleton) and Voxlin.Motion, and makes Voxlin.Style the style of the
// stock controls. Safe to call more than once; call before loading any view.
void registerQmlTypes();

/// The address of a view of Voxlin.Ui by its path below src/window/qml ("shell/MainView.qml").
QUrl viewUrl(const QString& path);

/// A view whose QML runs in the given engine, which must outlive it, or in an engine of its
/// own; the types above are registered first.
std::unique_ptr<QQuickView> makeQuickView(QQmlEngine* engine);
