/*
 * Turns a row's icon into a context menu with its greyed items, and a chosen command id into the
 * table entry that says what to run and how the parent window behaves. Both lookups are free of
 * side effects.
 */
#include "keys/key_list_commands.h"

#include "keys/key_ring_entry.h"
#include "procedures/procedure_code.h"

KeyMenuChoice ChooseKeyMenu(int image, bool groupsShown) {
    KeyMenuChoice choice;
    switch (image) {
    case int(KeyKind::Public):
    case int(KeyKind::ModernPublic):
    case int(KeyKind::Expired):
        choice.menu = kMenuPublicKey;
        choice.greyed = {kCmdKeyEnable};
        break;
    case int(KeyKind::Disabled):
        choice.menu = kMenuPublicKey;
        choice.greyed = {kCmdKeyDisable};
        break;
    case int(KeyKind::Revoked):
        choice.menu = kMenuPublicKey;
        choice.greyed = {kCmdKeyEnable, kCmdKeyDisable, kCmdKeySign, kCmdKeyEditTrust};
        break;
    case int(KeyKind::Secret):
    case int(KeyKind::ModernSecret):
        choice.menu = kMenuSecretKey;
        // Returns ahead of the groups check below, so nothing is greyed here whatever groupsShown
        // says.
        return choice;
    case int(KeyKind::Group):
        choice.menu = kMenuGroup;
        return choice;
    // Image -1 lands here, as does any value outside KeyKind.
    default:
        choice.menu = kMenuNoRow;
        break;
    }
    // Only the public key and no-row menus get this far: a revoked key with groups hidden ends up
    // with five greyed items.
    if (!groupsShown) choice.greyed.push_back(kCmdNewGroup);
    return choice;
}

const KeyListCommand* FindKeyListCommand(int command) {
    using A = KeyCommandAfter;
    // Static, so the pointers handed out stay valid after the call. Enable and disable share one
    // procedure; only the command id tells them apart.
    static const KeyListCommand table[] = {
        {kCmdKeyEnable, PROC_KEY_DISABLE, true, true, A::Reload},
        {kCmdKeyDisable, PROC_KEY_DISABLE, true, true, A::Reload},
        {kCmdKeyRemove, PROC_KEY_REMOVE, true, true, A::Reload},
        {kCmdKeySign, PROC_KEY_SIGN, true, true, A::Reload},
        {kCmdKeyEditTrust, PROC_KEY_EDIT_TRUST, true, true, A::Reload},
        {kCmdKeyRevoke, PROC_KEY_REVOKE, true, true, A::Reload},
        {kCmdKeyEdit, PROC_KEY_EDIT, true, true, A::Reload},
        {kCmdKeyFingerprint, PROC_KEY_FINGERPRINT, true, true, A::ShowParent},
        {kCmdKeySignatures, PROC_KEY_SIGNATURES, true, true, A::ShowParent},
        {kCmdKeyExtract, PROC_KEY_EXTRACT, true, false, A::Nothing},
        {kCmdNewKey, PROC_KEY_GENERATE, false, true, A::Reload},
        {kCmdNewGroup, 0, false, false, A::Nothing},
        {kCmdEditGroup, 0, true, false, A::Nothing},
        {kCmdDeleteGroup, 0, true, false, A::Nothing},
    };
    for (const KeyListCommand& c : table)
        if (c.command == command) return &c;
    return nullptr;
}

// The quotes are added even around an empty ID, so the argument is never an empty string.
std::string QuotedKeyId(const std::string& keyId) { return "\"" + keyId + "\""; }
