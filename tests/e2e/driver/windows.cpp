// Finding and working windows of another process: texts, commands, message boxes, common dialogs.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <vector>

#include "driver/gui_driver.h"

namespace gui {

namespace {

// Travels through EnumWindows as the LPARAM. It only borrows the query, which is enough because
// the enumeration ends before FindWindows returns.
struct Search {
    const WindowQuery* query;
    std::vector<HWND> found;
};

// Fields left at zero, null or empty do not filter. Each path returns TRUE, since FALSE would end
// the enumeration at that window.
BOOL CALLBACK MatchTopLevel(HWND window, LPARAM lp) {
    auto* search = reinterpret_cast<Search*>(lp);
    const WindowQuery& q = *search->query;
    if (q.pid != 0 && PidOf(window) != q.pid) return TRUE;
    if (q.visibleOnly && !::IsWindowVisible(window)) return TRUE;
    if (q.owner && ::GetWindow(window, GW_OWNER) != q.owner) return TRUE;
    if (!q.className.empty() && ClassOf(window) != q.className) return TRUE;
    // The title comes last because reading it sends messages to the window's thread and may wait
    // for a busy one; the tests above have ruled out most other windows cheaply.
    if (!q.title.empty() && TextOf(window) != q.title) return TRUE;
    search->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(window);
    return TRUE;
}

// Control IDs are compared by their low 16 bits, because the same ID may come back as -1 or as
// 65535: both are 0xFFFF here.
bool SameId(HWND window, int id) {
    int own = ::GetDlgCtrlID(window);
    return own == id || (own & 0xFFFF) == (id & 0xFFFF);
}

}  // namespace

std::vector<HWND> FindWindows(const WindowQuery& query) {
    Search search{&query, {}};
    ::EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindWindowOf(const WindowQuery& query) {
    std::vector<HWND> found = FindWindows(query);
    return found.empty() ? nullptr : found.front();
}

HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs) {
    HWND found = nullptr;
    // The condition stores what it finds, so the result of the wait is not needed: after a
    // time-out the last look has left null.
    WaitUntil([&] { return (found = FindWindowOf(query)) != nullptr; }, timeoutMs);
    return found;
}

HWND WaitForShownWindow(DWORD pid, const std::string& title, DWORD timeoutMs) {
    WindowQuery query;
    query.pid = pid;
    // The whole title must match; an empty one accepts any shown window of the process.
    query.title = title;
    query.visibleOnly = true;
    return WaitForWindow(query, timeoutMs);
}

// With visibleOnly set in the query, a window that is merely hidden counts as gone.
bool WaitForNoWindow(const WindowQuery& query, DWORD timeoutMs) {
    return WaitUntil([&] { return FindWindowOf(query) == nullptr; }, timeoutMs);
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

// False when the window's thread did not answer (Wine takes a thread busy for a while as hung).
static bool ReadTextOf(HWND window, std::string& text) {
    // The system carries WM_GETTEXT and its buffer across processes by itself, so a local buffer
    // will do here, unlike for the tree view messages further down.
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &length)) return false;
    // Room for the final zero and one to spare. Text that has grown since the length was asked for
    // is cut to the buffer.
    std::vector<char> buffer(length + 2, '\0');
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                               SMTO_ABORTIFHUNG, kTimeoutMs, &copied))
        return false;
    // The count comes from the other window, so it is capped at the buffer: a length of 5 gives 7
    // bytes, of which at most 6 are taken.
    text.assign(buffer.data(), copied < buffer.size() ? copied : buffer.size() - 1);
    return true;
}

// An empty result may mean an empty text or a thread that did not answer. Code that must tell the
// two apart calls ReadTextOf.
std::string TextOf(HWND window) {
    std::string text;
    return ReadTextOf(window, text) ? text : std::string();
}

bool SetTextOf(HWND window, const std::string& text) {
    DWORD_PTR result = 0;
    // The window has to answer in time and also accept the text; an answer of FALSE is a failure
    // too.
    return ::SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                                 kTimeoutMs, &result) &&
           result != FALSE;
}

DWORD PidOf(HWND window) {
    // Stays 0 when the handle names no window.
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    return pid;
}

bool IsShown(HWND window) { return ::IsWindow(window) && ::IsWindowVisible(window); }

// Lists descendants of every depth, not just direct children. The parent must not be null, for
// EnumChildWindows would then list the top-level windows.
std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> all;
    ::EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
    return all;
}

HWND Child(HWND parent, int id) {
    for (HWND c : Children(parent))
        if (SameId(c, id)) return c;
    return nullptr;
}

