// The user ID dialog: the whole key ring in a key list, with recipient groups and the
// "Use conventional encryption" check box when asked for. Also the key ring windows of the
// main menu ("Done" form), where the work happens in the list's context menus.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "keys/win32/key_list_ctrl.h"
#include "ui/dialog.h"
#include "ui/dialog_sizing.h"

class CUserIdDialog : public CDialog {
public:
    explicit CUserIdDialog(HWND parent = nullptr);
    ~CUserIdDialog() override;

    bool offerConventional = false;  // check box 1035 shown
    bool multiple = true;            // several rows may be selected
    bool namesOnly = false;
    bool useKeyIds = true;           // the result carries key IDs rather than user IDs
    bool primaryOnly = true;
    bool groups = true;              // recipient groups listed
    bool doneMode = false;           // key ring window: "Done" closes it
    std::string caption;
    std::string result;
    std::string keyRingPath;
    bool conventional = false;       // state of the check box
    SIZE* rememberedSize = nullptr;  // the window's size between runs (may be null)
    bool publicRing = true;          // which ring the list shows (for the words of a missing one)
    bool recipients = false;         // the rows chosen are recipients: an expired key is refused

    CKeyListCtrl list;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(NMHDR* header, LRESULT& result) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnOK() override;

private:
    void Layout();
    void SayWhenTheRingCannotBeListed();
    void ShowInPlaceOfTheList(const std::string& words);
    HIMAGELIST m_images = nullptr;
    CDialogSizing m_sizing;
    int m_fixedColumnsWidth = 0;     // the list's width taken by all columns but the first
};
