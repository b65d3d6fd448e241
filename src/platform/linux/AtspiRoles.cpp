/*
 * Maps an AT-SPI role number to the program's AX-style role name. Text-like roles go through a
 * switch because their name depends on multiLine. All other roles go through a fixed lookup table,
 * with "AXUnknown" as the fallback.
 */
#include <atspi/atspi.h>

#include "AtspiRoles.h"

#include <QHash>

QString AtspiRoles::name(int atspiRole, bool multiLine) {
    // Entry, text and password roles split on multiLine; a terminal is always a text area whatever
    // multiLine says, so it sits apart from them.
    switch (atspiRole) {
        case ATSPI_ROLE_ENTRY:
        case ATSPI_ROLE_TEXT:
        case ATSPI_ROLE_PASSWORD_TEXT:
            // For example ATSPI_ROLE_ENTRY with multiLine true gives "AXTextArea", with false
            // "AXTextField".
            return multiLine ? QStringLiteral("AXTextArea") : QStringLiteral("AXTextField");
        case ATSPI_ROLE_TERMINAL:
            return QStringLiteral("AXTextArea");
        case ATSPI_ROLE_COMBO_BOX:
            return QStringLiteral("AXComboBox");
        case ATSPI_ROLE_DOCUMENT_WEB:
            return QStringLiteral("AXWebArea");
        default:
            break;
    }
    // Built once on first use as a function-local static; several roles share a name, such as
    // frame, window and dialog all giving "AXWindow".
    static const QHash<int, QString> others = {
        {ATSPI_ROLE_APPLICATION, QStringLiteral("AXApplication")},
        {ATSPI_ROLE_FRAME, QStringLiteral("AXWindow")},
        {ATSPI_ROLE_WINDOW, QStringLiteral("AXWindow")},
        {ATSPI_ROLE_DIALOG, QStringLiteral("AXWindow")},
        {ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("AXButton")},
        {ATSPI_ROLE_TOGGLE_BUTTON, QStringLiteral("AXCheckBox")},
        {ATSPI_ROLE_CHECK_BOX, QStringLiteral("AXCheckBox")},
        {ATSPI_ROLE_RADIO_BUTTON, QStringLiteral("AXRadioButton")},
        {ATSPI_ROLE_LABEL, QStringLiteral("AXStaticText")},
        {ATSPI_ROLE_STATIC, QStringLiteral("AXStaticText")},
        {ATSPI_ROLE_LINK, QStringLiteral("AXLink")},
        {ATSPI_ROLE_IMAGE, QStringLiteral("AXImage")},
        {ATSPI_ROLE_LIST, QStringLiteral("AXList")},
        {ATSPI_ROLE_LIST_BOX, QStringLiteral("AXList")},
        {ATSPI_ROLE_MENU, QStringLiteral("AXMenu")},
        {ATSPI_ROLE_MENU_BAR, QStringLiteral("AXMenuBar")},
        {ATSPI_ROLE_MENU_ITEM, QStringLiteral("AXMenuItem")},
        {ATSPI_ROLE_SCROLL_BAR, QStringLiteral("AXScrollBar")},
        {ATSPI_ROLE_SCROLL_PANE, QStringLiteral("AXScrollArea")},
        {ATSPI_ROLE_SLIDER, QStringLiteral("AXSlider")},
        {ATSPI_ROLE_TABLE, QStringLiteral("AXTable")},
        {ATSPI_ROLE_TOOL_BAR, QStringLiteral("AXToolbar")},
        {ATSPI_ROLE_PANEL, QStringLiteral("AXGroup")},
        {ATSPI_ROLE_FILLER, QStringLiteral("AXGroup")},
        {ATSPI_ROLE_SECTION, QStringLiteral("AXGroup")},
    };
    // A role found neither in the switch nor in the table, including negative or out-of-range
    // numbers, yields "AXUnknown".
    return others.value(atspiRole, QStringLiteral("AXUnknown"));
}
