// Modal property sheets and their pages. A page's window is made the first time its tab is
// shown; a page never shown runs none of its handlers. "OK" checks the page in front, then every
// page that has a window gets OnOK. The sheet has no Apply and no Help button.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ui/data_exchange.h"
#include "ui/window.h"

class CPropertySheet;

class CPropertyPage : public CWindow {
public:
    explicit CPropertyPage(UINT templateId) : m_templateId(templateId), m_sheet(nullptr) {}

    // Controls <-> fields through DoDataExchange; false when a check failed.
    bool UpdateData(bool save);

protected:
    virtual void DoDataExchange(CDataExchange& dx) { (void)dx; }
    // The default fills the controls from the fields.
    virtual BOOL OnInitDialog() { UpdateData(false); return TRUE; }
    // Return true when the command was handled.
    virtual bool OnCommand(WORD id, WORD code, HWND control) { (void)id; (void)code; (void)control; return false; }
    // Leaving the page (another tab or "OK"); false keeps it in front.
    virtual bool OnKillActive() { return UpdateData(true); }
    // "OK", after every check has passed.
    virtual void OnOK() {}
    virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
        (void)msg; (void)wp; (void)lp; (void)result; return false;
    }

    void AddComboItems(int id, std::initializer_list<const char*> items);
    bool IsChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
    void EnableItem(int id, bool enable) { ::EnableWindow(Item(id), enable ? TRUE : FALSE); }
    // The window that owns message boxes and dialogs of the page: the sheet.
    HWND SheetWindow() const { return ::GetParent(m_hWnd); }

private:
    friend class CPropertySheet;
    static INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Dispatch(UINT msg, WPARAM wp, LPARAM lp);

    UINT m_templateId;
    CPropertySheet* m_sheet;
};

class CPropertySheet {
public:
    explicit CPropertySheet(const std::string& caption) : m_caption(caption), m_accepted(false) {}
    virtual ~CPropertySheet() {}
    CPropertySheet(const CPropertySheet&) = delete;
    CPropertySheet& operator=(const CPropertySheet&) = delete;

    // Pages in tab order; the objects must outlive DoModal.
    void AddPage(CPropertyPage& page);
    // True when the sheet was closed with "OK".
    bool DoModal(HWND owner);

private:
    friend class CPropertyPage;
    std::string m_caption;
    std::vector<CPropertyPage*> m_pages;
    bool m_accepted;
};
