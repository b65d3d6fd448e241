#pragma once

// Makes the views and the view-side C++ types importable as "Voxlin.Ui" 1.0: every .qml file
// in a folder of the compiled-in views becomes a type of its file name, a file that
// starts with "pragma Singleton" a singleton. Safe to call more than once; call before loading any
// view.
void registerQmlTypes();
