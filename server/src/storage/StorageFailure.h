#pragma once

#include <stdexcept>
#include <string>

// A database statement failed. Thrown inside request handlers and caught at their edge, where
// it becomes a 5xx answer; it never crosses the event loop.
class StorageFailure : public std::runtime_error {
public:
    explicit StorageFailure(const std::string& what, bool full = false)
        : std::runtime_error(what), m_full(full) {}

    /// The database had no room for a change (its disk is full); reads may still work.
    bool full() const { return m_full; }

private:
    bool m_full;
};
