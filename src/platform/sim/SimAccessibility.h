#pragma once

#include <QHash>
#include <QStringList>

#include "SimAXNode.h"
#include "platform/Accessibility.h"

// An accessibility tree that the test builds; records every attribute read and write.
class SimAccessibility : public Accessibility {
public:
    SimAccessibility();

    bool isProcessTrusted() const override { return trusted; }
    QString accessAdvice() const override { return advice; }
    bool isProcessTrustedWithPrompt() override;
    AXElement applicationElement(qint64 pid) override;
    AXElement systemWideElement() override { return m_systemWide; }
    void setMessagingTimeout(const AXElement& element, double seconds) override;
    std::optional<AXValue> copyAttribute(const AXElement& element,
                                         const QString& attribute) override;
    std::optional<AXValue> copyParameterizedAttribute(const AXElement& element,
                                                      const QString& attribute,
                                                      const AXValue& parameter) override;
    bool isAttributeSettable(const AXElement& element, const QString& attribute) override;
    bool setAttribute(const AXElement& element, const QString& attribute,
                      const AXValue& value) override;

    /// The node of the application with this process id, created on first use.
    std::shared_ptr<SimAXNode> application(qint64 pid);
    /// A new free-standing node, for building trees.
    static std::shared_ptr<SimAXNode> node();
    /// The desktop-wide node.
    std::shared_ptr<SimAXNode> systemWide() const { return m_systemWide; }

    bool trusted = true;
    QString advice;
    int promptCount = 0;
    /// "attribute" of every read, in order.
    QStringList reads;
    /// "attribute" of every write, in order.
    QStringList writes;

private:
    std::shared_ptr<SimAXNode> m_systemWide;
    QHash<qint64, std::shared_ptr<SimAXNode>> m_applications;
};
