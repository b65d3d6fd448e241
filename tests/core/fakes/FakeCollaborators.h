/*
 * Doubles of the main window, status menu and settings sync. Each one only appends a line per call
 * to a shared list, so tests can compare the calls in order. Each keeps a reference to the list,
 * which must outlive it.
 */
#pragma once

#include <qcorotask.h>
#include <QStringList>

#include "core/ports/MainWindowPort.h"
#include "core/ports/StatusMenuPort.h"
#include "service/SettingsSyncPort.h"

// Small logging doubles of the controller's simpler collaborators.

class FakeMainWindow : public MainWindowPort {
public:
    explicit FakeMainWindow(QStringList& log) : m_log(log) {}
    void show(std::optional<MainSection> section) override {
        // Indexed by MainSection's integer value, so this order must match the enum's order;
        // without a section, "default" is logged.
        static const char* names[] = {"home",    "dictation",  "vocabulary",
                                      "writing", "exceptions", "account"};
        m_log << QStringLiteral("window.show %1")
                     .arg(section ? names[static_cast<int>(*section)] : "default");
    }

private:
    QStringList& m_log;
};

class FakeStatusMenu : public StatusMenuPort {
public:
    explicit FakeStatusMenu(QStringList& log) : m_log(log) {}
    // The handlers are not kept, so menu actions can't be triggered through this double.
    void setUpMainMenu(Handler) override { m_log << QStringLiteral("menu.setUpMainMenu"); }
    void setUpMenu(Handler, std::function<void()>) override {
        m_log << QStringLiteral("menu.setUpMenu");
    }
    void setIcon(const QString& symbol, const QString& tint) override {
        // The tint is added after a space only when it is not empty.
        m_log << QStringLiteral("menu.icon %1%2").arg(symbol, tint.isEmpty() ? "" : " " + tint);
    }
    void setPermissionItemVisible(bool visible) override {
        m_log << QStringLiteral("menu.permissionItem %1").arg(visible);
    }
    void enableCopyLast() override { m_log << QStringLiteral("menu.enableCopyLast"); }
    void setPendingItem(const QString& title, bool visible) override {
        m_log << QStringLiteral("menu.pending %1 %2").arg(title).arg(visible);
    }
    void setFailedItem(const QString& title, bool visible) override {
        m_log << QStringLiteral("menu.failed %1 %2").arg(title).arg(visible);
    }
    void setDisableItem(const QString& title, bool checked, bool visible) override {
        m_log << QStringLiteral("menu.disableItem %1 %2 %3").arg(title).arg(checked).arg(visible);
    }

private:
    QStringList& m_log;
};

class FakeSettingsSync : public SettingsSyncPort {
public:
    explicit FakeSettingsSync(QStringList& log) : m_log(log) {}
    void start() override { m_log << QStringLiteral("sync.start"); }
    // Finishes at once after logging.
    QCoro::Task<> sync() override {
        m_log << QStringLiteral("sync.sync");
        co_return;
    }

private:
    QStringList& m_log;
};
