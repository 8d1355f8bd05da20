// The mouse, keyboard choice in an open pop-up menu, toolbar button places and child processes.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <vector>

#include "driver/gui_driver.h"

namespace gui {

// ---- mouse ----

namespace {

// The position is read back for up to 1 s, so a point that the system clips to the screen's edge
// gives false, and the callers then press no button there.
bool MoveCursor(POINT at) {
    // Wine queues a mouse move for a new cursor position, so the window under it hears of it.
    if (!::SetCursorPos(at.x, at.y)) return false;
    return WaitUntil([at] {
        POINT now = {};
        return ::GetCursorPos(&now) && now.x == at.x && now.y == at.y;
    }, 1000, 5);
}

// The event carries no position, so it acts wherever the cursor stands: callers move it first.
// True means the event was queued, not that a window has handled it.
bool Buttons(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return ::SendInput(1, &input, sizeof input) == 1;
}

}  // namespace

bool ClickAt(POINT screen, bool right) {
    if (!MoveCursor(screen)) return false;
    Sleep(30);
    bool down = Buttons(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    Sleep(30);
    // The release is sent even when the press failed, so that no button stays down for the steps
    // after it.
    bool up = Buttons(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    return down && up;
}

bool DragMouse(POINT from, POINT to) {
    if (!MoveCursor(from)) return false;
    Sleep(30);
    if (!Buttons(MOUSEEVENTF_LEFTDOWN)) return false;
    Sleep(50);
    // In steps, as a hand would: a sizing loop follows the moves it is told of.
    const int steps = 8;
    bool ok = true;
    for (int i = 1; i <= steps && ok; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: from x 100
        // to 110 the steps are 101, 102, 103, 105 and so on, and step 8 gives 110.
        POINT p = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        ok = MoveCursor(p);
        Sleep(20);
    }
    Sleep(50);
    // The release stands before ok in the condition, so a failed move still lets the button go.
    return Buttons(MOUSEEVENTF_LEFTUP) && ok;
}

POINT CenterOf(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

bool FindHitTest(HWND window, int hit, POINT& screen) {
    RECT rect = {};
    if (!::GetWindowRect(window, &rect)) return false;
    // Frame parts and caption buttons lie at the edges, so rows and columns are tried from both
    // ends inwards, on a 2-pixel grid.
    auto inward = [](LONG first, LONG last) {
        std::vector<LONG> order;
        // The last value is exclusive, as in a RECT, hence last - 1. For 0 to 7 the order is 0, 6,
        // 2, 4; for 0 to 5 it is 0, 4, 2, where the middle is added once because both ends meet
        // there.
        for (LONG a = first, b = last - 1; a <= b; a += 2, b -= 2) {
            order.push_back(a);
            if (b != a) order.push_back(b);
        }
        return order;
    };
    std::vector<LONG> columns = inward(rect.left, rect.right);
    for (LONG y : inward(rect.top, rect.bottom)) {
        for (LONG x : columns) {
            DWORD_PTR result = 0;
            // WM_NCHITTEST takes screen coordinates packed into its parameter, so it needs no
            // memory in the target. One message that fails or times out ends the search, since a
            // hung window would otherwise cost the full time-out at each point.
            if (!::SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, kTimeoutMs, &result))
                return false;
            if (static_cast<int>(result) == hit) {
                screen = POINT{x, y};
                return true;
            }
        }
    }
    return false;
}

// ---- toolbar ----

bool ToolbarButtonRect(HWND toolbar, int index, RECT& screen) {
    // TB_GETITEMRECT writes through a pointer that must be valid in the toolbar's own process, so
    // the rectangle is received there and copied back.
    RemoteBuffer remote(PidOf(toolbar), sizeof(RECT));
    if (!remote.Valid()) return false;
    DWORD_PTR ok = 0;
    // The copy holds client coordinates at first. The mapping below turns its two corners into
    // screen coordinates, so the output is only meaningful when this returns true.
    if (!::SendMessageTimeoutA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(remote.Address()), SMTO_NORMAL, kTimeoutMs, &ok) ||
        !ok || !remote.Read(&screen, sizeof screen))
        return false;
    ::MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    return true;
}

// ---- choosing in an open pop-up menu ----

namespace {

// The path of positions (separators counted) from the top menu to the item with that command.
bool PathTo(const std::vector<MenuItem>& items, UINT id, std::vector<int>& path) {
    // Searches depth first and takes back each position that leads nowhere, so a failed search
    // leaves the path as it was. In a menu of an item, a separator and a pop-up with two items,
    // the pop-up's second item has the path 2, 1.
    for (size_t i = 0; i < items.size(); ++i) {
        path.push_back(static_cast<int>(i));
        if (!items[i].popup && !items[i].separator && items[i].id == id) return true;
        if (items[i].popup && PathTo(items[i].items, id, path)) return true;
        path.pop_back();
    }
    return false;
}

int Highlighted(DWORD pid, HMENU menu, int count) {
    for (int i = 0; i < count; ++i) {
        DWORD state = 0;
        // GetMenuState answers 0xFFFFFFFF for a failure, which has the MF_HILITE bit set too, so
        // that value is ruled out before the bit is tested.
        if (CallInProcess(pid, "GetMenuState", reinterpret_cast<DWORD>(menu), static_cast<DWORD>(i), MF_BYPOSITION, 0,
                          state) &&
            state != 0xFFFFFFFF && (state & MF_HILITE))
            return i;
    }
    return -1;
}

// The menu loop reads keys from its thread's queue, whichever of its windows they name.
void PostKey(HWND menuWindow, WORD vk) {
    UINT scan = ::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    // Arrow keys carry the extended-key bit (24), which tells them from those of the numeric
    // keypad. In WM_KEYUP the two top bits say that the key was down and is now released.
    LPARAM extended = (vk == VK_DOWN || vk == VK_UP || vk == VK_RIGHT || vk == VK_LEFT) ? (1 << 24) : 0;
    ::PostMessageA(menuWindow, WM_KEYDOWN, vk, 1 | (scan << 16) | extended);
    ::PostMessageA(menuWindow, WM_KEYUP, vk, 1 | (scan << 16) | extended | (3u << 30));
}

// Each open level of a menu has its own window of this class, so the count rises by one when a
// sub-menu opens and is 0 once the whole menu has closed.
int CountVisibleMenus(DWORD pid) {
    WindowQuery query;
    query.pid = pid;
    query.className = "#32768";
    query.visibleOnly = true;
    return static_cast<int>(FindWindows(query).size());
}

}  // namespace

bool ChooseMenuItem(HWND menuWindow, UINT id) {
    DWORD pid = PidOf(menuWindow);
    DWORD_PTR top = 0;
    if (!::SendMessageTimeoutA(menuWindow, MN_GETHMENU, 0, 0, SMTO_NORMAL, kTimeoutMs, &top) || !top) return false;
    std::vector<MenuItem> items;
    std::vector<int> path;
    // The path is worked out from this one reading, so the menu must not change while the keys are
    // sent.
    if (!ReadMenu(pid, reinterpret_cast<HMENU>(top), items) || !PathTo(items, id, path)) return false;

    HMENU menu = reinterpret_cast<HMENU>(top);
    const std::vector<MenuItem>* level = &items;
    for (size_t depth = 0; depth < path.size(); ++depth) {
        int want = path[depth];
        int count = static_cast<int>(level->size());
        // Down arrows until the wanted item is the highlighted one, as a user watching the menu does.
        for (int presses = 0; Highlighted(pid, menu, count) != want; ++presses) {
            // Allows a full turn round the menu and a little more: with 5 items, 7 presses are
            // made before giving up. A highlight that never arrives thus cannot loop for ever.
            if (presses > count + 1) return false;
            int before = Highlighted(pid, menu, count);
            PostKey(menuWindow, VK_DOWN);
            // The next press waits for the highlight to move, otherwise presses would pile up in
            // the queue and run past the item. A wait that times out just counts as one press.
            WaitUntil([&] { return Highlighted(pid, menu, count) != before; }, 1000);
        }
        const MenuItem& item = (*level)[static_cast<size_t>(want)];
        if (depth + 1 == path.size()) break;
        // Counted before the Right key, so that the sub-menu shows as one more window than before.
        int open = CountVisibleMenus(pid);
        PostKey(menuWindow, VK_RIGHT);
        if (!WaitUntil([&] { return CountVisibleMenus(pid) > open; }, 2000)) return false;
        DWORD sub = 0;
        if (!CallInProcess(pid, "GetSubMenu", reinterpret_cast<DWORD>(menu), static_cast<DWORD>(want), 0, 0, sub) || !sub)
            return false;
        menu = reinterpret_cast<HMENU>(sub);
        // The handle and the list of items go down together, because positions and count must
        // belong to the same menu. The pointer leads into items, which stays unchanged until the
        // end.
        level = &item.items;
    }
    PostKey(menuWindow, VK_RETURN);
    return WaitUntil([&] { return CountVisibleMenus(pid) == 0; }, 3000);
}

bool ChooseOnRow(DWORD pid, HWND window, HWND list, int row, UINT id) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        BringToFront(window);
        HWND menu = OpenRowMenu(list, row);
        std::vector<MenuItem> items;
        // Only the menu's top level is looked at here. Once the command is found enabled, the
        // result of ChooseMenuItem is final: no further attempt follows that could run the command
        // twice.
        if (menu && ReadPopupMenu(menu, items)) {
            for (const MenuItem& item : items)
                if (item.id == id && !item.grayed) return ChooseMenuItem(menu, id);
        }
        CloseMenus(pid);
        Sleep(200);
    }
    return false;
}

