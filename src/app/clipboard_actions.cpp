/*
 * Maps the clipboard's class to menu items, an action name and a hot key command. The three
 * switches must agree, so that the bold item, the tip and the hot key mean the same action. For
 * plain text, defaultOnPlain chooses: 0 encrypts, 1 encrypts and signs, 2 clear signs.
 */
#include "app/clipboard_actions.h"

#include "resource.h"
#include "text/clipboard_kind.h"

TrayClipboardItems ClipboardMenuItems(int clipboardClass, unsigned defaultOnPlain) {
    TrayClipboardItems result;
    switch (clipboardClass) {
    case ClipNoText:
        result.showWindowDefault = true;
        break;
    case ClipPlain:
        result.items = {{ID_ENCRYPT, "&Encrypt...", defaultOnPlain == 0},
                        {ID_ENCRYPT_SIGN, "Encrypt &and sign...", defaultOnPlain == 1},
                        {ID_SIGN_OR_CHECK, "C&lear sign...", defaultOnPlain == 2}};
        break;
    case ClipEncrypted:
        result.items = {{ID_DECRYPT, "&Decrypt...", true}};
        break;
    case ClipSigned:
        // The same command as "Clear sign" above; the clipboard's class decides which caption it
        // carries.
        result.items = {{ID_SIGN_OR_CHECK, "&Check signature...", true}};
        break;
    default:
        break;
    }
    return result;
}

std::string ClipboardActionText(int clipboardClass, unsigned defaultOnPlain) {
    switch (clipboardClass) {
    case ClipNoText: return "No text on clipboard";
    case ClipPlain: return defaultOnPlain == 1 ? "Encrypt and sign" : defaultOnPlain == 2 ? "Clear sign" : "Encrypt";
    case ClipEncrypted: return "Decrypt";
    case ClipSigned: return "Check signature";
    default: return std::string();
    }
}

unsigned HotKeyCommand(int clipboardClass, unsigned defaultOnPlain) {
    switch (clipboardClass) {
    // Values other than 1 and 2 fall back to encrypting, as in ClipboardActionText.
    case ClipPlain: return defaultOnPlain == 1 ? ID_ENCRYPT_SIGN : defaultOnPlain == 2 ? ID_SIGN_OR_CHECK : ID_ENCRYPT;
    case ClipEncrypted: return ID_DECRYPT;
    case ClipSigned: return ID_SIGN_OR_CHECK;
    default: return 0;
    }
}

// A visible window takes precedence, then a named action; the plain text notice remains for
// classes without one.
std::string TaskbarTipText(bool windowVisible, const std::string& clipboardAction, bool clipboardHasText) {
    if (windowVisible) return "Hide Corvane";
    if (!clipboardAction.empty()) return clipboardAction;
    return clipboardHasText ? "Text on clipboard" : "No text on clipboard";
}
