#pragma once

#include <glib-object.h>

// Owns one GObject reference that libatspi handed out, for the rest of a scope.
template <typename T>
class AtspiRef {
public:
    explicit AtspiRef(T* object) : m_object(object) {}
    AtspiRef(const AtspiRef&) = delete;
    AtspiRef& operator=(const AtspiRef&) = delete;
    ~AtspiRef() {
        if (m_object) {
            g_object_unref(m_object);
        }
    }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object;
};
