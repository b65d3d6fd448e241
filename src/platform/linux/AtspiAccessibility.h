#pragma once

#include <QHash>
#include <functional>
#include <memory>

#include "A11yBusSwitch.h"
#include "platform/Accessibility.h"

class AtspiElement;
class AtspiReader;
class AtspiReleaseQueue;
class AtspiThread;
struct AtspiAppState;

// The attribute interface answered by AT-SPI. Reads run on a thread of their own; the caller
// waits at most the messaging time-out of the application element it started from (0.25 s
// unless set), so a frozen application cannot freeze the program. An application that missed
// its deadline answers nothing at once until it answers a ping again.
class AtspiAccessibility : public Accessibility {
public:
    /// trusted tells whether the keyboard can be watched and keys posted (the input backend
    /// knows). Switches the session's accessibility bus on.
    /// advice: how the user gives the input backend its access (see accessAdvice).
    explicit AtspiAccessibility(std::function<bool()> trusted, QString advice = {});
    ~AtspiAccessibility() override;

    /// The input backend's answer; never prompts.
    bool isProcessTrusted() const override;
    /// The same answer: the desktop has no request to show.
    bool isProcessTrustedWithPrompt() override;
    QString accessAdvice() const override { return m_advice; }
    /// An element for the application of this process, looked up at its first use.
    AXElement applicationElement(qint64 pid) override;
    /// An element whose "AXFocusedUIElement" is the focus of the active application.
    AXElement systemWideElement() override;
    /// Bounds the wait of later calls on this element and those reached from it.
    void setMessagingTimeout(const AXElement& element, double seconds) override;
    std::optional<AXValue> copyAttribute(const AXElement& element,
                                         const QString& attribute) override;
    std::optional<AXValue> copyParameterizedAttribute(const AXElement& element,
                                                      const QString& attribute,
                                                      const AXValue& parameter) override;
    bool isAttributeSettable(const AXElement& element, const QString& attribute) override;
    /// "AXManualAccessibility" and "AXEnhancedUserInterface" switch the accessibility bus on
    /// (the desktop's one switch for every application); nothing else can be written.
    bool setAttribute(const AXElement& element, const QString& attribute,
                      const AXValue& value) override;

    /// True once connected to the accessibility bus (false when it could not be reached).
    bool isConnected() const;
    /// The process and the name of the application whose window is active, other than this
    /// one; none when no application says so within half a second. For desktops that tell
    /// clients no more than a window's app id.
    std::optional<std::pair<qint64, QString>> activeApplication();

private:
    using Read = std::function<std::optional<AXValue>(const AtspiReader&, const AtspiElement&)>;
    std::optional<AXValue> call(const AXElement& element, Read read);
    void probe(const std::shared_ptr<AtspiAppState>& app);
    std::shared_ptr<AtspiAppState> stateFor(qint64 pid);

    std::function<bool()> m_trusted;
    QString m_advice;
    A11yBusSwitch m_switch;
    qint64 m_ownPid;
    QHash<qint64, std::weak_ptr<AtspiAppState>> m_applications;
    std::shared_ptr<AtspiAppState> m_systemWide;
    std::shared_ptr<AtspiReleaseQueue> m_releases;
    std::unique_ptr<AtspiReader> m_reader;
    // Declared last: it stops before anything its jobs use goes away.
    std::unique_ptr<AtspiThread> m_thread;
};
