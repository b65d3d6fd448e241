#pragma once

// The synchronisation of settings with the service.
class SettingsSyncPort {
public:
    virtual ~SettingsSyncPort() = default;
    /// Starts watching and syncing.
    virtual void start() = 0;
};