HWND ChildOfClass(HWND parent, const std::string& className, int index) {
    // The index counts down only on windows of the right class, as the && skips it for the others.
    // With index 1, the first match lowers it to 0 and the second is returned.
    for (HWND c : Children(parent))
        if (ClassOf(c) == className && index-- == 0) return c;
    return nullptr;
}

// Returns without waiting for the command to be handled. That matters for commands that open a
// modal dialog, which would hold a sent message until the dialog closes.
void PostCommand(HWND window, WORD id, WORD code, HWND control) {
    ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT SendTimed(HWND window, UINT msg, WPARAM wp, LPARAM lp, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    // A time-out gives -1, which a caller cannot tell from a window that answers -1 itself.
    if (!::SendMessageTimeoutA(window, msg, wp, lp, SMTO_NORMAL, timeoutMs, &result)) return -1;
    return static_cast<LRESULT>(result);
}

LRESULT SendCommand(HWND window, WORD id, DWORD timeoutMs) {
    return SendTimed(window, WM_COMMAND, MAKEWPARAM(id, 0), 0, timeoutMs);
}

// Shows that the control has worked through what was posted to it earlier: posted messages are
// taken in order, so once the new colour can be read back, those before it have been taken. The
// control keeps the marker colour.
bool WaitPostedHandled(HWND control, UINT setColour, UINT getColour) {
    static COLORREF marker = RGB(1, 2, 3);
    // A new colour for each call, so that the one left by an earlier call cannot pass for this
    // one.
    COLORREF now = ++marker;
    if (!::PostMessageA(control, setColour, 0, static_cast<LPARAM>(now))) return false;
    // The question is sent and may overtake the posted colour, so it is repeated until the answer
    // matches.
    return WaitUntil([&] { return SendTimed(control, getColour) == static_cast<LRESULT>(now); });
}

// The click is posted, so true means only that it is queued; a null button, as from a failed
// Child, gives false.
bool Click(HWND button) { return button && ::PostMessageA(button, BM_CLICK, 0, 0); }

bool ClickChild(HWND dialog, int id) { return Click(Child(dialog, id)); }

// ---- message boxes ----

bool ReadMessageBox(HWND window, MessageBoxInfo& box) {
    // This is the class of dialogs in general, so the controls inside have to tell a message box
    // from the rest.
    if (!::IsWindow(window) || ClassOf(window) != "#32770") return false;
    HWND text = nullptr;
    for (HWND c : Children(window)) {
        std::string cls = ClassOf(c);
        if (cls != "Button" && cls != "Static") return false;   // a dialog of its own, not a message box
        // The text has the ID -1, seen here as 0xFFFF; a static with another ID, such as an icon,
        // is passed over.
        if (cls == "Static" && (::GetDlgCtrlID(c) & 0xFFFF) == 0xFFFF) text = c;
    }
    if (!text) return false;
    // A box caught while its thread is still busy is read again on the next look.
    if (!ReadTextOf(window, box.caption) || !ReadTextOf(text, box.text)) return false;
    // Set last, after both texts were read. On failure the caption may have changed already, so
    // the box counts only when the result is true.
    box.window = window;
    return true;
}

bool WaitForMessageBox(DWORD pid, MessageBoxInfo& box, DWORD timeoutMs) {
    WindowQuery query;
    query.pid = pid;
    query.className = "#32770";
    query.visibleOnly = true;
    return WaitUntil(
        [&] {
            // Other dialogs of the process may be open as well, so every look goes through all of
            // them until one reads as a message box.
            for (HWND w : FindWindows(query))
                if (ReadMessageBox(w, box)) return true;
            return false;
        },
        timeoutMs);
}

bool AnswerMessageBox(HWND window, int buttonId) {
    // Looking the button up first makes an answer that the box does not offer fail here, instead
    // of posting a command for it.
    HWND button = Child(window, buttonId);
    if (!button) return false;
    // The box ends on the button's command; posting it does not depend on the mouse.
    return ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

std::string AnswerNextMessageBox(DWORD pid, int buttonId, std::string* caption) {
    MessageBoxInfo box;
    // The marker text takes the place of the box's text, so a comparison in a test fails with the
    // reason in view.
    if (!WaitForMessageBox(pid, box)) return "<no message box>";
    if (caption) *caption = box.caption;
    AnswerMessageBox(box.window, buttonId);
    // Waits for the box to go, or the next call could find the same box again and take it for a
    // new one.
    WaitUntil([&] { return !::IsWindow(box.window); });
    return box.text;
}

// ---- common dialogs ----

bool CancelDialog(HWND dialog) {
    return ::IsWindow(dialog) && ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

bool FillOpenFileDialog(HWND dialog, const std::string& names) {
    HWND box = Child(dialog, 0x47C);
    if (!box) box = Child(dialog, 0x480);   // the older single edit
    // The names are sent and OK is posted afterwards, so the edit holds them before the dialog
    // acts on the command.
    if (!box || !SetTextOf(box, names)) return false;
    return ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0) != FALSE;
}

// Other dialogs share the class, so a tree view must be inside, together with a static showing the
// prompt. An empty prompt accepts any static.
HWND WaitForFolderBrowser(DWORD pid, const std::string& prompt, DWORD timeoutMs) {
    WindowQuery query;
    query.pid = pid;
    query.className = "#32770";
    query.visibleOnly = true;
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND w : FindWindows(query)) {
                if (!ChildOfClass(w, "SysTreeView32")) continue;
                for (HWND c : Children(w))
                    if (ClassOf(c) == "Static" && (prompt.empty() || TextOf(c) == prompt)) {
                        found = w;
                        return true;
                    }
            }
            return false;
        },
        timeoutMs);
    return found;
}

