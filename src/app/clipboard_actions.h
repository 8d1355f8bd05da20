// What Corvane offers for the clipboard's current class: the hot key's command, the action
// named in the taskbar icon's tip, and the clipboard items at the end of the taskbar menu.
#pragma once

#include <string>
#include <vector>

struct TrayMenuItem {
    unsigned command;
    const char* text;
    bool isDefault;        // shown bold
};

struct TrayClipboardItems {
    bool showWindowDefault = false;   // "Show window" becomes the bold item instead
    std::vector<TrayMenuItem> items;  // appended after a separator when not empty
};

TrayClipboardItems ClipboardMenuItems(int clipboardClass, unsigned defaultOnPlain);

// "Encrypt", "Decrypt" ... or empty for a class with no action.
std::string ClipboardActionText(int clipboardClass, unsigned defaultOnPlain);

// The toolbar command the hot key posts; 0 means the window is shown instead.
unsigned HotKeyCommand(int clipboardClass, unsigned defaultOnPlain);

// The tip the taskbar icon shows while the pointer moves over it.
std::string TaskbarTipText(bool windowVisible, const std::string& clipboardAction, bool clipboardHasText);
