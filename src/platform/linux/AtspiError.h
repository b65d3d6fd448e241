#pragma once

#include <glib.h>

// Receives the error of one libatspi call and frees it.
class AtspiError {
public:
    AtspiError() = default;
    AtspiError(const AtspiError&) = delete;
    AtspiError& operator=(const AtspiError&) = delete;
    ~AtspiError() { g_clear_error(&m_error); }
    GError** out() { return &m_error; }
    bool failed() const { return m_error != nullptr; }

private:
    GError* m_error = nullptr;
};
