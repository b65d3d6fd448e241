#pragma once

#include <stdexcept>
#include <string>

// A database statement failed. Thrown inside request handlers and caught at their edge, where
// it becomes a 500 answer; it never crosses the event loop.
class StorageFailure : public std::runtime_error {
public:
    explicit StorageFailure(const std::string& what) : std::runtime_error(what) {}
};
