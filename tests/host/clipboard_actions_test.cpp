// The hot key's command, the tip's action and the taskbar menu's clipboard items for every
// clipboard class, as one table.
#include <gtest/gtest.h>

#include <string>

#include "app/clipboard_actions.h"

namespace {

struct Case {
    int clipboardClass;
    unsigned defaultOnPlain;
    const char* action;
    unsigned hotKeyCommand;   // 0: the window is shown
    const char* items;        // "command text" per item, "*" before the bold one, "|" between
    bool showWindowBold;
};

std::string Describe(const TrayClipboardItems& menu) {
    std::string out;
    for (const TrayMenuItem& item : menu.items) {
        if (!out.empty()) out += "|";
        out += (item.isDefault ? "*" : "") + std::to_string(item.command) + " " + item.text;
    }
    return out;
}

const Case kCases[] = {
    {301, 0, "No text on clipboard", 0, "", true},
    {302, 0, "Encrypt", 32785, "*32785 &Encrypt...|32786 Encrypt &and sign...|32788 C&lear sign...", false},
    {302, 1, "Encrypt and sign", 32786, "32785 &Encrypt...|*32786 Encrypt &and sign...|32788 C&lear sign...", false},
    {302, 2, "Clear sign", 32788, "32785 &Encrypt...|32786 Encrypt &and sign...|*32788 C&lear sign...", false},
    // A value the options never store: the hot key and the tip encrypt, but no item is bold.
    {302, 7, "Encrypt", 32785, "32785 &Encrypt...|32786 Encrypt &and sign...|32788 C&lear sign...", false},
    {303, 2, "Decrypt", 32787, "*32787 &Decrypt...", false},
    {304, 1, "Check signature", 32788, "*32788 &Check signature...", false},
    {0, 0, "", 0, "", false},
    {305, 0, "", 0, "", false},
    {-1, 1, "", 0, "", false},
};

TEST(ClipboardActions, EveryClassHasItsActionHotKeyCommandAndMenuItems) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "class " << c.clipboardClass << ", DefaultOnPlain " << c.defaultOnPlain);
        EXPECT_EQ(ClipboardActionText(c.clipboardClass, c.defaultOnPlain), c.action);
        EXPECT_EQ(HotKeyCommand(c.clipboardClass, c.defaultOnPlain), c.hotKeyCommand);
        TrayClipboardItems menu = ClipboardMenuItems(c.clipboardClass, c.defaultOnPlain);
        EXPECT_EQ(Describe(menu), c.items);
        EXPECT_EQ(menu.showWindowDefault, c.showWindowBold);
    }
}

TEST(ClipboardActions, TipSaysHideWhileVisibleElseTheActionElseWhetherTextIsThere) {
    EXPECT_EQ(TaskbarTipText(true, "Decrypt", true), "Hide Corvane");
    EXPECT_EQ(TaskbarTipText(false, "Decrypt", true), "Decrypt");
    EXPECT_EQ(TaskbarTipText(false, "", true), "Text on clipboard");
    EXPECT_EQ(TaskbarTipText(false, "", false), "No text on clipboard");
}

}  // namespace
