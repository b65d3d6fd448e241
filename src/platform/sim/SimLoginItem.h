#pragma once

#include "platform/LoginItem.h"

// A login item that remembers its state and can be told to fail.
class SimLoginItem : public LoginItem {
public:
    Status status() const override { return state; }
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;
    bool openSettings() override {
        ++settingsOpened;
        return true;
    }

    Status state = Status::NotRegistered;
    int settingsOpened = 0;
    QString failWith;  // non-empty: every change fails with this reason
};
