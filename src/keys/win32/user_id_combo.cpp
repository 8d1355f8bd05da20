#include "keys/win32/user_id_combo.h"

#include <windows.h>

void CUserIdCombo::Clear() {
    Send(CB_RESETCONTENT);
    m_pairs.Clear();
}

void CUserIdCombo::Add(const KeyRingEntry& entry) {
    Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.userId.c_str()));
    m_pairs.Add(entry.userId, entry.keyId);
}

std::string CUserIdCombo::GetText() const { return m_pairs.TextFor(CWindow::GetText(), useKeyIds); }

void CUserIdCombo::TakeSelected() {
    LRESULT selected = Send(CB_GETCURSEL);
    if (selected == CB_ERR) return;
    m_pairs.RemoveUserId(CWindow::GetText());
    Send(CB_DELETESTRING, static_cast<WPARAM>(selected));
}

void CUserIdCombo::KeyIdToUserId(std::string& text) const { text = m_pairs.KeyIdToUserId(text); }
