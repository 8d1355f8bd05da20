#include "app/win32/taskbar_icon.h"

#include <shlwapi.h>

#include <cstring>

#include "app/clipboard_actions.h"
#include "common/win32/registry_key.h"
#include "resource.h"
#include "ui/dialog.h"

namespace {
WORD g_nextIconId = 0;  // process-wide; the first icon gets 1
const DWORD kRecordSize = 88;   // the record as the oldest shells know it

// Shells before shell32 5.0 take a balloon's record and show nothing; a user may have turned
// balloons off.
bool BalloonsShown() {
    HMODULE shell = ::GetModuleHandleA("shell32.dll");
    auto getVersion = shell ? reinterpret_cast<DLLGETVERSIONPROC>(
                                  reinterpret_cast<void*>(::GetProcAddress(shell, "DllGetVersion")))
                            : nullptr;
    DLLVERSIONINFO version = {};
    version.cbSize = sizeof version;
    if (!getVersion || FAILED(getVersion(&version)) || version.dwMajorVersion < 5) return false;
    CRegistryKey advanced;
    DWORD enabled = 1;
    if (advanced.Open(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", false))
        advanced.ReadDword("EnableBalloonTips", enabled, 1);
    return enabled != 0;
}
}

CTaskbarIcon::CTaskbarIcon()
    : m_data(new NOTIFYICONDATAA()), m_popup(nullptr), m_menuResource(nullptr), m_itemCount(0), m_id(0),
      m_modifyCalls(0) {}

// The icon is not taken from the shell here; RemoveIcon has to be called for that.
CTaskbarIcon::~CTaskbarIcon() {
    if (m_menuResource) ::DestroyMenu(m_menuResource);
    delete m_data;
}

void CTaskbarIcon::Create(UINT iconId, const std::string& tip, HWND window) {
    // A nonzero id marks the object as created, so a second call changes nothing.
    if (m_id != 0) return;
    m_id = ++g_nextIconId;
    m_itemCount = 0;
    HICON icon = ::LoadIconA(CDialog::ResourceModule(), MAKEINTRESOURCEA(iconId));
    std::memset(m_data, 0, sizeof *m_data);
    // In a 32-bit build this is six 4-byte fields and a 64-byte tip: 24 + 64 = 88.
    m_data->cbSize = kRecordSize;
    m_data->hWnd = ::IsWindow(window) ? window : nullptr;
    m_data->uID = m_id;
    m_data->uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data->uCallbackMessage = WM_TASKBAR_NOTIFY;
    m_data->hIcon = icon;
    m_tip = tip;
    CopyTip();
    m_popup = nullptr;
}

void CTaskbarIcon::CopyTip() {
    // 63 characters and the zero fill the 64 tip bytes of the old layout. A tip of 70 characters
    // is cut to 63 in the record, while m_tip keeps all 70.
    size_t n = m_tip.size() < 63 ? m_tip.size() : 63;
    std::memcpy(m_data->szTip, m_tip.data(), n);
    m_data->szTip[n] = 0;
}

bool CTaskbarIcon::AddIcon() {
    // A modify call may have narrowed the flags; an icon added again needs all of them.
    m_data->uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    return ::Shell_NotifyIconA(NIM_ADD, m_data) != FALSE;
}

bool CTaskbarIcon::RemoveIcon() { return ::Shell_NotifyIconA(NIM_DELETE, m_data) != FALSE; }

bool CTaskbarIcon::SetIcon(UINT iconId) {
    if (iconId == 0) return false;
    m_data->hIcon = ::LoadIconA(CDialog::ResourceModule(), MAKEINTRESOURCEA(iconId));
    m_data->uFlags = NIF_ICON;
    ++m_modifyCalls;
    return ::Shell_NotifyIconA(NIM_MODIFY, m_data) != FALSE;
}

bool CTaskbarIcon::SetTip(const std::string& text) {
    // The taskbar handler calls this for mouse messages other than button releases, so an
    // unchanged tip must not cost a shell call.
    if (text == m_tip) return true;
    m_tip = text;
    m_data->uFlags = NIF_TIP;
    CopyTip();
    ++m_modifyCalls;
    return ::Shell_NotifyIconA(NIM_MODIFY, m_data) != FALSE;
}

bool CTaskbarIcon::ShowBalloon(const std::string& title, const std::string& text, bool warning) {
    if (!BalloonsShown()) return false;
    // The balloon needs the record's later layout; the icon itself keeps the oldest one.
    NOTIFYICONDATAA balloon;
    std::memset(&balloon, 0, sizeof balloon);
    balloon.cbSize = NOTIFYICONDATAA_V2_SIZE;
    balloon.hWnd = m_data->hWnd;
    balloon.uID = m_data->uID;
    balloon.uFlags = NIF_INFO;
    balloon.uTimeout = 10000;
    balloon.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
    std::strncpy(balloon.szInfo, text.c_str(), sizeof balloon.szInfo - 1);
    std::strncpy(balloon.szInfoTitle, title.c_str(), sizeof balloon.szInfoTitle - 1);
    return ::Shell_NotifyIconA(NIM_MODIFY, &balloon) != FALSE;
}

bool CTaskbarIcon::ShowMenu(int clipboardClass, unsigned defaultOnPlain, bool hideKeyServer) {
    POINT at;
    ::GetCursorPos(&at);
    m_menuResource = ::LoadMenuA(CDialog::ResourceModule(), MAKEINTRESOURCEA(IDM_TASKBAR));
    if (!m_menuResource) return false;
    m_popup = ::GetSubMenu(m_menuResource, 0);
    m_itemCount = ::GetMenuItemCount(m_popup);
    if (hideKeyServer) {
        ::DeleteMenu(m_popup, ID_KEY_RETRIEVE, MF_BYCOMMAND);
        ::DeleteMenu(m_popup, ID_KEY_SEND, MF_BYCOMMAND);
    }
    TrayClipboardItems clip = ClipboardMenuItems(clipboardClass, defaultOnPlain);
    if (clip.showWindowDefault) ::SetMenuDefaultItem(m_popup, ID_TASKBAR_SHOW, FALSE);
    if (!clip.items.empty()) {
        ::AppendMenuA(m_popup, MF_SEPARATOR, 0, nullptr);
        for (const TrayMenuItem& item : clip.items) {
            ::AppendMenuA(m_popup, MF_STRING, item.command, item.text);
            // A menu has one default item, so this replaces a default set before it.
            if (item.isDefault) ::SetMenuDefaultItem(m_popup, item.command, FALSE);
        }
    }
    // Unless the owner is in the foreground, the menu stays open when the user clicks elsewhere.
    // The empty message afterwards forces the task switch that lets the next menu work.
    HWND owner = m_data->hWnd;
    ::SetForegroundWindow(owner);
    ::TrackPopupMenu(m_popup, TPM_LEFTBUTTON, at.x, at.y, 0, owner, nullptr);
    ::SendMessageA(owner, WM_NULL, 0, 0);
    ::DestroyMenu(m_menuResource);
    // Destroying the loaded menu took its submenu along; the handle is cleared so that the
    // destructor does not destroy it twice.
    m_menuResource = nullptr;
    m_popup = nullptr;
    m_itemCount = 0;
    return true;
}
