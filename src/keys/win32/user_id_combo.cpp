#include "keys/win32/user_id_combo.h"

#include <windows.h>

void CUserIdCombo::Clear() {
    Send(CB_RESETCONTENT);
    m_pairs.Clear();
    m_index.Clear();
    m_filled = false;
    m_partial = false;
    m_indexed = false;
}

// The list is filled once the ring is read (FollowText), not entry by entry: a long ring lists
// only part of its entries, and a short one is listed in one go.
void CUserIdCombo::Add(const KeyRingEntry& entry) {
    m_pairs.Add(entry.userId, entry.keyId, entry.kind == KeyKind::Expired);
    m_filled = false;
    m_indexed = false;
}

std::string CUserIdCombo::GetText() const { return m_pairs.TextFor(CWindow::GetText(), useKeyIds); }

void CUserIdCombo::TakeSelected() {
    LRESULT selected = Send(CB_GETCURSEL);
    if (selected == CB_ERR) return;
    size_t pair = m_pairs.FindUserId(CWindow::GetText());
    if (pair < m_pairs.Count()) {
        m_pairs.RemoveAt(pair);
        if (m_indexed) m_index.Removed(pair);
    }
    Send(CB_DELETESTRING, static_cast<WPARAM>(selected));
}

void CUserIdCombo::KeyIdToUserId(std::string& text) const { text = m_pairs.KeyIdToUserId(text); }

void CUserIdCombo::EmptyList() {
    // Item by item from the end: a reset would empty the edit field as well.
    for (LRESULT n = Send(CB_GETCOUNT); n > 0; --n) Send(CB_DELETESTRING, static_cast<WPARAM>(n - 1));
}

void CUserIdCombo::FollowText() {
    if (!m_filled) {
        m_filled = true;
        m_partial = m_pairs.Count() > kFullListMax;
        if (!m_partial) {
            Send(CB_RESETCONTENT);
            Send(CB_INITSTORAGE, m_pairs.Count(), 0);
            for (size_t i = 0; i < m_pairs.Count(); ++i)
                Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_pairs.UserIdAt(i).c_str()));
            return;
        }
    }
    if (!m_partial) return;
    if (!m_indexed) {
        m_index.Build(m_pairs);
        m_indexed = true;
        m_shownFor = std::string(1, '\0');  // no text yet: fill below whatever is typed
    }
    std::string text = CWindow::GetText();
    if (text == m_shownFor) return;
    m_shownFor = text;
    DWORD caret = static_cast<DWORD>(Send(CB_GETEDITSEL));
    EmptyList();
    for (size_t i : m_index.Starting(m_pairs, text, kShownMax))
        Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_pairs.UserIdAt(i).c_str()));
    Send(CB_SETEDITSEL, 0, static_cast<LPARAM>(caret));
}

bool CUserIdCombo::OnReflectedCommand(WORD code, LRESULT& result) {
    if (code == CBN_EDITCHANGE || code == CBN_DROPDOWN) FollowText();
    result = 0;
    return false;  // the owner sees the notification too
}
