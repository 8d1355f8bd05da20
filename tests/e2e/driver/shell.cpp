// The shell's side of Corvane: its icon in Wine's notification area (position, tip, pixels) and
// files dropped on a window as the explorer drops them.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "driver/gui_driver.h"

namespace gui {

bool DropFiles(HWND target, const std::vector<std::string>& paths) {
    // The DROPFILES block must live in the target: the handle is its memory there.
    std::string names;
    for (const std::string& p : paths) names += p + '\0';
    names += '\0';
    DROPFILES header = {};
    header.pFiles = sizeof header;
    header.fWide = FALSE;
    RemoteBuffer block(PidOf(target), sizeof header + names.size());
    if (!block.Valid() || !block.Write(&header, sizeof header) || !block.Write(names.data(), names.size(), sizeof header))
        return false;
    // Corvane's DragFinish frees it there; this side must not.
    block.Keep();
    return ::PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block.Address()), 0) != FALSE;
}

DWORD ScreenHash(const RECT& rect) {
    DWORD hash = 2166136261u;
    for (DWORD pixel : ScreenPixels(rect)) hash = (hash ^ pixel) * 16777619u;
    return hash;
}

}  // namespace gui

namespace corvane {

HWND TrayIconWindow() {
    gui::WindowQuery query;
    query.className = "__winex11_standalone_tray";
    for (HWND tray : gui::FindWindows(query))
        for (HWND icon : gui::Children(tray))
            if (gui::ClassOf(icon) == "__winex11_tray_icon" && ::IsWindowVisible(icon)) return icon;
    return nullptr;
}

bool TrayIconRect(RECT& rect) {
    HWND icon = TrayIconWindow();
    return icon && ::GetWindowRect(icon, &rect);
}

DWORD TrayIconPixels() {
    RECT rect;
    HWND icon = TrayIconWindow();
    if (!icon || !::GetWindowRect(icon, &rect)) return 0;
    // The tray paints a new icon over the old one; a full repaint shows only the current one.
    ::RedrawWindow(::GetParent(icon), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    gui::Sleep(100);
    return gui::ScreenHash(rect);
}

bool MoveOverTrayIcon() {
    RECT rect;
    if (!TrayIconRect(rect)) return false;
    // Two positions, so the icon hears a move even when the pointer rested on it already.
    POINT center = gui::CenterOf(rect);
    if (!::SetCursorPos(center.x - 2, center.y)) return false;
    gui::Sleep(60);
    return ::SetCursorPos(center.x, center.y) != FALSE;
}

bool ClickTrayIcon(bool right) {
    RECT rect;
    if (!TrayIconRect(rect)) return false;
    // Apart from any earlier click, so that two clicks never make a double click.
    gui::Sleep(::GetDoubleClickTime() + 50);
    return gui::ClickAt(gui::CenterOf(rect), right);
}

namespace {

// The text of the first tool of a tooltip of Wine's tray (in the tray's process), for the icon's
// window when one is given; false when the tooltip answers nothing.
bool FirstToolText(HWND tooltip, DWORD pid, HWND icon, size_t textSize, std::string& text) {
    const size_t textOffset = 256;
    gui::RemoteBuffer remote(pid, textOffset + textSize);
    if (!remote.Valid()) return false;
    TTTOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    tool.lpszText = static_cast<char*>(remote.Address(textOffset));
    DWORD_PTR result = 0;
    if (!remote.Write(&tool, sizeof tool) ||
        !::SendMessageTimeoutA(tooltip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(remote.Address()), SMTO_NORMAL,
                               gui::kTimeoutMs, &result) ||
        !result || !remote.Read(&tool, sizeof tool) || (icon && tool.hwnd != icon))
        return false;
    // The enumeration copies only the first 80 characters; the text itself has them all.
    tool.lpszText = static_cast<char*>(remote.Address(textOffset));
    if (!remote.Write(&tool, sizeof tool) ||
        !::SendMessageTimeoutA(tooltip, TTM_GETTEXTA, textSize - 1, reinterpret_cast<LPARAM>(remote.Address()),
                               SMTO_NORMAL, gui::kTimeoutMs, &result))
        return false;
    std::vector<char> buffer(textSize, '\0');
    if (!remote.Read(buffer.data(), textSize - 1, textOffset)) return false;
    text = buffer.data();
    return true;
}

// The text of the tray's tooltip window (one tool per icon), or of its balloon.
std::string TrayToolText(bool balloon) {
    HWND icon = TrayIconWindow();
    if (!icon) return "<no icon>";
    DWORD pid = gui::PidOf(icon);
    gui::WindowQuery query;
    query.pid = pid;
    query.className = TOOLTIPS_CLASSA;
    query.visibleOnly = balloon;
    std::string text;
    for (HWND tooltip : gui::FindWindows(query)) {
        if (balloon && !(::GetWindowLongA(tooltip, GWL_STYLE) & TTS_BALLOON)) continue;
        if (FirstToolText(tooltip, pid, balloon ? nullptr : icon, balloon ? 512 : 256, text)) return text;
    }
    return balloon ? "<no balloon>" : "<no tip>";
}

}  // namespace

// Wine's tray shows the tip in a tooltip control of its own process, one tool per icon.
std::string TrayTip() { return TrayToolText(false); }

// Wine's tray shows a balloon as a tooltip window of its own, with the balloon style.
std::string TrayBalloon() { return TrayToolText(true); }

}  // namespace corvane
