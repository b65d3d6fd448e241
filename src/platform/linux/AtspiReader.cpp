/*
 * Turns AX attribute names into libatspi calls on the AT-SPI thread. attribute() dispatches by
 * element kind. The system-wide element answers only the focus of the active application. An
 * application element finds its object lazily through object() and answers a few application
 * attributes. A node is routed to the role, frame, tree, URL or text readers. Each element
 * returned is built by wrap(), which carries over the source's pid, shared AtspiAppState and
 * release queue, and takes over the libatspi reference. A libatspi error or a missing interface
 * becomes none.
 */
#include <atspi/atspi.h>

#include "AtspiReader.h"

#include <QUrl>
#include <algorithm>
#include <limits>

#include "AtspiElement.h"
#include "AtspiError.h"
#include "AtspiRef.h"
#include "AtspiRoles.h"
#include "AtspiTree.h"

namespace {

// A string libatspi returns, as text; the copy it made is freed.
std::optional<QString> takeString(gchar* text, const AtspiError& error) {
    // The libatspi copy is freed on every path, including when an error came with a non-null
    // string.
    if (error.failed() || !text) {
        g_free(text);
        return std::nullopt;
    }
    QString value = QString::fromUtf8(text);
    g_free(text);
    return value;
}

std::optional<QRectF> takeRect(AtspiRect* rect, const AtspiError& error) {
    // Freed on every path, like takeString; a failed call yields none even when a rectangle came
    // back.
    if (error.failed() || !rect) {
        g_free(rect);
        return std::nullopt;
    }
    const QRectF value(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return value;
}

// Clamps to [0, INT_MAX]: -3 gives 0, and 2^40 gives 2147483647.
int offset(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

AtspiReader::AtspiReader(qint64 ownPid, bool windowRelative)
    : m_ownPid(ownPid), m_windowRelative(windowRelative) {}

template <typename Extents>
std::optional<QRectF> AtspiReader::screenExtents(Extents extents) const {
    AtspiError error;
    const auto screen = takeRect(extents(ATSPI_COORD_TYPE_SCREEN, error.out()), error);
    if (!screen || !m_windowRelative) {
        return screen;
    }
    AtspiError windowError;
    const auto window = takeRect(extents(ATSPI_COORD_TYPE_WINDOW, windowError.out()), windowError);
    if (window && *window == *screen) {
        return std::nullopt;
    }
    return screen;
}

AtspiAccessible* AtspiReader::object(const AtspiElement& element) const {
    // The lookup happens once. This process's own pid resolves to null without a lookup, and a
    // lookup that finds nothing still marks the element resolved, so it is never retried.
    if (element.kind() == AtspiElement::Kind::Application && !element.isResolved()) {
        element.resolve(element.pid() == m_ownPid ? nullptr
                                                  : AtspiTree::applicationWithPid(element.pid()));
    }
    return element.accessible();
}

AXElement AtspiReader::wrap(const AtspiElement& from, AtspiAccessible* accessible) const {
    // A null object gives a null element, which callers test. Otherwise the new node owns the
    // reference the caller got from libatspi.
    if (!accessible) {
        return nullptr;
    }
    return std::make_shared<AtspiElement>(AtspiElement::Kind::Node, from.pid(), accessible,
                                          from.app(), from.releases());
}

std::optional<AXValue> AtspiReader::attribute(const AtspiElement& element,
                                              const QString& name) const {
    if (element.kind() == AtspiElement::Kind::SystemWide) {
        if (name != QLatin1String("AXFocusedUIElement")) {
            return std::nullopt;
        }
        // Goes through the active application other than this process, then asks for its focused
        // element.
        AtspiRef<AtspiAccessible> application(AtspiTree::activeApplication(m_ownPid));
        if (!application) {
            return std::nullopt;
        }
        if (AXElement focused = wrap(element, AtspiTree::focusedElement(application.get()))) {
            return focused;
        }
        return std::nullopt;
    }
    AtspiAccessible* accessible = object(element);
    if (!accessible) {
        return std::nullopt;
    }
    // Application elements have their own small set of answers, handled before the node
    // attributes.
    if (element.kind() == AtspiElement::Kind::Application) {
        return applicationAttribute(element, accessible, name);
    }
    if (name == QLatin1String("AXRole")) {
        AtspiError error;
        const AtspiRole role = atspi_accessible_get_role(accessible, error.out());
        if (error.failed() || role == ATSPI_ROLE_INVALID) {
            return std::nullopt;
        }
        // Entry, text and password-text roles tell AtspiRoles::name whether they are multi-line;
        // every other role passes false.
        const bool textual =
            role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_PASSWORD_TEXT;
        return AtspiRoles::name(role,
                                textual && AtspiTree::hasState(accessible, ATSPI_STATE_MULTI_LINE));
    }
    if (name == QLatin1String("AXPosition") || name == QLatin1String("AXSize")) {
        return frameAttribute(accessible, name);
    }
    if (name == QLatin1String("AXParent") || name == QLatin1String("AXChildren")) {
        return treeAttribute(element, accessible, name);
    }
    if (name == QLatin1String("AXURL")) {
        return documentUrl(accessible);
    }
    // Any other name falls to the text reader, which answers none for names it does not know.
    return textAttribute(accessible, name);
}

std::optional<AXValue> AtspiReader::applicationAttribute(const AtspiElement& element,
                                                         AtspiAccessible* application,
                                                         const QString& name) const {
    // AXRole is fixed. The focus and window names search the tree, and AXChildren lists the
    // application's children. Any other name leaves found null, so wrap yields none.
    AtspiAccessible* found = nullptr;
    if (name == QLatin1String("AXRole")) {
        return QStringLiteral("AXApplication");
    } else if (name == QLatin1String("AXFocusedUIElement")) {
        found = AtspiTree::focusedElement(application);
    } else if (name == QLatin1String("AXFocusedWindow")) {
        found = AtspiTree::activeWindow(application);
    } else if (name == QLatin1String("AXMainWindow")) {
        found = AtspiTree::mainWindow(application);
    } else if (name == QLatin1String("AXChildren")) {
        return treeAttribute(element, application, name);
    }
    if (AXElement wrapped = wrap(element, found)) {
        return wrapped;
    }
    return std::nullopt;
}

std::optional<AXValue> AtspiReader::textAttribute(AtspiAccessible* accessible,
                                                  const QString& name) const {
    const bool known =
        name == QLatin1String("AXValue") || name == QLatin1String("AXNumberOfCharacters") ||
        name == QLatin1String("AXSelectedText") || name == QLatin1String("AXSelectedTextRange");
    if (!known) {
        return std::nullopt;
    }
    AtspiRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        return std::nullopt;
    }
    AtspiError error;
    if (name == QLatin1String("AXValue")) {
        // The end offset -1 asks for the text through to its end.
        gchar* value = atspi_text_get_text(text.get(), 0, -1, error.out());
        return takeString(value, error);
    }
    if (name == QLatin1String("AXNumberOfCharacters")) {
        const gint count = atspi_text_get_character_count(text.get(), error.out());
        if (error.failed() || count < 0) {
            return std::nullopt;
        }
        return static_cast<qint64>(count);
    }
    const gint selections = atspi_text_get_n_selections(text.get(), error.out());
    if (error.failed()) {
        return std::nullopt;
    }
    // With no selection, the selected text is empty and the selected range is the caret with
    // length 0: a caret at 7 gives {7, 0}.
    if (selections <= 0) {
        if (name == QLatin1String("AXSelectedText")) {
            return QString();
        }
        const gint caret = atspi_text_get_caret_offset(text.get(), error.out());
        if (error.failed() || caret < 0) {
            return std::nullopt;
        }
        return AXRange{caret, 0};
    }
    // Only the first selection is read. Its ends are ordered, so a backward selection 12..5 gives
    // {5, 7}.
    AtspiRange* range = atspi_text_get_selection(text.get(), 0, error.out());
    if (error.failed() || !range) {
        g_free(range);
        return std::nullopt;
    }
    const gint start = std::min(range->start_offset, range->end_offset);
    const gint end = std::max(range->start_offset, range->end_offset);
    g_free(range);
    if (name == QLatin1String("AXSelectedTextRange")) {
        return AXRange{start, end - start};
    }
    // The text between the ordered ends gives AXSelectedText.
    gchar* selected = atspi_text_get_text(text.get(), start, end, error.out());
    return takeString(selected, error);
}

std::optional<AXValue> AtspiReader::frameAttribute(AtspiAccessible* accessible,
                                                   const QString& name) const {
    AtspiRef<AtspiComponent> component(atspi_accessible_get_component_iface(accessible));
    if (!component) {
        return std::nullopt;
    }
    // Position is the top-left of these extents and size is their width and height; none when
    // screenExtents gives none.
    const auto extents = screenExtents([&](AtspiCoordType type, GError** error) {
        return atspi_component_get_extents(component.get(), type, error);
    });
    if (!extents) {
        return std::nullopt;
    }
    if (name == QLatin1String("AXPosition")) {
        return extents->topLeft();
    }
    return extents->size();
}

std::optional<AXValue> AtspiReader::treeAttribute(const AtspiElement& element,
                                                  AtspiAccessible* accessible,
                                                  const QString& name) const {
    AtspiError error;
    if (name == QLatin1String("AXParent")) {
        // The parent reference is either released below or handed to wrap, which takes it over.
        AtspiAccessible* parent = atspi_accessible_get_parent(accessible, error.out());
        if (error.failed() || !parent) {
            return std::nullopt;
        }
        // Above an application is the desktop, which the program has no use for.
        if (atspi_accessible_get_role(parent, nullptr) == ATSPI_ROLE_DESKTOP_FRAME) {
            g_object_unref(parent);
            return std::nullopt;
        }
        return wrap(element, parent);
    }
    const gint count = atspi_accessible_get_child_count(accessible, error.out());
    if (error.failed() || count < 0) {
        return std::nullopt;
    }
    QList<AXElement> children;
    // At most AtspiTree::maxChildren children are read, and null children are skipped, so the list
    // can be shorter than count.
    for (gint i = 0; i < std::min(count, AtspiTree::maxChildren); ++i) {
        if (AXElement child =
                wrap(element, atspi_accessible_get_child_at_index(accessible, i, nullptr))) {
            children.append(std::move(child));
        }
    }
    return children;
}

std::optional<AXValue> AtspiReader::documentUrl(AtspiAccessible* accessible) const {
    AtspiRef<AtspiDocument> document(atspi_accessible_get_document_iface(accessible));
    if (!document) {
        return std::nullopt;
    }
    // Gecko names the address "DocURL"; Chromium leaves that empty and gives "URI".
    for (const char* key : {"DocURL", "URI"}) {
        AtspiError error;
        const auto value = takeString(atspi_document_get_document_attribute_value(
                                          document.get(), const_cast<gchar*>(key), error.out()),
                                      error);
        if (value && !value->isEmpty()) {
            const QUrl url(*value, QUrl::StrictMode);
            if (url.isValid()) {
                return url;
            }
        }
    }
    return std::nullopt;
}

std::optional<AXValue> AtspiReader::parameterized(const AtspiElement& element, const QString& name,
                                                  const AXValue& parameter) const {
    const auto* range = std::get_if<AXRange>(&parameter);
    // Only AXBoundsForRange with a non-negative AXRange on a node element is answered.
    if (name != QLatin1String("AXBoundsForRange") || !range || range->location < 0 ||
        range->length < 0 || element.kind() != AtspiElement::Kind::Node) {
        return std::nullopt;
    }
    AtspiAccessible* accessible = object(element);
    if (!accessible) {
        return std::nullopt;
    }
    return bounds(accessible, *range);
}

std::optional<AXValue> AtspiReader::bounds(AtspiAccessible* accessible,
                                           const AXRange& range) const {
    AtspiRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        return std::nullopt;
    }
    const int start = offset(range.location);
    // A range of length 0 or 1 is measured as the one character at its start. For length 0,
    // extents (40,10,8,16) become (40,10,0,16).
    if (range.length <= 1) {
        auto character = screenExtents([&](AtspiCoordType type, GError** error) {
            return atspi_text_get_character_extents(text.get(), start, type, error);
        });
        // An empty range is the caret in front of its character: no width.
        if (character && range.length == 0) {
            character->setWidth(0);
        }
        return character ? std::optional<AXValue>(*character) : std::nullopt;
    }
    // The sum is taken in 64 bits before clamping: {3, 5} gives end 8.
    int end = offset(range.location + range.length);
    // WORKAROUND: Qt's bridge (6.4) counts the end offset in, so a range comes back one
    // character wider, and asks for a character past the text at its end.
    gchar* toolkit = atspi_accessible_get_toolkit_name(accessible, nullptr);
    // Only the toolkit named exactly "Qt" has its end pulled in by one, so {3, 5} then asks for
    // offsets 3..7.
    if (toolkit && qstrcmp(toolkit, "Qt") == 0) {
        --end;
    }
    g_free(toolkit);
    const auto extents = screenExtents([&](AtspiCoordType type, GError** error) {
        return atspi_text_get_range_extents(text.get(), start, end, type, error);
    });
    return extents ? std::optional<AXValue>(*extents) : std::nullopt;
}

bool AtspiReader::isSettable(const AtspiElement& element, const QString& name) const {
    // Only AXValue of a node counts as settable, and only when the node has the editable state and
    // an editable-text interface.
    if (name != QLatin1String("AXValue") || element.kind() != AtspiElement::Kind::Node) {
        return false;
    }
    AtspiAccessible* accessible = object(element);
    if (!accessible || !AtspiTree::hasState(accessible, ATSPI_STATE_EDITABLE)) {
        return false;
    }
    AtspiRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
    return static_cast<bool>(editable);
}