// ---- processes ----

std::vector<DWORD> ChildProcesses(DWORD parent, const std::string& exeName) {
    std::vector<DWORD> found;
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL ok = ::Process32First(snap, &entry); ok; ok = ::Process32Next(snap, &entry))
        if (entry.th32ParentProcessID == parent && (exeName.empty() || lstrcmpiA(entry.szExeFile, exeName.c_str()) == 0))
            found.push_back(entry.th32ProcessID);
    ::CloseHandle(snap);
    return found;
}

namespace {

// A partial read counts as a failure, so callers never work with half-filled data.
bool ReadRemote(HANDLE process, ULONG_PTR address, void* buffer, SIZE_T size) {
    SIZE_T got = 0;
    return ::ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), buffer, size, &got) && got == size;
}

}  // namespace

std::string CommandLineOf(DWORD pid) {
    using QueryInformation = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QueryInformation>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!query || !process) {
        if (process) ::CloseHandle(process);
        return std::string();
    }
    // ProcessBasicInformation (0): the process block's address is its second field. In a 32-bit
    // process block the parameters sit at 0x10, and their command line (length in bytes, maximum,
    // buffer) at 0x40.
    ULONG_PTR basic[6] = {};
    ULONG_PTR parameters = 0;
    struct {
        USHORT length, maximum;
        ULONG_PTR buffer;
    } line = {};
    std::string text;
    if (query(process, 0, basic, sizeof basic, nullptr) >= 0 && ReadRemote(process, basic[1] + 0x10, &parameters, sizeof parameters) &&
        ReadRemote(process, parameters + 0x40, &line, sizeof line) && line.length > 0) {
        // The length is in bytes and counts no terminator: 40 bytes are 20 characters. The
        // conversions below get that count, so their result has no trailing null either.
        std::vector<wchar_t> wide(line.length / sizeof(wchar_t));
        if (ReadRemote(process, line.buffer, wide.data(), line.length)) {
            int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
            text.resize(n > 0 ? n : 0);
            if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
        }
    }
    ::CloseHandle(process);
    return text;
}

}  // namespace gui

