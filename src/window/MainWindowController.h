#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <optional>

#include "core/ports/MainWindowPort.h"
#include "models/MainNavigation.h"
#include "models/MainWindowServices.h"

class Clock;
class Timer;
class MainWindowModel;
class Profile;
class QQmlEngine;
class QQuickView;
class WindowMenu;

// The main window: made when shown and released when closed, so that a program waiting in the
// background holds no views. What must survive a close lives in models kept here (the selected
// section, the sign-in gate) or further down; the frame is kept too.
class MainWindowController : public QObject, public MainWindowPort {
    Q_OBJECT
public:
    static constexpr int contentWidth = 940;
    static constexpr int contentHeight = 680;
    static constexpr int minimumWidth = 820;
    static constexpr int minimumHeight = 600;

    /// settingsFolder: where the window's frame is kept between runs.
    MainWindowController(Clock& clock, QString settingsFolder, QObject* parent = nullptr);
    ~MainWindowController() override;

    /// The window's view runs in this engine, which must outlive the controller; without
    /// one it gets its own. Before the first show().
    void shareEngine(QQmlEngine* engine);

    /// The objects the views bind to; before the first show.
    void bind(const MainWindowServices& services);
    /// The pages' models, handed to the views as `pages`; before the first show.
    void setPages(QObject* pages) { m_pages = pages; }
    /// The window's menu and keys, handed to the views as `menu`; before the first show.
    void setMenu(WindowMenu* menu);

    void show(std::optional<MainSection> section) override;

    MainNavigation& navigation() { return m_navigation; }
    /// The window, none while it is closed.
    QQuickView* window() const { return m_window.get(); }

signals:
    /// For the usage events: a user signed in (or another one); the sign-in screen appeared.
    void userAppeared();
    void signInScreenShown();

private:
    void createWindow();
    void releaseWindow();
    void saveFrame() const;
    std::optional<QRect> savedFrame() const;
    QString framePath() const;
    void frameMoved();

    Clock& m_clock;
    MainNavigation m_navigation;
    QString m_settingsFolder;
    std::optional<MainWindowServices> m_services;
    QPointer<QObject> m_pages;
    QPointer<WindowMenu> m_menu;
    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<MainWindowModel> m_model;
    QQmlEngine* m_engine = nullptr;
    std::unique_ptr<QQuickView> m_window;
    // A closed window, deleted on the next turn: it is closed from inside its own signal.
    std::unique_ptr<QQuickView> m_closed;
    std::optional<QRect> m_frame;
    std::unique_ptr<Timer> m_frameSave;
};
