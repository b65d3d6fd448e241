#pragma once

#include <memory>

class QQmlEngine;
class QQuickView;

// Makes the views and the view-side C++ types importable as "Voxlin.Ui" 1.0: every .qml file
// in a folder of the compiled-in views becomes a type of its file name, a file that
// starts with "pragma Singleton" a singleton. Safe to call more than once; call before loading any
// view.
void registerQmlTypes();

/// A view whose QML runs in the given engine, which must outlive it, or in an engine of its
/// own; the types above are registered first.
std::unique_ptr<QQuickView> makeQuickView(QQmlEngine* engine);
