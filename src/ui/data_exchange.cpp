/*
 * Copies values between controls and fields, one call per control, in the direction that save
 * fixes for the whole exchange. The first failure goes through Fail, which sets m_failed, and
 * later calls then return at once. Fields handled before the failure have already been written and
 * later ones keep their old values, so the order of calls also decides which mistake is reported.
 */
#include "ui/data_exchange.h"

#include "common/number_text.h"
#include "ui/window.h"

const char* CDataExchange::messageCaption = "Corvane";

void CDataExchange::Check(int id, int& flag) {
    if (m_failed) return;
    if (save)
        flag = ::IsDlgButtonChecked(m_dialog, id) == BST_CHECKED ? 1 : 0;
    else
        ::CheckDlgButton(m_dialog, id, flag ? BST_CHECKED : BST_UNCHECKED);
}

void CDataExchange::Text(int id, std::string& text) {
    if (m_failed) return;
    if (save)
        text = CWindow::WindowText(::GetDlgItem(m_dialog, id));
    else
        ::SetDlgItemTextA(m_dialog, id, text.c_str());
}

void CDataExchange::Number(int id, uint32_t& value, long long low, long long high) {
    if (m_failed) return;
    if (!save) {
        ::SetDlgItemTextA(m_dialog, id, std::to_string(value).c_str());
        return;
    }
    // Parsed in a wider type so that the range is checked before narrowing: 4294967296 cast first
    // would become 0 and could pass. The bounds must themselves fit in a uint32_t. On failure the
    // field keeps its value.
    long long typed = 0;
    if (!ParseWholeNumber(CWindow::WindowText(::GetDlgItem(m_dialog, id)), typed)) {
        Fail(id, kNotANumberMessage);
    } else if (typed < low || typed > high) {
        Fail(id, NumberRangeMessage(low, high));
    } else {
        value = static_cast<uint32_t>(typed);
    }
}

void CDataExchange::ComboIndex(int id, uint32_t& index) {
    if (m_failed) return;
    if (save) {
        LRESULT selected = ::SendDlgItemMessageA(m_dialog, id, CB_GETCURSEL, 0, 0);
        // CB_ERR is -1 and would turn into the index 4294967295 if it were stored.
        if (selected != CB_ERR) index = static_cast<uint32_t>(selected);
    } else {
        ::SendDlgItemMessageA(m_dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

void CDataExchange::ComboString(int id, std::string& text) {
    if (m_failed) return;
    HWND combo = ::GetDlgItem(m_dialog, id);
    if (save) {
        LRESULT selected = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (selected == CB_ERR) return;
        LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
        if (length == CB_ERR) return;
        // CB_GETLBTEXT also writes a NUL, so a three-character entry needs four bytes; the resize
        // below drops the extra one.
        std::string item(static_cast<size_t>(length) + 1, '\0');
        LRESULT got = ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item[0]));
        item.resize(got == CB_ERR ? 0 : static_cast<size_t>(got));
        text = item;
        return;
    }
    // Starting at -1 searches the list from its first entry, and the whole text must match, though
    // not its case. An empty text that isn't in the list is not added and clears the selection.
    LRESULT found = ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (found == CB_ERR && !text.empty())
        found = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageA(combo, CB_SETCURSEL, found == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(found), 0);
}

void CDataExchange::Fail(int id, const std::string& message) {
    if (m_failed) return;
    // Set before the message box, which runs a message loop of its own, so a nested call on this
    // object returns instead of reporting again.
    m_failed = true;
    if (!message.empty()) {
        // When the dialog is a child page, its top-level window becomes the owner, so the whole
        // window is disabled while the message is up.
        HWND owner = ::GetAncestor(m_dialog, GA_ROOT);
        ::MessageBoxA(owner ? owner : m_dialog, message.c_str(), messageCaption, MB_OK | MB_ICONEXCLAMATION);
    }
    HWND control = ::GetDlgItem(m_dialog, id);
    if (control) {
        ::SetFocus(control);
        ::SendMessageA(control, EM_SETSEL, 0, -1);
    }
}
