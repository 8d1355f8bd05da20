// Pointer-carrying messages to another process: list views through memory allocated in the target,
// menus through calls made inside the target (menu handles are not readable across processes).
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstring>
#include <vector>

#include "driver/gui_driver.h"

namespace gui {

// A failure isn't thrown: the address stays null, and Read and Write then return false.
RemoteBuffer::RemoteBuffer(DWORD pid, size_t size) : m_size(size) {
    m_process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_CREATE_THREAD |
                                  PROCESS_QUERY_INFORMATION | SYNCHRONIZE,
                              FALSE, pid);
    if (!m_process) return;
    // Executable as well: the menu reader places a small call thunk here.
    m_address = ::VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    if (m_address) {
        std::vector<char> zeros(size, '\0');
        Write(zeros.data(), size);
    }
}

RemoteBuffer::~RemoteBuffer() {
    // The memory belongs to the target and would outlive this object, so it is freed here unless
    // marked as kept. This needs the process handle, which is therefore closed last.
    if (m_address && !m_kept) ::VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
    if (m_process) ::CloseHandle(m_process);
}

// The whole range must lie within the allocation, and a partial copy counts as failure; Read keeps
// the same rule.
bool RemoteBuffer::Write(const void* data, size_t size, size_t offset) {
    if (!m_address || offset + size > m_size) return false;
    SIZE_T done = 0;
    return ::WriteProcessMemory(m_process, Address(offset), data, size, &done) && done == size;
}

bool RemoteBuffer::Read(void* data, size_t size, size_t offset) const {
    if (!m_address || offset + size > m_size) return false;
    SIZE_T done = 0;
    return ::ReadProcessMemory(m_process, Address(offset), data, size, &done) && done == size;
}

// ---- list views ----

int ListViewCount(HWND list) { return static_cast<int>(SendTimed(list, LVM_GETITEMCOUNT, 0, 0)); }

int ListViewColumns(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendTimed(list, LVM_GETHEADER, 0, 0));
    // A list without a header, or one that doesn't answer, is treated as having one column.
    if (!header || header == reinterpret_cast<HWND>(-1)) return 1;
    int columns = static_cast<int>(SendTimed(header, HDM_GETITEMCOUNT, 0, 0));
    return columns > 0 ? columns : 1;
}

std::string ListViewText(HWND list, int row, int column) {
    // One allocation serves both parts: the item structure at offset 0, which must fit in 128
    // bytes, and the text from 128 up to 1152.
    const size_t textOffset = 128, textSize = 1024;
    RemoteBuffer remote(PidOf(list), textOffset + textSize);
    if (!remote.Valid()) return "";
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    // An address in the target process: the list view writes through it, and here it must not be
    // dereferenced.
    item.pszText = static_cast<char*>(remote.Address(textOffset));
    item.cchTextMax = static_cast<int>(textSize - 1);
    if (!remote.Write(&item, sizeof item)) return "";
    LRESULT length = SendTimed(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote.Address()));
    // Covers both an empty cell and the -1 of a timeout; either way the text is empty.
    if (length <= 0) return "";
    std::vector<char> text(textSize, '\0');
    // Reads 1023 of the 1024 bytes, so the last one stays zero and the text is terminated. A
    // longer cell comes back cut off.
    if (!remote.Read(text.data(), textSize - 1, textOffset)) return "";
    return text.data();
}

// Each cell is fetched with its own allocation and message, so this is slow on long lists and
// isn't a snapshot: a list that changes meanwhile can give mixed rows.
std::vector<std::vector<std::string>> ReadListView(HWND list) {
    std::vector<std::vector<std::string>> rows;
    int count = ListViewCount(list), columns = ListViewColumns(list);
    for (int r = 0; r < count; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back(ListViewText(list, r, c));
        rows.push_back(row);
    }
    return rows;
}

// The item state comes back in the message result itself, so no memory in the target is needed.
std::vector<int> ListViewSelection(HWND list) {
    std::vector<int> selected;
    int count = ListViewCount(list);
    for (int r = 0; r < count; ++r)
        if (SendTimed(list, LVM_GETITEMSTATE, r, LVIS_SELECTED) & LVIS_SELECTED) selected.push_back(r);
    return selected;
}

int ListViewImage(HWND list, int row) {
    RemoteBuffer buffer(PidOf(list), sizeof(LVITEMA));
    if (!buffer.Valid()) return -2;
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = -2;
    buffer.Write(&item, sizeof item);
    SendTimed(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(buffer.Address()));
    buffer.Read(&item, sizeof item);
    return item.iImage;
}

