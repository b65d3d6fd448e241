/*
 * While failWith is non-empty, both changes fail with it and leave state untouched; otherwise they
 * set state unconditionally, so repeating a change succeeds.
 */
#include "SimLoginItem.h"

bool SimLoginItem::registerItem(QString* error) {
    if (!failWith.isEmpty()) {
        if (error) {
            *error = failWith;
        }
        return false;
    }
    state = Status::Enabled;
    return true;
}

bool SimLoginItem::unregisterItem(QString* error) {
    if (!failWith.isEmpty()) {
        if (error) {
            *error = failWith;
        }
        return false;
    }
    state = Status::NotRegistered;
    return true;
}
