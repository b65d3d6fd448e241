#pragma once

#include "platform/LoginItem.h"

// A login item that remembers its state and can be told to fail.
class SimLoginItem : public LoginItem {
public:
    Status status() const override { return state; }
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;

    Status state = Status::NotRegistered;
    QString failWith;  // non-empty: every change fails with this reason
};