RECT ListViewItemRect(HWND list, int row) {
    RECT r = {};
    r.left = LVIR_LABEL;
    RemoteBuffer buffer(PidOf(list), sizeof r);
    buffer.Write(&r, sizeof r);
    SendTimed(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer.Address()));
    buffer.Read(&r, sizeof r);
    return r;
}

HWND OpenRowMenu(HWND list, int row) {
    // A menu still closing would be taken for the new one.
    WindowQuery menus;
    menus.pid = PidOf(list);
    menus.className = "#32768";
    menus.visibleOnly = true;
    WaitForNoWindow(menus);
    RECT r = ListViewItemRect(list, row);
    POINT client = {r.left + 10, (r.top + r.bottom) / 2}, screen = client;
    ::ClientToScreen(list, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    ::PostMessageA(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.x, client.y));
    ::PostMessageA(list, WM_RBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    return WaitForPopupMenu(PidOf(list));
}

bool SelectListViewRow(HWND list, int row, bool only) {
    RemoteBuffer remote(PidOf(list), sizeof(LVITEMA));
    if (!remote.Valid()) return false;
    LVITEMA item = {};
    // The mask names the bits that a message may change; selection and focus change while other
    // state bits stay as they are.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (only) {
        // Index -1 addresses all items at once. Clearing them first matters in a
        // multiple-selection list, where the new row would otherwise join the old selection.
        item.state = 0;
        remote.Write(&item, sizeof item);
        SendTimed(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(remote.Address()));
    }
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // The buffer still holds the clearing version, so it must be written again before the second
    // message.
    if (!remote.Write(&item, sizeof item)) return false;
    return SendTimed(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.Address())) == TRUE;
}

// ---- menus ----

namespace {

// A thread routine for the target: calls args[4](args[0], args[1], args[2], args[3]) and returns its
// result. The frame is restored after the call, so a stdcall function of fewer arguments works too.
const unsigned char kCallThunk[] = {
    0x55,                    // push ebp
    0x89, 0xE5,              // mov ebp, esp
    0x8B, 0x45, 0x08,        // mov eax, [ebp+8]
    0xFF, 0x70, 0x0C,        // push [eax+12]
    0xFF, 0x70, 0x08,        // push [eax+8]
    0xFF, 0x70, 0x04,        // push [eax+4]
    0xFF, 0x30,              // push [eax]
    0x8B, 0x48, 0x10,        // mov ecx, [eax+16]
    0xFF, 0xD1,              // call ecx
    0x89, 0xEC,              // mov esp, ebp
    0x5D,                    // pop ebp
    0xC2, 0x04, 0x00,        // ret 4
};

// The address of a user32 function in the target (its user32 may sit at another base).
DWORD RemoteUser32(DWORD pid, const char* function) {
    // The function's distance from the module base is the same in both processes if they load the
    // same user32. With a local base of 0x10000000, a function at 0x10001234 and a target base of
    // 0x20000000, the result is 0x20001234.
    HMODULE local = ::GetModuleHandleA("user32.dll");
    FARPROC address = ::GetProcAddress(local, function);
    if (!address) return 0;
    DWORD remoteBase = 0;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot != INVALID_HANDLE_VALUE) {
        MODULEENTRY32 module = {};
        module.dwSize = sizeof module;
        for (BOOL more = ::Module32First(snapshot, &module); more; more = ::Module32Next(snapshot, &module))
            if (lstrcmpiA(module.szModule, "user32.dll") == 0) {
                remoteBase = reinterpret_cast<DWORD>(module.modBaseAddr);
                break;
            }
        ::CloseHandle(snapshot);
    }
    // If the target's module list gives no base, the local one is assumed to hold there too.
    if (!remoteBase) remoteBase = reinterpret_cast<DWORD>(local);
    return reinterpret_cast<DWORD>(address) - reinterpret_cast<DWORD>(local) + remoteBase;
}

// Calls user32 functions on a thread of the target process, with scratch memory there.
class RemoteCaller {
public:
    // Layout of the scratch memory: five 4-byte arguments at 0, data from 64 to 960, and the thunk
    // from 1024 within the 1280 bytes.
    static const size_t kArgs = 0, kData = 64, kDataSize = 896, kThunk = 1024, kSize = 1280;

    explicit RemoteCaller(DWORD pid) : m_pid(pid), m_buffer(pid, kSize) {
        // The thunk is copied once and serves each later Call; only the arguments change.
        if (m_buffer.Valid()) m_buffer.Write(kCallThunk, sizeof kCallThunk, kThunk);
    }

