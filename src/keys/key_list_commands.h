// The key list's context menus and commands: which menu a row gets, which items are greyed,
// and what each command runs. The numbers are the menu and command resource identifiers.
#pragma once

#include <string>
#include <vector>

// Menus
constexpr int kMenuPublicKey = 222;
constexpr int kMenuSecretKey = 228;
constexpr int kMenuNoRow = 241;
constexpr int kMenuGroup = 242;

// Commands
constexpr int kCmdKeyEnable = 32820;
constexpr int kCmdKeyDisable = 32821;
constexpr int kCmdKeyRemove = 32822;
constexpr int kCmdKeySign = 32823;
constexpr int kCmdKeyEditTrust = 32824;
constexpr int kCmdKeyRevoke = 32826;
constexpr int kCmdKeyFingerprint = 32827;
constexpr int kCmdKeySignatures = 32828;
constexpr int kCmdNewGroup = 32834;
constexpr int kCmdEditGroup = 32835;
constexpr int kCmdDeleteGroup = 32836;
constexpr int kCmdKeyEdit = 32837;
constexpr int kCmdNewKey = 32838;
constexpr int kCmdKeyExtract = 32840;

struct KeyMenuChoice {
    int menu = kMenuNoRow;
    std::vector<int> greyed;  // command ids
};

// The menu for a row of that image (a KeyKind value), or for the empty area when image is -1.
KeyMenuChoice ChooseKeyMenu(int image, bool groupsShown);

enum class KeyCommandAfter {
    Reload,      // re-read the ring (and groups), then show the parent
    ShowParent,  // show the parent again, keep the rows
    Nothing,
};

struct KeyListCommand {
    int command;
    int procedure;     // a ProcedureCode; 0 for the group commands
    bool needsRow;     // does nothing without a row under the menu
    bool hideParent;   // the window holding the list is hidden while the procedure runs
    KeyCommandAfter after;
};

// The entry of a context-menu command, or null for any other id.
const KeyListCommand* FindKeyListCommand(int command);

// The user ID argument of a key command: the row's key ID in double quotes ("\"\"" when empty).
std::string QuotedKeyId(const std::string& keyId);
