#pragma once

#include <QMap>
#include <QString>
#include <variant>

// One property value of an event: a word (text), a number or a flag.
using AppEventValue = std::variant<QString, double, bool>;
using AppEventProperties = QMap<QString, AppEventValue>;