    RemoteBuffer& Buffer() { return m_buffer; }
    DWORD DataAddress(size_t offset = 0) const { return reinterpret_cast<DWORD>(m_buffer.Address(kData + offset)); }

    // Runs one function on a new thread in the target and takes its return value from the thread's
    // exit code, so results are limited to 32 bits. A pointer argument must be an address in the
    // target, such as DataAddress gives. Calls share one argument slot and must not overlap. On a
    // timeout result isn't set.
    bool Call(const char* function, DWORD a, DWORD b, DWORD c, DWORD d, DWORD& result) {
        DWORD routine = RemoteUser32(m_pid, function);
        DWORD args[5] = {a, b, c, d, routine};
        if (!routine || !m_buffer.Valid() || !m_buffer.Write(args, sizeof args, kArgs)) return false;
        HANDLE process = ::OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                           PROCESS_VM_WRITE | PROCESS_VM_READ | SYNCHRONIZE,
                                       FALSE, m_pid);
        if (!process) return false;
        HANDLE thread = ::CreateRemoteThread(process, nullptr, 0,
                                             reinterpret_cast<LPTHREAD_START_ROUTINE>(m_buffer.Address(kThunk)),
                                             m_buffer.Address(kArgs), 0, nullptr);
        bool ok = false;
        if (thread) {
            // The exit code is the function's result only once the thread has ended, so the wait
            // comes first.
            ok = ::WaitForSingleObject(thread, kTimeoutMs) == WAIT_OBJECT_0 && ::GetExitCodeThread(thread, &result);
            ::CloseHandle(thread);
        }
        ::CloseHandle(process);
        return ok;
    }

private:
    DWORD m_pid;
    RemoteBuffer m_buffer;
};

// Keeps one RemoteCaller for the whole menu tree, so its items share a single allocation and
// thunk.
class RemoteMenuReader {
public:
    explicit RemoteMenuReader(DWORD pid) : m_caller(pid) {}

    bool Valid() { return m_caller.Buffer().Valid(); }

    // GetMenuItemCount reports failure as -1, which survives the cast, so a failed call and an
    // invalid menu look alike.
    int Count(HMENU menu) {
        DWORD result = 0;
        if (!m_caller.Call("GetMenuItemCount", reinterpret_cast<DWORD>(menu), 0, 0, 0, result)) return -1;
        return static_cast<int>(result);
    }

    bool Item(HMENU menu, int position, MenuItem& out, HMENU& subMenu) {
        // The first 64 bytes of the data area hold the structure, which must fit there; the
        // remaining 896 - 64 = 832 are for the text.
        const size_t text = 64, textSize = RemoteCaller::kDataSize - text;
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = reinterpret_cast<char*>(m_caller.DataAddress(text));
        info.cch = textSize - 1;
        std::vector<char> buffer(textSize, '\0');
        RemoteBuffer& remote = m_caller.Buffer();
        // The text area is zeroed for each item too, or an item without a string could show the
        // text of the previous one.
        if (!remote.Write(&info, sizeof info, RemoteCaller::kData) ||
            !remote.Write(buffer.data(), textSize, RemoteCaller::kData + text))
            return false;
        DWORD result = 0;
        // TRUE selects the item by position. Separators and submenus can't be told apart reliably
        // by id.
        if (!m_caller.Call("GetMenuItemInfoA", reinterpret_cast<DWORD>(menu), static_cast<DWORD>(position), TRUE,
                           m_caller.DataAddress(), result) ||
            !result)
            return false;
        // Overwrites the local structure with the filled one. Its text pointer still refers to the
        // target, which is why the text is read separately into buffer.
        if (!remote.Read(&info, sizeof info, RemoteCaller::kData) ||
            !remote.Read(buffer.data(), textSize - 1, RemoteCaller::kData + text))
            return false;
        out.id = info.wID;
        out.separator = (info.fType & MFT_SEPARATOR) != 0;
        out.popup = info.hSubMenu != nullptr;
        out.grayed = (info.fState & MFS_GRAYED) != 0;
        out.checked = (info.fState & MFS_CHECKED) != 0;
        out.isDefault = (info.fState & MFS_DEFAULT) != 0;
        out.text = out.separator ? "" : buffer.data();
        subMenu = info.hSubMenu;
        return true;
    }

private:
    RemoteCaller m_caller;
};

