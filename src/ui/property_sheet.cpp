#include "ui/property_sheet.h"

#include "ui/centre_window.h"
#include "ui/dialog.h"
#include "ui/help_request.h"

namespace {

// F1 with the focus on the tabs or the sheet's buttons reaches the sheet, not a page: the page
// in front answers it. A request that came from inside the page is not sent back to it.
LRESULT CALLBACK SheetHelpProc(HWND sheet, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    (void)data;
    if (msg == WM_HELP) {
        HWND page = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        const HELPINFO* info = reinterpret_cast<const HELPINFO*>(lp);
        HWND from = info ? static_cast<HWND>(info->hItemHandle) : nullptr;
        if (page && from != page && !::IsChild(page, from)) return ::SendMessageA(page, WM_HELP, wp, lp);
    } else if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(sheet, SheetHelpProc, id);
    }
    return ::DefSubclassProc(sheet, msg, wp, lp);
}

// The sheet opens in the middle of its owner, not at its corner where the system puts it.
int CALLBACK SheetCallback(HWND sheet, UINT msg, LPARAM lp) {
    (void)lp;
    if (msg == PSCB_INITIALIZED) {
        ::SetWindowSubclass(sheet, SheetHelpProc, 1, 0);
        CentreOnOwner(sheet, ::GetWindow(sheet, GW_OWNER));
    }
    return 0;
}

}  // namespace

bool CPropertyPage::UpdateData(bool save) {
    CDataExchange dx(m_hWnd, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CPropertyPage::AddComboItems(int id, std::initializer_list<const char*> items) {
    for (const char* item : items) ::SendDlgItemMessageA(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CPropertyPage* self;
    if (msg == WM_INITDIALOG) {
        // For a property page, the lParam of WM_INITDIALOG points to the PROPSHEETPAGEA it was
        // created from, and that structure's own lParam holds the object DoModal stored.
        self = reinterpret_cast<CPropertyPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lp)->lParam);
        self->Bind(hwnd);
    } else {
        self = static_cast<CPropertyPage*>(FromHandle(hwnd));
    }
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no object yet and get the
    // default handling.
    if (!self) return FALSE;
    return self->Dispatch(msg, wp, lp);
}

INT_PTR CPropertyPage::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lp);
        switch (header->code) {
        case PSN_KILLACTIVE:
            ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, OnKillActive() ? FALSE : TRUE);
            return TRUE;
        case PSN_APPLY:
            OnOK();
            if (m_sheet) m_sheet->m_accepted = true;
            ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, PSNRET_NOERROR);
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_HELP: {
        // The help is that of the page in front, also when the focus stayed on a control of a
        // page the sheet has put away.
        HWND front = reinterpret_cast<HWND>(::SendMessageA(::GetParent(m_hWnd), PSM_GETCURRENTPAGEHWND, 0, 0));
        CPropertyPage* page = front ? dynamic_cast<CPropertyPage*>(FromHandle(front)) : nullptr;
        if (!page) page = this;
        if (RequestHelp(page->m_hWnd, page->m_templateId)) {
            ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        break;
    }
    case WM_NCDESTROY: {
        OnMessage(msg, wp, lp, result);
        Unbind();
        return FALSE;
    }
    default:
        break;
    }
    if (OnMessage(msg, wp, lp, result)) {
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    return FALSE;
}

void CPropertySheet::AddPage(CPropertyPage& page) {
    page.m_sheet = this;
    m_pages.push_back(&page);
}

bool CPropertySheet::DoModal(HWND owner) {
    std::vector<PROPSHEETPAGEA> pages(m_pages.size());
    for (size_t i = 0; i < m_pages.size(); ++i) {
        PROPSHEETPAGEA& p = pages[i];
        p.dwSize = sizeof p;
        p.dwFlags = PSP_DEFAULT;
        p.hInstance = CDialog::ResourceModule();
        p.pszTemplate = MAKEINTRESOURCEA(m_pages[i]->m_templateId);
        p.pfnDlgProc = &CPropertyPage::PageProc;
        p.lParam = reinterpret_cast<LPARAM>(m_pages[i]);
    }
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP | PSH_USECALLBACK;
    header.pfnCallback = &SheetCallback;
    header.hwndParent = owner;
    header.hInstance = CDialog::ResourceModule();
    header.pszCaption = m_caption.c_str();
    header.nPages = static_cast<UINT>(pages.size());
    header.ppsp = pages.data();
    m_accepted = false;
    INT_PTR shown = ::PropertySheetA(&header);
    return shown >= 0 && m_accepted;
}
