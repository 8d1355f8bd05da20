// "Public key ring..." and "Private key ring...": the user ID dialog as a window of its own,
// in which keys and groups are managed through the list's context menus.
#include "app/win32/main_dialog.h"
#include "keys/win32/user_id_dialog.h"
#include "resource.h"

#include <algorithm>

void CMainDialog::ShowKeyRingWindow(bool publicRing) {
    CUserIdDialog dialog(m_hWnd);
    dialog.doneMode = true;
    dialog.multiple = false;
    dialog.useKeyIds = true;
    dialog.offerConventional = false;
    dialog.namesOnly = ReadOnlyNames != 0;
    dialog.primaryOnly = PrimaryUserIdsOnly != 0;
    dialog.keyRingPath = publicRing ? Pubring : Secring;
    dialog.groups = publicRing;
    dialog.caption = publicRing ? "Public key ring" : "Private key ring";
    dialog.publicRing = publicRing;
    dialog.rememberedSize = &KeyRingSize;
    dialog.SetHelpId(IDH_KEY_RING_WINDOW);
    OpenKeyRingLists.push_back(&dialog.list);
    dialog.DoModal();
    OpenKeyRingLists.erase(std::remove(OpenKeyRingLists.begin(), OpenKeyRingLists.end(), &dialog.list),
                           OpenKeyRingLists.end());
}

void CMainDialog::ReloadKeyRingWindows() {
    for (CKeyListCtrl* list : OpenKeyRingLists)
        if (::IsWindow(list->Handle())) list->ReloadRows();
}