// Fills items recursively. One failed item fails the whole read, and items may then be partly
// filled.
bool ReadMenuLevel(RemoteMenuReader& reader, HMENU menu, std::vector<MenuItem>& items, int depth) {
    int count = reader.Count(menu);
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        MenuItem item;
        HMENU sub = nullptr;
        if (!reader.Item(menu, i, item, sub)) return false;
        // The limit bounds the recursion. The top menu is depth 0 and the deepest level read is 8;
        // a popup below that is still listed, but with no items.
        if (sub && depth < 8 && !ReadMenuLevel(reader, sub, item.items, depth + 1)) return false;
        items.push_back(item);
    }
    return true;
}

}  // namespace

HWND WaitForPopupMenu(DWORD pid, DWORD timeoutMs) {
    WindowQuery query;
    query.pid = pid;
    query.className = "#32768";
    query.visibleOnly = true;
    return WaitForWindow(query, timeoutMs);
}

bool ReadMenu(DWORD pid, HMENU menu, std::vector<MenuItem>& items) {
    items.clear();
    RemoteMenuReader reader(pid);
    return reader.Valid() && ReadMenuLevel(reader, menu, items, 0);
}

// For single calls: it allocates and frees its memory in the target each time, and gives the
// caller no data area there, so it suits functions that take plain values or handles.
bool CallInProcess(DWORD pid, const char* user32Function, DWORD a, DWORD b, DWORD c, DWORD d, DWORD& result) {
    RemoteCaller caller(pid);
    return caller.Call(user32Function, a, b, c, d, result);
}

bool PaintPending(HWND window) {
    RemoteCaller caller(PidOf(window));
    std::vector<HWND> windows = Children(window);
    windows.insert(windows.begin(), window);
    for (HWND w : windows) {
        DWORD pending = 0;
        if (!caller.Call("GetUpdateRect", reinterpret_cast<DWORD>(w), 0, FALSE, 0, pending) || pending) return true;
    }
    return false;
}

bool RepaintNow(HWND window) {
    DWORD done = 0;
    RemoteCaller caller(PidOf(window));
    return caller.Call("RedrawWindow", reinterpret_cast<DWORD>(window), 0, 0,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW, done) &&
           done;
}

bool ReadSystemMenu(HWND window, std::vector<MenuItem>& items) {
    items.clear();
    DWORD menu = 0;
    RemoteCaller caller(PidOf(window));
    // FALSE asks for the window's current system menu; TRUE would reset it to the default.
    if (!caller.Call("GetSystemMenu", reinterpret_cast<DWORD>(window), FALSE, 0, 0, menu) || !menu) return false;
    return ReadMenu(PidOf(window), reinterpret_cast<HMENU>(menu), items);
}

bool ReadPopupMenu(HWND menuWindow, std::vector<MenuItem>& items) {
    DWORD_PTR menu = 0;
    // This message carries no pointer, so it can be sent directly; only reading the menu behind
    // the handle needs calls inside the target.
    if (!::SendMessageTimeoutA(menuWindow, MN_GETHMENU, 0, 0, SMTO_NORMAL, kTimeoutMs, &menu) || !menu) return false;
    return ReadMenu(PidOf(menuWindow), reinterpret_cast<HMENU>(menu), items);
}

// Escape closes one level at a time, so it is sent up to six times. With a submenu open, the 500
// ms wait runs out while its parent is still visible, and the next round closes that. True means
// that no menu is left, also when none was open.
bool CloseMenus(DWORD pid) {
    WindowQuery query;
    query.pid = pid;
    query.className = "#32768";
    query.visibleOnly = true;
    for (int i = 0; i < 6 && FindWindowOf(query); ++i) {
        // The menu loop of the owner reads keys from its own queue whichever window they name.
        HWND menu = FindWindowOf(query);
        ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        ::PostMessageA(menu, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        WaitForNoWindow(query, 500);
    }
    return WaitForNoWindow(query, 1000);
}

// Flattens the tree in menu order, a popup before its contents: Open, a separator and Send holding
// Mail give "Open", "-", "Send", "Send/Mail". The recursion adds each outer name in front, so
// deeper items carry their full path.
std::vector<std::string> MenuTexts(const std::vector<MenuItem>& items) {
    std::vector<std::string> texts;
    for (const MenuItem& item : items) {
        texts.push_back(item.separator ? "-" : item.text);
        if (item.popup)
            for (const std::string& sub : MenuTexts(item.items)) texts.push_back(item.text + "/" + sub);
    }
    return texts;
}

}  // namespace gui
