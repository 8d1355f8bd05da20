// The clipboard, the keyboard, the registry of the current user and screenshots.
#include <windows.h>

#include <cstring>
#include <vector>

#include "driver/gui_driver.h"

namespace gui {

// ---- clipboard ----

namespace {

// Another process may hold the clipboard for a moment (Corvane reads it on every change).
bool OpenClipboardRetrying() {
    return WaitUntil([] { return ::OpenClipboard(nullptr) != FALSE; }, 3000, 10);
}

}  // namespace

// The old content goes first, so a failure after EmptyClipboard leaves the clipboard without it.
// True means the system has accepted the new text.
bool SetClipboardText(const std::string& text) {
    if (!OpenClipboardRetrying()) return false;
    bool ok = false;
    if (::EmptyClipboard()) {
        // CF_TEXT ends at a zero byte, so the block holds one byte more than the text: "abc" takes
        // 4. The clipboard wants movable memory, hence the lock around the copy.
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        if (memory) {
            std::memcpy(::GlobalLock(memory), text.c_str(), text.size() + 1);
            ::GlobalUnlock(memory);
            ok = ::SetClipboardData(CF_TEXT, memory) != nullptr;
            // Once SetClipboardData succeeds the system owns the block, and freeing it here would
            // pull the text from under the clipboard. Only a refused block is still ours to free.
            if (!ok) ::GlobalFree(memory);
        }
    }
    ::CloseClipboard();
    return ok;
}

// False means either that the clipboard stayed closed to us or that it holds no text, and the
// string is empty in both cases. A test can therefore wait for false to see the clipboard emptied.
bool GetClipboardText(std::string& text) {
    text.clear();
    if (!OpenClipboardRetrying()) return false;
    bool ok = false;
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(::GlobalLock(data))) {
            // The block may be larger than its text or lack the final zero, so the search for the
            // end stops at the block's size. The copy is made before the clipboard closes, because
            // the handle stays the clipboard's.
            text.assign(p, strnlen(p, ::GlobalSize(data)));
            ok = true;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return ok;
}

bool EmptyClipboardNow() {
    if (!OpenClipboardRetrying()) return false;
    bool ok = ::EmptyClipboard() != FALSE;
    ::CloseClipboard();
    return ok;
}

// ---- keyboard ----

bool BringToFront(HWND window) {
    // A dead handle fails at once instead of using up the whole wait. The result of
    // SetForegroundWindow is not looked at; the state polled below decides.
    if (!::IsWindow(window)) return false;
    ::SetForegroundWindow(window);
    // Keys go to the focus of the window's thread, which it sets only once it has taken the
    // activation in (a busy machine shows the two apart).
    return WaitUntil([window] {
        GUITHREADINFO info = {};
        // GetGUIThreadInfo refuses a structure whose size is not filled in.
        info.cbSize = sizeof info;
        // Foreground, activation and focus must all agree in the same look. While the thread has
        // no focus window yet, IsChild gets a null handle and gives false, so the wait goes on.
        return ::GetForegroundWindow() == window &&
               ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) && info.hwndActive == window &&
               (info.hwndFocus == window || ::IsChild(window, info.hwndFocus));
    });
}