namespace corvane {

namespace {

// The stand-in of PgpFolder(), in one of its typing modes, types into the console of the visible
// run's batch interpreter (Corvane's child); with forPgp, once that runs pgp.exe.
bool StandInTypes(DWORD corvanePid, const std::string& mode, DWORD timeoutMs, bool forPgp) {
    std::vector<DWORD> cmd;
    // The condition keeps the list it found, and its first entry is the interpreter used from here
    // on. Each wait in this method has the full time-out, so with forPgp a call can last three
    // times as long.
    if (!gui::WaitUntil([&] { return !(cmd = gui::ChildProcesses(corvanePid, "cmd.exe")).empty(); }, timeoutMs))
        return false;
    if (forPgp && !gui::WaitUntil([&] { return !gui::ChildProcesses(cmd.front(), "pgp.exe").empty(); }, timeoutMs))
        return false;
    // The interpreter's process ID goes in at the mode's first space, so the mode must contain
    // one: "--press-key 1" for process 312 becomes "--press-key 312 1".
    std::string line = "\"" + PgpFolder() + "pgp.exe\" " + mode.substr(0, mode.find(' ')) + " " +
                       std::to_string(cmd.front()) + mode.substr(mode.find(' '));
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi))
        return false;
    bool done = ::WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return done;
}

}  // namespace

bool AnswerConsolePause(DWORD corvanePid, DWORD timeoutMs, int presses) {
    return StandInTypes(corvanePid, "--press-key " + std::to_string(presses), timeoutMs, false);
}

bool AnswerBatchPause(DWORD corvanePid, DWORD timeoutMs) {
    return StandInTypes(corvanePid, "--answer-pause " + std::to_string(timeoutMs), timeoutMs, false);
}

bool TypeIntoConsole(DWORD corvanePid, const std::string& escaped, DWORD timeoutMs) {
    // The quotes keep answers with spaces together as one argument, which is why the text itself
    // may hold no double quotes.
    return StandInTypes(corvanePid, "--type \"" + escaped + "\"", timeoutMs, true);
}

}  // namespace corvane
