#pragma once

#include <QString>
#include <optional>

#include "AXValue.h"

// The attribute interface into other applications' user interfaces. Attribute names are
// the usual ones ("AXFocusedUIElement", "AXSelectedText", ...); whatever the desktop cannot
// answer is unavailable (none). Calls are synchronous and bounded by the messaging time-out.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    /// True when the program may watch the keyboard and post keys; never prompts.
    virtual bool isProcessTrusted() const = 0;
    /// The same answer; when false the desktop may show its own request.
    virtual bool isProcessTrustedWithPrompt() = 0;
    /// What the access allows and how the user gives it, where the desktop has its own way
    /// (a group to join, a key to bind); empty where its settings have a switch for it.
    virtual QString accessAdvice() const { return {}; }
    /// The element of the application with the given process id.
    virtual AXElement applicationElement(qint64 pid) = 0;
    /// The desktop-wide element, a fallback for "AXFocusedUIElement".
    virtual AXElement systemWideElement() = 0;
    /// Bounds later calls on this application element by the given seconds.
    virtual void setMessagingTimeout(const AXElement& element, double seconds) = 0;
    /// The value of an attribute, or none when unavailable.
    virtual std::optional<AXValue> copyAttribute(const AXElement& element,
                                                 const QString& attribute) = 0;
    /// The value of a parameterised attribute ("AXBoundsForRange", ...), or none.
    virtual std::optional<AXValue> copyParameterizedAttribute(const AXElement& element,
                                                              const QString& attribute,
                                                              const AXValue& parameter) = 0;
    /// True when the attribute can be written.
    virtual bool isAttributeSettable(const AXElement& element, const QString& attribute) = 0;
    /// Writes an attribute; false on failure.
    virtual bool setAttribute(const AXElement& element, const QString& attribute,
                              const AXValue& value) = 0;
};