namespace {

INPUT Key(WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    // Without KEYEVENTF_SCANCODE the virtual key decides which key is pressed; the scan code only
    // travels along for programs that read it from the message.
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

}  // namespace

// Takes the MOD_ flags of RegisterHotKey. MOD_CONTROL | MOD_ALT with VK_F11 becomes six events:
// Ctrl down, Alt down, F11 down, F11 up, Alt up, Ctrl up. True says that the system took all the
// events, not that a window has handled them.
bool PressKey(UINT modifiers, WORD vk) {
    std::vector<WORD> held;
    if (modifiers & MOD_CONTROL) held.push_back(VK_CONTROL);
    if (modifiers & MOD_ALT) held.push_back(VK_MENU);
    if (modifiers & MOD_SHIFT) held.push_back(VK_SHIFT);
    if (modifiers & MOD_WIN) held.push_back(VK_LWIN);
    std::vector<INPUT> inputs;
    for (WORD m : held) inputs.push_back(Key(m, false));
    inputs.push_back(Key(vk, false));
    inputs.push_back(Key(vk, true));
    // Modifiers come up in reverse order, after the key itself. One left out here would stay
    // pressed and change the keys that follow.
    for (auto m = held.rbegin(); m != held.rend(); ++m) inputs.push_back(Key(*m, true));
    // All events go in one call, so that no other input can slip in between a modifier and its
    // key.
    UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size();
}

// With a null window the keys go to whatever has the focus at that moment.
bool PressShiftF10(HWND window) {
    if (window && !BringToFront(window)) return false;
    return PressKey(MOD_SHIFT, VK_F10);
}

// ---- registry ----

namespace reg {

namespace {

// Owns one open key below HKEY_CURRENT_USER for the length of a scope. Copies are forbidden
// because two owners would close the same handle twice. Within this namespace the name hides the
// keyboard function Key above.
class Key {
public:
    Key(const std::string& path, REGSAM access, bool create = false) {
        // Creating also opens a key that exists already and makes the missing parents in the path,
        // so writers need no check beforehand.
        LONG status = create ? ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, access, nullptr, &m_key, nullptr)
                             : ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &m_key);
        // A constructor has no result to return, so a null handle is the sign of failure; users of
        // the class test get() before they go on.
        if (status != ERROR_SUCCESS) m_key = nullptr;
    }
    ~Key() {
        if (m_key) ::RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace

bool KeyExists(const std::string& path) { return Key(path, KEY_READ).get() != nullptr; }

// Asks for the type alone: with null data and size pointers the query copies nothing, so values of
// every length succeed.
bool ValueType(const std::string& path, const std::string& name, DWORD& type) {
    Key key(path, KEY_READ);
    return key.get() && ::RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS;
}

bool ValueExists(const std::string& path, const std::string& name) {
    DWORD type = 0;
    return ValueType(path, name, type);
}

// Queries twice, first for type and size, then for the data. The caller's string changes only on
// success, and a REG_EXPAND_SZ value comes back with its variables unexpanded.
bool ReadString(const std::string& path, const std::string& name, std::string& value) {
    Key key(path, KEY_READ);
    DWORD type = 0, size = 0;
    if (!key.get() || ::RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The registry may hold a string without its final zero. The extra byte supplies it: "abc"
    // stored as 3 bytes gets a buffer of 4. The size passed on stays 3, so the last byte is not
    // overwritten.
    std::vector<char> buffer(size + 1, '\0');
    if (::RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    value = buffer.data();
    return true;
}

bool ReadDword(const std::string& path, const std::string& name, DWORD& value) {
    Key key(path, KEY_READ);
    // The size is the room going in and the stored length coming out. Longer data fails the query,
    // shorter data fails the size check; the type is checked only afterwards, so the caller's
    // value may have changed even when the result is false.
    DWORD type = 0, size = sizeof value;
    return key.get() &&
           ::RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof value;
}

bool WriteString(const std::string& path, const std::string& name, const std::string& value) {
    Key key(path, KEY_WRITE, true);
    // The length passed for a string includes its final zero.
    return key.get() && ::RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                         static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool WriteDword(const std::string& path, const std::string& name, DWORD value) {
    Key key(path, KEY_WRITE, true);
    return key.get() && ::RegSetValueExA(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                         sizeof value) == ERROR_SUCCESS;
}

// The aim is that the value is gone, so a value that was not there counts as success, as does a
// key that does not open.
bool DeleteValue(const std::string& path, const std::string& name) {
    Key key(path, KEY_SET_VALUE);
    if (!key.get()) return true;
    LONG status = ::RegDeleteValueA(key.get(), name.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::vector<std::string> SubKeys(const std::string& path) {
    std::vector<std::string> names;
    Key key(path, KEY_READ);
    if (!key.get()) return names;
    // A key name has at most 255 characters, so this holds each of them with its zero.
    char name[260];
    for (DWORD i = 0;; ++i) {
        // The call replaces the size with the length of the name it found. Without the reset, a
        // short name would leave too little room for a longer one after it.
        DWORD size = sizeof name;
        if (::RegEnumKeyExA(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    return names;
}

bool DeleteTree(const std::string& path) {
    // An empty path would stand for HKEY_CURRENT_USER itself, and the loop below would set about
    // the user's whole registry.
    if (path.empty()) return false;
    if (!KeyExists(path)) return true;
    // RegDeleteKeyA refuses a key that still has sub-keys, so the deepest go first. SubKeys has
    // collected the names before the first deletion, which would otherwise shift the indexes. A
    // sub-key that stays makes the parent's own deletion fail, so its result is not needed here.
    for (const std::string& sub : SubKeys(path)) DeleteTree(path + "\\" + sub);
    return ::RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace reg

// ---- screenshots ----

namespace {

// The screen's pixels in the rectangle as a DIB of that depth, rows from the bottom as files keep
// them; empty when it cannot be read.
std::string CaptureScreen(const RECT& rect, WORD bitCount, BITMAPINFOHEADER& header) {
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return "";
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height asks for rows from the bottom up; a negative one would turn the order
    // round and break the readers of this data.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::string data;
    if (bitmap && bits) {
        // The bitmap must leave the device context again before it can be deleted, so the old
        // object is kept and put back.
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        ::GdiFlush();
        ::SelectObject(memory, old);
        // Rows of a DIB are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes and
        // take 16. At 32 bits there is no padding.
        DWORD stride = (static_cast<DWORD>(width) * bitCount / 8 + 3) & ~3u;
        info.bmiHeader.biSizeImage = stride * static_cast<DWORD>(height);
        // The bits belong to the bitmap, so they are copied out before it is deleted.
        data.assign(static_cast<const char*>(bits), info.bmiHeader.biSizeImage);
    }
    if (bitmap) ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    header = info.bmiHeader;
    return data;
}

std::string SaveScreenRect(const RECT& rect, const std::string& name) {
    std::string dir = TestTmpDir() + "\\screens";
    MakeDirs(dir);
    // Characters that a Windows file name cannot hold become underscores, so "Menu/0" is saved as
    // "Menu_0.bmp". Names that differ only in such characters share one file.
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') c = '_';
    std::string path = dir + "\\" + safe + ".bmp";
    BITMAPINFOHEADER header = {};
    std::string image = CaptureScreen(rect, 24, header);
    if (image.empty()) return "";
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, as 24-bit images have no colour table: 14 + 40 =
    // 54 bytes.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(image.size());
    std::string data(reinterpret_cast<const char*>(&file), sizeof file);
    data.append(reinterpret_cast<const char*>(&header), sizeof header);
    data.append(image);
    return WriteFileText(path, data) ? path : "";
}

}  // namespace

// Gives the pixels from the top row down, left to right, or nothing when the capture fails.
std::vector<DWORD> ScreenPixels(const RECT& rect) {
    BITMAPINFOHEADER header = {};
    std::string image = CaptureScreen(rect, 32, header);
    std::vector<DWORD> pixels;
    if (image.empty()) return pixels;
    const int width = header.biWidth, height = header.biHeight;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int row = height - 1; row >= 0; --row) {
        // Counting a row as exactly this many DWORDs holds only because 32-bit rows have no
        // padding.
        const DWORD* line = reinterpret_cast<const DWORD*>(image.data()) + static_cast<size_t>(row) * width;
        // The top byte of a 32-bit pixel carries no colour and its content is not defined.
        // Cleared, equal colours compare and hash equal.
        for (int x = 0; x < width; ++x) pixels.push_back(line[x] & 0xFFFFFFu);
    }
    return pixels;
}

std::string SaveScreenshot(const std::string& name) {
    RECT rect = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return SaveScreenRect(rect, name);
}

// Copies the screen where the window lies, so whatever covers the window is in the picture too.
std::string SaveWindowShot(HWND window, const std::string& name) {
    RECT rect = {};
    if (!::GetWindowRect(window, &rect)) return "";
    return SaveScreenRect(rect, name);
}

}  // namespace gui
