// Corvane's icon in the taskbar notification area and its pop-up menu.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

#define WM_TASKBAR_NOTIFY (WM_APP + 1)

class CTaskbarIcon {
public:
    CTaskbarIcon();
    ~CTaskbarIcon();
    CTaskbarIcon(const CTaskbarIcon&) = delete;
    CTaskbarIcon& operator=(const CTaskbarIcon&) = delete;

    void Create(UINT iconId, const std::string& tip, HWND window);
    bool AddIcon();
    bool RemoveIcon();
    bool SetIcon(UINT iconId);
    bool SetTip(const std::string& text);
    // A short notice beside the icon that goes by itself; false when none can be shown (a shell
    // without balloons, balloons turned off, no icon).
    bool ShowBalloon(const std::string& title, const std::string& text, bool warning = false);
    bool ShowMenu(int clipboardClass, unsigned defaultOnPlain, bool hideKeyServer);

    UINT IconId() const { return m_id; }
    const std::string& Tip() const { return m_tip; }
    std::string RecordTip() const { return m_data->szTip; }   // as the system is given it
    int ModifyCalls() const { return m_modifyCalls; }   // system modify calls made so far

private:
    void CopyTip();
    NOTIFYICONDATAA* m_data;   // the system's record, in its original 88-byte layout
    HMENU m_popup;
    HMENU m_menuResource;
    std::string m_tip;
    int m_itemCount;
    UINT m_id;
    int m_modifyCalls;
};
