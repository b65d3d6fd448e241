.pragma library

// System symbol names used by the views, mapped to Material Icons code points chosen for the
// same meaning. The one table of symbols; Symbol draws from it.
var glyphs = {
    "accessibility": 0xe84e,               // accessibility
    "app.dashed": 0xe3c2,                  // crop_free
    "character.book.closed.fill": 0xea19,  // menu_book
    "checkmark.circle.fill": 0xe86c,       // check_circle
    "checkmark.seal.fill": 0xef76,         // verified
    "chevron.right": 0xe5cc,               // chevron_right
    "chevron.up.chevron.down": 0xe5d7,     // unfold_more
    "circle": 0xe836,                      // radio_button_unchecked
    "ellipsis": 0xe5d3,                    // more_horiz
    "exclamationmark.circle.fill": 0xe000, // error
    "exclamationmark.triangle.fill": 0xe002, // warning
    "globe": 0xe894,                       // language
    "hand.raised.fill": 0xe925,            // pan_tool
    "house.fill": 0xe88a,                  // home
    "keyboard": 0xe312,                    // keyboard
    "largecircle.fill.circle": 0xe837,     // radio_button_checked
    "menubar.rectangle": 0xe069,           // web_asset
    "mic": 0xe029,                         // mic
    "mic.fill": 0xe029,                    // mic
    "mic.slash": 0xe02b,                   // mic_off
    "option": 0xeae8,                      // keyboard_option_key
    "person.crop.circle.fill": 0xe853,     // account_circle
    "plus": 0xe145,                        // add
    "plus.circle.fill": 0xe147,            // add_circle
    "power": 0xe8ac,                       // power_settings_new
    "shift.fill": 0xe318,                  // keyboard_capslock
    "sparkles": 0xe65f,                    // auto_awesome
    "speaker.wave.2.fill": 0xe050,         // volume_up
    "text.cursor": 0xe262,                 // text_fields
    "timer": 0xe425,                       // timer
    "tray.full": 0xe156,                   // inbox
    "wand.and.stars": 0xe663,              // auto_fix_high
    "waveform": 0xe1b8,                    // graphic_eq
    "wifi.exclamationmark": 0xf066,        // signal_wifi_statusbar_connected_no_internet_4
    "xmark": 0xe5cd                        // close
};

// The glyph of a symbol name as text; empty for a name not in the table.
function glyph(name) {
    var code = glyphs[name];
    return code === undefined ? "" : String.fromCodePoint(code);
}
