#pragma once

// How long a text put on a clipboard for a paste stays there: the target reads it after our
// chord, a slow one (a remote desktop window, a busy editor) well after. The earlier contents
// come back once it was read, never before restoreDelay, and at restoreLimit at the latest.
namespace PasteLoan {

inline constexpr double restoreDelay = 0.6;
inline constexpr double restoreLimit = 5.0;
/// How often an unread loan looks again.
inline constexpr double pollInterval = 0.1;

/// True while a loan made at lentAt, not yet read, should stay out at now.
inline bool staysOut(bool read, double lentAt, double now) {
    return !read && now - lentAt < restoreLimit - pollInterval / 2;
}

}  // namespace PasteLoan
