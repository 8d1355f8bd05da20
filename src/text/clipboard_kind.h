// What the clipboard currently holds, as far as the procedures care. The numbers are fixed:
// they double as the ids the main window keys its hot-key action and menu choice on.
#pragma once

enum ClipboardKind : int {
    ClipUnknown = 0,     // not classified yet, or the last read failed
    ClipNoText = 301,    // the clipboard offers no text format
    ClipPlain = 302,     // text without a recognised message block
    ClipEncrypted = 303, // text holding an encrypted message block
    ClipSigned = 304,    // text holding a clear-signed message
};