namespace {

// The text of the tree view's selected item (the item's memory lives in the target).
std::string SelectedTreeText(HWND tree) {
    DWORD_PTR item = 0;
    if (!::SendMessageTimeoutA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_NORMAL, kTimeoutMs, &item) || !item) return "";
    // One block holds both parts: the TVITEMA at its start and the text from byte 128, 640 bytes
    // in all. The offset must stay at least as large as the structure, or the text would overwrite
    // it.
    const size_t textOffset = 128, textSize = 512;
    RemoteBuffer remote(PidOf(tree), textOffset + textSize);
    TVITEMA info = {};
    info.mask = TVIF_TEXT;
    info.hItem = reinterpret_cast<HTREEITEM>(item);
    // The tree writes the text in its own process, so this has to be an address there, not one of
    // ours.
    info.pszText = static_cast<char*>(remote.Address(textOffset));
    info.cchTextMax = static_cast<int>(textSize - 1);
    DWORD_PTR ok = 0;
    if (!remote.Write(&info, sizeof info) ||
        !::SendMessageTimeoutA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote.Address()), SMTO_NORMAL,
                               kTimeoutMs, &ok) ||
        !ok)
        return "";
    // One byte more than is read, so the text ends in a zero even if the other side filled its
    // whole part.
    std::vector<char> text(textSize, '\0');
    remote.Read(text.data(), textSize - 1, textOffset);
    return text.data();
}

}  // namespace

// Waits for the tree to have a root, selects the folder until the tree shows it as selected, and
// only then presses OK. True means that OK was posted, not that the dialog has closed.
bool FillFolderBrowser(HWND dialog, const std::string& folder) {
    HWND tree = ChildOfClass(dialog, "SysTreeView32");
    if (!tree) return false;
    // The selection message carries a bare pointer that the system does not translate between
    // processes, so the path is placed in the dialog's process. The block has to last through all
    // the repeated selections.
    RemoteBuffer path(PidOf(dialog), folder.size() + 1);
    if (!path.Valid() || !path.Write(folder.c_str(), folder.size() + 1)) return false;
    // The tree shows only the last part of a path: "C:\docs\keys" gives "keys". Without a
    // backslash the search result plus one wraps to 0 and the whole string is kept.
    std::string leaf = folder.substr(folder.find_last_of('\\') + 1);
    // A selection walks the tree down to the folder and lists every folder it opens on the way (a
    // drive's root lists each of its folders' contents too), which takes as long as a busy machine
    // makes it: each selection is waited for until the browser has answered it, and repeated only
    // when the tree was not filled in yet. The time-outs only keep a browser that hangs from
    // hanging the test.
    auto filled = [&] {
        LRESULT root = SendTimed(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0, kSlowStepMs);
        // 0 means that the tree has no item yet, -1 that SendTimed ran into its time-out.
        return root != 0 && root != -1;
    };
    if (!WaitUntil(filled, kSlowStepMs)) return false;
    bool selected = WaitUntil(
        [&] {
            DWORD_PTR result = 0;
            // TRUE says that the pointer is a path string; FALSE would announce an item ID list.
            if (!::SendMessageTimeoutA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path.Address()),
                                       SMTO_NORMAL, kSlowStepMs, &result))
                return false;
            // Only the folder's own name is compared, ignoring case. If nothing is selected yet,
            // SelectedTreeText gives an empty string, which does not match a named folder, and the
            // selection is sent again.
            return lstrcmpiA(SelectedTreeText(tree).c_str(), leaf.c_str()) == 0;
        },
        kSlowStepMs, 100);
    if (!selected) return false;
    return ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0) != FALSE;
}

}  // namespace gui
