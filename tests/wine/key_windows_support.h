// Helpers of the key window tests. The dialogs are modal, so the test thread shows one while a
// driver thread finds it and works it with messages, as a user would; every wait has a limit.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/win32/registry_key.h"
#include "keys/group_record.h"
#include "pgp/win32/error_reporter.h"
#include "settings/settings_paths.h"
#include "sample_rings.h"
#include "test_rings.h"

namespace keys_test {

constexpr DWORD kWaitMs = 10000;

// The program registers the common controls at start-up; the tests do it here.
inline void InitControls() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
}

inline std::string TempFolder() {
    const char* dir = std::getenv("CORVANE_TEST_TMP");
    std::string path;
    if (dir && *dir) {
        path = std::string("Z:") + dir;
        for (char& c : path)
            if (c == '/') c = '\\';
    } else {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(sizeof temp, temp);
        path = temp;
    }
    if (!path.empty() && path.back() == '\\') path.pop_back();
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// The tests' sample rings (pubring.pgp, secring.pgp) or Oscar's key file (oscar.asc), written
// into the test folder on first use.
inline std::string SampleRing(const char* name) {
    static const std::string folder = [] {
        std::string dir = TempFolder() + "\\sample-rings\\";
        ::CreateDirectoryA(dir.c_str(), nullptr);
        sample_rings::WriteSampleFiles(dir);
        return dir;
    }();
    return folder + name;
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    ::CloseHandle(f);
    return ok;
}

// A public key ring of old-format packets: key (1024 bits), trust, user ID.
inline std::string RingOfKeys(int count, const std::string& namePrefix, unsigned firstKeyId) {
    std::string ring;
    for (int i = 0; i < count; ++i)
        ring += PublicKeyRingEntry(firstKeyId + static_cast<unsigned>(i), namePrefix + std::to_string(i));
    return ring;
}

inline bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kWaitMs) {
    DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > timeoutMs) return false;
        ::Sleep(10);
    }
    return true;
}

struct WindowSearch {
    const char* cls;
    const char* title;
    HWND found;
};

inline BOOL CALLBACK MatchOwnWindow(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<WindowSearch*>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(h)) return TRUE;
    char cls[64] = {}, text[256] = {};
    ::GetClassNameA(h, cls, sizeof cls);
    ::GetWindowTextA(h, text, sizeof text);
    if ((!s->cls || std::string(cls) == s->cls) && (!s->title || std::string(text) == s->title)) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of this process with that class and title (null: any).
inline HWND FindOwnWindow(const char* className, const char* title) {
    WindowSearch s{className, title, nullptr};
    ::EnumWindows(&MatchOwnWindow, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

inline HWND WaitForDialog(const char* title, DWORD timeoutMs = kWaitMs) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindOwnWindow("#32770", title)) != nullptr; }, timeoutMs);
    return found;
}

inline bool WaitGone(HWND window, DWORD timeoutMs = kWaitMs) {
    return WaitUntil([&] { return !::IsWindow(window) || !::IsWindowVisible(window); }, timeoutMs);
}

// Runs the driver on its own thread for the lifetime of the object; the test thread meanwhile
// runs a modal dialog. The driver's last act should close that dialog.
class Driver {
public:
    explicit Driver(std::function<void()> drive) : m_thread(std::move(drive)) {}
    ~Driver() {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::thread m_thread;
};

// ---- list views ----

inline int RowCount(HWND list) { return static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

inline std::string CellText(HWND list, int row, int column) {
    char buffer[1024] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

inline int RowImage(HWND list, int row) {
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

inline std::vector<std::string> ColumnTexts(HWND list, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < RowCount(list); ++i) texts.push_back(CellText(list, i, column));
    return texts;
}

inline void SelectRows(HWND list, const std::vector<int>& rows) {
    LVITEMA none = {};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int r : rows) {
        LVITEMA item = {};
        item.stateMask = item.state = LVIS_SELECTED;
        ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
    }
}

inline bool RowSelected(HWND list, int row) {
    return (::SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// Client coordinates of the middle of a row's "User ID" cell.
inline POINT RowPoint(HWND list, int row) {
    RECT r = {};
    r.left = LVIR_LABEL;
    ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 10, (r.top + r.bottom) / 2};
}

// Moves the real pointer there and tells the list, as a mouse move would.
inline void PointAt(HWND list, POINT client) {
    POINT screen = client;
    ::ClientToScreen(list, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
}

// A left click on a column header: button down and up on the header control.
inline void ClickHeader(HWND list, int column) {
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT r = {};
    ::SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(header, WM_LBUTTONUP, 0, at);
}

// Right-clicks at a client point of the list and waits for the context menu; returns its
// handle (null when none opened). The menu stays open until CloseMenu.
inline HMENU RightClickForMenu(HWND list, POINT client, HWND* menuWindow = nullptr) {
    PointAt(list, client);
    ::PostMessageA(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.x, client.y));
    ::PostMessageA(list, WM_RBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    HWND menu = nullptr;
    WaitUntil([&] { return (menu = FindOwnWindow("#32768", nullptr)) != nullptr; });
    if (menuWindow) *menuWindow = menu;
    return menu ? reinterpret_cast<HMENU>(::SendMessageA(menu, MN_GETHMENU, 0, 0)) : nullptr;
}

inline void CloseMenu() {
    ::EndMenu();
    WaitUntil([] { return FindOwnWindow("#32768", nullptr) == nullptr; });
}

inline bool Greyed(HMENU menu, UINT id) { return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

inline std::vector<UINT> MenuIds(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        UINT id = ::GetMenuItemID(menu, i);
        if (id != 0 && id != static_cast<UINT>(-1)) ids.push_back(id);
    }
    return ids;
}

// ---- error messages ----

struct CapturedErrors {
    std::mutex lock;
    std::vector<std::string> texts;
};

inline CapturedErrors& Errors() {
    static CapturedErrors errors;
    return errors;
}

class ErrorCapture {
public:
    ErrorCapture() {
        std::lock_guard<std::mutex> g(Errors().lock);
        Errors().texts.clear();
        CErrorReporter::messageHook = [](const std::string& text, const std::string&) {
            std::lock_guard<std::mutex> g(Errors().lock);
            Errors().texts.push_back(text);
        };
    }
    ~ErrorCapture() { CErrorReporter::messageHook = nullptr; }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> g(Errors().lock);
        return Errors().texts;
    }
};

// ---- stored groups ----

inline void DeleteGroupsValue() {
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true)) key.DeleteValue("Groups");
}

inline void StoreGroups(const std::vector<GroupRecord>& records) {
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true));
    std::vector<unsigned char> data = EncodeGroups(records);
    ASSERT_TRUE(key.WriteBinary("Groups", data.data(), static_cast<DWORD>(data.size())));
}

// The raw "Groups" value; false when it is missing.
inline bool GroupsValue(std::vector<unsigned char>& data) {
    data.clear();
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, false)) return false;
    DWORD size = key.ValueSize("Groups");
    if (size == 0) return false;
    data.resize(size);
    DWORD got = 0;
    if (!key.ReadBinary("Groups", data.data(), size, &got)) return false;
    data.resize(got);
    return true;
}

inline GroupRecord Group(const std::string& name, const std::string& members) {
    GroupRecord g(name);
    g.SetMembers(members);
    return g;
}

}  // namespace keys_test
