/*
 * Gives typed access to accessibility attributes by turning each Accessibility answer into a
 * std::optional of the one type asked for. Plain reads go through copyAttribute into the as
 * helper, which maps a missing answer, or a variant holding another alternative, to none. On top
 * of that, element rejects null elements, focusedElement falls back to the system-wide element,
 * and urlOrString accepts text that parses as an address. The remaining methods forward to
 * Accessibility unchanged.
 */
#include "AXAttributes.h"

#include "platform/Accessibility.h"

namespace {

template <typename T>
std::optional<T> as(const std::optional<AXValue>& value) {
    if (!value) {
        return std::nullopt;
    }
    // get_if yields null when the variant holds another alternative, so a wrong type becomes none
    // instead of throwing as std::get would.
    if (const T* typed = std::get_if<T>(&*value)) {
        return *typed;
    }
    return std::nullopt;
}

}  // namespace

AXAttributes::AXAttributes(Accessibility& accessibility) : m_accessibility(accessibility) {}

AXElement AXAttributes::applicationElement(qint64 pid) const {
    return m_accessibility.applicationElement(pid);
}

AXElement AXAttributes::systemWideElement() const {
    return m_accessibility.systemWideElement();
}

void AXAttributes::setMessagingTimeout(const AXElement& element, double seconds) const {
    m_accessibility.setMessagingTimeout(element, seconds);
}

template <typename T>
std::optional<T> AXAttributes::read(const AXElement& of, const QString& attribute) const {
    return as<T>(m_accessibility.copyAttribute(of, attribute));
}

std::optional<AXElement> AXAttributes::focusedElement(const AXElement& application) const {
    const QString focused = QStringLiteral("AXFocusedUIElement");
    // The application's own answer wins. The system-wide element is asked only when that read
    // gives none or a null element.
    if (auto element = this->element(application, focused)) {
        return element;
    }
    return element(systemWideElement(), focused);
}

std::optional<AXElement> AXAttributes::element(const AXElement& of,
                                               const QString& attribute) const {
    auto value = read<AXElement>(of, attribute);
    // A read can succeed with a null element. Mapping it to none means any element this returns is
    // non-null, and loops that follow AXParent stop at the top of the tree.
    if (value && !*value) {
        return std::nullopt;
    }
    return value;
}

std::optional<QList<AXElement>> AXAttributes::elements(const AXElement& of,
                                                       const QString& attribute) const {
    return read<QList<AXElement>>(of, attribute);
}

std::optional<QString> AXAttributes::string(const AXElement& of, const QString& attribute) const {
    return read<QString>(of, attribute);
}

std::optional<QUrl> AXAttributes::urlOrString(const AXElement& of, const QString& attribute) const {
    // The value is read once and then tried as both types, so the application is asked a single
    // time.
    const auto value = m_accessibility.copyAttribute(of, attribute);
    if (auto url = as<QUrl>(value)) {
        return url;
    }
    if (auto text = as<QString>(value)) {
        // StrictMode rejects malformed text instead of repairing it, and empty text is turned away
        // before it can count as an address.
        QUrl url(*text, QUrl::StrictMode);
        if (!text->isEmpty() && url.isValid()) {
            return url;
        }
    }
    return std::nullopt;
}

std::optional<qint64> AXAttributes::integer(const AXElement& of, const QString& attribute) const {
    return read<qint64>(of, attribute);
}

std::optional<AXRange> AXAttributes::range(const AXElement& of, const QString& attribute) const {
    return read<AXRange>(of, attribute);
}

std::optional<QPointF> AXAttributes::point(const AXElement& of, const QString& attribute) const {
    return read<QPointF>(of, attribute);
}

std::optional<QSizeF> AXAttributes::size(const AXElement& of, const QString& attribute) const {
    return read<QSizeF>(of, attribute);
}

std::optional<QRectF> AXAttributes::rect(const AXElement& of, const QString& attribute) const {
    return read<QRectF>(of, attribute);
}

std::optional<AXOpaque> AXAttributes::opaque(const AXElement& of, const QString& attribute) const {
    return read<AXOpaque>(of, attribute);
}

std::optional<QRectF> AXAttributes::parameterizedRect(const AXElement& of, const QString& attribute,
                                                      const AXValue& parameter) const {
    // The parameterised answer is filtered by type just like a plain read: anything but a
    // rectangle gives none.
    return as<QRectF>(m_accessibility.copyParameterizedAttribute(of, attribute, parameter));
}

bool AXAttributes::isSettable(const AXElement& of, const QString& attribute) const {
    return m_accessibility.isAttributeSettable(of, attribute);
}

bool AXAttributes::set(const AXElement& of, const QString& attribute, const AXValue& value) const {
    return m_accessibility.setAttribute(of, attribute, value);
}
