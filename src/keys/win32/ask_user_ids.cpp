// Asking the user for user IDs: the key list dialog, or the simple drop-down when the settings
// ask for it.
#include "app/win32/main_dialog.h"
#include "keys/win32/simple_user_id_dialog.h"
#include "keys/win32/user_id_dialog.h"

// conventional: null, or a flag that offers the "Use conventional encryption" check box when
// it is set and receives the check box state on "OK".
bool CMainDialog::AskUserIds(std::string& result, bool publicRing, bool multiple, const std::string& caption,
                             int* conventional, bool groups) {
    result.clear();
    const std::string& ring = publicRing ? Pubring : Secring;
    if (!SimpleUserIdDialog) {
        CUserIdDialog dialog(m_hWnd);
        dialog.keyRingPath = ring;
        dialog.groups = publicRing && groups;
        dialog.offerConventional = conventional && *conventional != 0;
        dialog.recipients = conventional != nullptr;  // only recipients may be replaced by a pass phrase
        dialog.multiple = multiple;
        dialog.namesOnly = ReadOnlyNames != 0;
        dialog.useKeyIds = UseKeyIds != 0;
        dialog.primaryOnly = PrimaryUserIdsOnly != 0;
        dialog.caption = caption;
        dialog.publicRing = publicRing;
        dialog.rememberedSize = &UserIdSize;
        if (dialog.DoModal() != IDOK) return false;
        result = dialog.result;
        if (conventional) *conventional = dialog.conventional ? 1 : 0;
        return true;
    }
    // The drop-down offers neither groups nor conventional encryption.
    if (conventional) *conventional = 0;
    CSimpleUserIdDialog dialog(m_hWnd);
    dialog.keyRingPath = ring;
    dialog.caption = caption;
    dialog.namesOnly = ReadOnlyNames != 0;
    dialog.useKeyIds = UseKeyIds != 0;
    dialog.primaryOnly = PrimaryUserIdsOnly != 0;
    dialog.multiple = multiple;
    dialog.recipients = conventional != nullptr;
    if (dialog.DoModal() != IDOK) return false;
    result = dialog.result;
    return true;
}
