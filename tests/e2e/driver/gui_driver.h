// A small GUI driver for end-to-end tests: starts the real Corvane.exe under Wine and works its
// windows the way a person would, through Win32 only. Every wait has a time-out, so no test hangs.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gui {

constexpr DWORD kTimeoutMs = 10000;
// For a step whose length grows with the machine's load (a folder browser listing folders): long
// enough for a busy machine, short of CTest's time-out of a test.
constexpr DWORD kSlowStepMs = 90000;

// ---- paths and files ----

// The value of an environment variable, "" when unset.
std::string Env(const char* name);
// A Unix path as Win32 sees it under Wine ("/a/b" -> "Z:\a\b"); Win32 paths pass unchanged.
std::string ToWinPath(const std::string& path);
// A Win32 path as the host system names it under Wine; "" elsewhere.
std::string ToUnixPath(const std::string& path);
// Starts a program of the host system by its Unix path ("/usr/bin/mkfifo") with these arguments,
// for what Win32 cannot make (a FIFO). Wine gives no handle to wait on: the caller waits for the
// state the program makes. false: not under Wine, or the program is not there.
bool StartHostProgram(const std::string& program, const std::string& arguments);
// Folder of Corvane.exe (Win32 path, no trailing backslash).
std::string BinDir();
// CORVANE_TEST_TMP as a Win32 path (created), no trailing backslash.
std::string TestTmpDir();
// A fresh, empty folder TestTmpDir()\name (its old contents removed); no trailing backslash.
std::string FreshDir(const std::string& name);
// C:\corvane-e2e\name on the test prefix's own drive (created; FreshShortDir empties it first):
// a short path whatever folder the tree was built in, for PGP folders (PGP wants PGPPATH short).
std::string ShortDir(const std::string& name);
std::string FreshShortDir(const std::string& name);
// The short (8.3) form of an existing path, as Corvane hands paths to PGP; the path itself when
// it has none.
std::string ShortPath(const std::string& path);
bool MakeDirs(const std::string& path);
bool RemoveTree(const std::string& path);
bool FileExists(const std::string& path);
bool WriteFileText(const std::string& path, const std::string& text);
bool ReadFileText(const std::string& path, std::string& text);

// ---- waiting ----

// Polls the condition until it holds or the time-out passes; true when it held.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kTimeoutMs, DWORD pollMs = 20);
void Sleep(DWORD ms);

// ---- processes ----

// Processes whose parent is that process ("" = any name).
std::vector<DWORD> ChildProcesses(DWORD parent, const std::string& exeName = "");
// The command line another (32-bit) process was started with, read from its process block; ""
// when it cannot be read.
std::string CommandLineOf(DWORD pid);

struct StartOptions {
    std::string exe;                              // Win32 path
    std::string arguments;                        // appended after the quoted exe
    std::string currentDir;                       // "" = the caller's
    std::map<std::string, std::string> setEnv;    // added or replaced variables
    std::vector<std::string> unsetEnv;            // removed variables (PGPPATH ...)
};

class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Start(const StartOptions& options);
    bool Started() const { return m_process != nullptr; }
    bool Running() const;
    DWORD Pid() const { return m_pid; }
    HANDLE Handle() const { return m_process; }
    bool WaitExit(DWORD timeoutMs = kTimeoutMs);
    DWORD ExitCode() const;                       // STILL_ACTIVE while running
    // Ends it cleanly: WM_CLOSE to the given window (or to its unowned dialogs), cancel of any
    // dialogs it owns, then a wait; TerminateProcess on its own handle only as a last resort.
    // True when it ended without being killed.
    bool End(HWND mainWindow = nullptr, DWORD timeoutMs = kTimeoutMs);
    void Kill();
    void Release();                               // closes the handles (after it has ended)

private:
    HANDLE m_process = nullptr;
    DWORD m_pid = 0;
};

// ---- windows ----

struct WindowQuery {
    DWORD pid = 0;                 // 0 = any process
    std::string title;             // "" = any; else exact
    std::string className;         // "" = any; else exact
    bool visibleOnly = false;
    HWND owner = nullptr;          // non-null: only windows owned by it
};

// Top-level windows (owned ones included) matching the query, in Z order.
std::vector<HWND> FindWindows(const WindowQuery& query);
HWND FindWindowOf(const WindowQuery& query);
HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs = kTimeoutMs);
bool WaitForNoWindow(const WindowQuery& query, DWORD timeoutMs = kTimeoutMs);
// A shown top-level window of that process with exactly that title; null when none came.
HWND WaitForShownWindow(DWORD pid, const std::string& title, DWORD timeoutMs = kTimeoutMs);

std::string ClassOf(HWND window);
// WM_GETTEXT, works across processes. Some messages are not answered across processes under Wine
// (WM_GETICON); CallInProcess below sends them from inside the target.
std::string TextOf(HWND window);
bool SetTextOf(HWND window, const std::string& text);
DWORD PidOf(HWND window);
bool IsShown(HWND window);
HWND Child(HWND parent, int id);                  // direct or deeper child with that id
HWND ChildOfClass(HWND parent, const std::string& className, int index = 0);
std::vector<HWND> Children(HWND parent);          // all descendants

void PostCommand(HWND window, WORD id, WORD code = 0, HWND control = nullptr);
// SendMessage that gives up after the time-out (-1 then); for messages without pointers.
LRESULT SendTimed(HWND window, UINT msg, WPARAM wp = 0, LPARAM lp = 0, DWORD timeoutMs = kTimeoutMs);
LRESULT SendCommand(HWND window, WORD id, DWORD timeoutMs = kTimeoutMs);
// Waits until the control's thread has handled what was posted to it (and to its other windows)
// before: a colour posted now, with setColour, must come back from getColour. For a colour that
// nothing else sets, e.g. LVM_SETBKCOLOR / LVM_GETBKCOLOR.
bool WaitPostedHandled(HWND control, UINT setColour, UINT getColour);
// Posts BM_CLICK (a click that opens a modal dialog does not block the driver).
bool Click(HWND button);
bool ClickChild(HWND dialog, int id);

// ---- message boxes ----

struct MessageBoxInfo {
    HWND window = nullptr;
    std::string caption;
    std::string text;              // the static control 0xFFFF
};

// A message box (class "#32770" with a control 0xFFFF) of the process; pid 0 = any.
bool WaitForMessageBox(DWORD pid, MessageBoxInfo& box, DWORD timeoutMs = kTimeoutMs);
bool ReadMessageBox(HWND window, MessageBoxInfo& box);
// Presses the button with that id (IDOK, IDYES, IDNO, IDCANCEL ...).
bool AnswerMessageBox(HWND window, int buttonId);
// Waits for the process's next message box, answers it with the button and waits until it has
// gone; its text ("<no message box>" when none came) and caption.
std::string AnswerNextMessageBox(DWORD pid, int buttonId = IDOK, std::string* caption = nullptr);

// ---- common dialogs ----

bool CancelDialog(HWND dialog);                   // posts IDCANCEL
// Open-file dialog: file name box 0x47C, then OK.
bool FillOpenFileDialog(HWND dialog, const std::string& names);
// Folder browser: selects the folder in the tree (via BFFM_SETSELECTION in the target), then OK.
bool FillFolderBrowser(HWND dialog, const std::string& folder);
// The folder browser of the process carrying this prompt text.
HWND WaitForFolderBrowser(DWORD pid, const std::string& prompt, DWORD timeoutMs = kTimeoutMs);

// ---- memory of another process (list views and other pointer-carrying messages) ----

class RemoteBuffer {
public:
    RemoteBuffer(DWORD pid, size_t size);
    ~RemoteBuffer();
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    bool Valid() const { return m_address != nullptr; }
    void* Address(size_t offset = 0) const { return static_cast<char*>(m_address) + offset; }
    bool Write(const void* data, size_t size, size_t offset = 0);
    bool Read(void* data, size_t size, size_t offset = 0) const;
    // Leaves the memory to the target (which frees it itself, as with a drop handle).
    void Keep() { m_kept = true; }

private:
    HANDLE m_process = nullptr;
    void* m_address = nullptr;
    size_t m_size = 0;
    bool m_kept = false;
};

// Calls a user32 function of up to four 32-bit arguments on a new thread of that process and
// gives its result (for handles that only mean something there, e.g. GetSystemMenu).
bool CallInProcess(DWORD pid, const char* user32Function, DWORD a, DWORD b, DWORD c, DWORD d, DWORD& result);
// Whether the window or one of its children has something left to paint (asked in its process;
// true also when it cannot be asked).
bool PaintPending(HWND window);
// Has the window, its frame and its children paint themselves again at once, in their process.
bool RepaintNow(HWND window);

int ListViewCount(HWND list);
int ListViewColumns(HWND list);
std::string ListViewText(HWND list, int row, int column);
// Every row as the texts of its columns.
std::vector<std::vector<std::string>> ReadListView(HWND list);
std::vector<int> ListViewSelection(HWND list);
int ListViewImage(HWND list, int row);            // -2 when it cannot be read
RECT ListViewItemRect(HWND list, int row);    // the label, in client coordinates
// Right-clicks the row as a user would (cursor moved there first) and waits for its context menu.
HWND OpenRowMenu(HWND list, int row);
// Selects and focuses one row (clearing the others when only is set).
bool SelectListViewRow(HWND list, int row, bool only = true);

// ---- menus ----

struct MenuItem {
    UINT id = 0;
    std::string text;
    bool separator = false;
    bool popup = false;
    bool grayed = false;
    bool checked = false;
    bool isDefault = false;        // the bold item
    std::vector<MenuItem> items;   // the sub-menu of a pop-up item
};

// An open pop-up menu window ("#32768"); pid 0 = any.
HWND WaitForPopupMenu(DWORD pid, DWORD timeoutMs = kTimeoutMs);
// The items of an open pop-up menu window (sub-menus included), read in the owner's process.
bool ReadPopupMenu(HWND menuWindow, std::vector<MenuItem>& items);
// A menu of another process by handle (menu handles are not readable across processes, so the
// reading runs on a thread of that process).
bool ReadMenu(DWORD pid, HMENU menu, std::vector<MenuItem>& items);
// The system menu of another process's window.
bool ReadSystemMenu(HWND window, std::vector<MenuItem>& items);
// Closes open pop-up menus with Escape presses; true when none is left.
bool CloseMenus(DWORD pid);
// Chooses the item with that command in an open pop-up menu with the keyboard: Down until it is
// highlighted, Right into sub-menus, Enter. True when the menu closed after Enter.
bool ChooseMenuItem(HWND menuWindow, UINT id);
// Right-clicks the row of the list in the window of process pid and chooses the command in its
// menu. A pointer move that reaches the list late can leave it without a row under the pointer and
// show the menu of the empty area, which a user would close and open again; so does this.
bool ChooseOnRow(DWORD pid, HWND window, HWND list, int row, UINT id);
// Flattened texts of the items ("&" kept), sub-menus as "Parent/Child"; separators as "-".
std::vector<std::string> MenuTexts(const std::vector<MenuItem>& items);

// ---- clipboard (CF_TEXT) ----

bool SetClipboardText(const std::string& text);
bool GetClipboardText(std::string& text);         // false when there is no text
bool EmptyClipboardNow();

// ---- mouse (real input: the cursor moves, the window under it gets the clicks) ----

bool ClickAt(POINT screen, bool right = false);
// Presses the left button at from, moves to to in steps, releases.
bool DragMouse(POINT from, POINT to);
POINT CenterOf(const RECT& rect);
// A screen point of the window where WM_NCHITTEST answers hit (HTMINBUTTON, HTBOTTOMRIGHT ...).
bool FindHitTest(HWND window, int hit, POINT& screen);
// A toolbar button's rectangle in screen coordinates (TB_GETITEMRECT in the toolbar's process).
bool ToolbarButtonRect(HWND toolbar, int index, RECT& screen);

// ---- keyboard ----

// Brings the window to the front (for keys that go to the focused window).
bool BringToFront(HWND window);
// Presses the modifiers (MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN) and the key, then releases all.
bool PressKey(UINT modifiers, WORD vk);
bool PressShiftF10(HWND window);

// ---- registry (current user; the test prefix is private to the run) ----

namespace reg {
bool KeyExists(const std::string& path);
bool ValueExists(const std::string& path, const std::string& name);
bool ReadString(const std::string& path, const std::string& name, std::string& value);
bool ReadDword(const std::string& path, const std::string& name, DWORD& value);
bool ValueType(const std::string& path, const std::string& name, DWORD& type);
bool WriteString(const std::string& path, const std::string& name, const std::string& value);
bool WriteDword(const std::string& path, const std::string& name, DWORD value);
bool DeleteValue(const std::string& path, const std::string& name);
bool DeleteTree(const std::string& path);         // true also when it was not there
std::vector<std::string> SubKeys(const std::string& path);
}  // namespace reg

// ---- shell ----

// Posts WM_DROPFILES to the window with the paths, as the explorer does (the block is written
// into the target's memory).
bool DropFiles(HWND target, const std::vector<std::string>& paths);
// A hash of the screen's pixels in the rectangle (to tell two icons apart).
DWORD ScreenHash(const RECT& rect);

// ---- screenshots ----

// Saves the whole screen as TestTmpDir()\screens\<name>.bmp and returns its path ("" on failure).
std::string SaveScreenshot(const std::string& name);
// Saves one window's rectangle of the screen.
std::string SaveWindowShot(HWND window, const std::string& name);
// The screen's pixels in the rectangle, rows from the top (0x00RRGGBB); empty when unreadable.
std::vector<DWORD> ScreenPixels(const RECT& rect);

}  // namespace gui

// ---- Corvane itself ----

namespace corvane {

extern const char kMainTitle[];          // "Corvane 1.42"
extern const char kDialogClass[];        // "#32770"
extern const char kSettingsKey[];        // Software\Quellmark\Corvane\corvane.exe
extern const char kCompanyKey[];         // Software\Quellmark
extern const char kRunKey[];             // Software\Microsoft\Windows\CurrentVersion\Run
extern const char kRunValue[];           // "Corvane"
extern const char kMutexName[];
extern const char kPgpPrompt[];          // the start-up prompt for PGP's folder

// Packed `Boolean` defaults and single bits (bit n has mask 1 << (n-1)).
constexpr DWORD Bit(int n) { return 1u << (n - 1); }
extern const DWORD kDefaultBoolean;
constexpr int kBitAlwaysOnTop = 1;
constexpr int kBitRememberPosition = 16;
constexpr int kBitRunAtStartup = 18;
constexpr int kBitSaveSettingsOnExit = 19;
constexpr int kBitHideOnStartup = 23;

// Removes every stored setting, the Run value and the file dialog's last folder (a first start).
void WipeSettings();
// A short folder (ShortDir("pgp")) holding a pgp.exe (the stand-in when built), ending with "\".
std::string PgpFolder();
// Whether the PGP stand-in has been built (CORVANE_PGPSTUB).
bool StandInBuilt();
// A folder holding the tests' sample rings (pubring.pgp, secring.pgp) and Oscar's key file
// (oscar.asc), written afresh by this call.
std::string SampleRings();
// PgpFolder() with the rings of that folder (pubring.pgp, secring.pgp) copied in.
std::string PgpFolderWithRings(const std::string& rings);
// A run with the stand-in and the sample rings: settings wiped, PGPPath = pgp (the stand-in's
// folder, its log removed), DefaultFolder = work (fresh, TestTmpDir()\workName), DefaultUserID
// 0x40B7B329, PGPTimeOut 20 s. Returns why the test must be skipped, or "" when all is ready.
std::string PrepareStandInRun(const std::string& workName, std::string& pgp, std::string& work);
// The "Recipient" dialog of that Corvane once its key list (1090) has rows; null when none came.
HWND WaitForRecipientList(DWORD pid, HWND& list);
// The text of that Corvane's results window with this title, which is then closed with OK.
std::string ReadAndCloseResults(DWORD pid, const std::string& title);
// Seeds PGPPath so that start-up does not ask for PGP.
bool SeedPgpPath(const std::string& folder = PgpFolder());
bool SeedBoolean(DWORD value);

// A PGP run of that Corvane has ended and Corvane has taken the end in: no batch interpreter of its
// is left and its toolbar buttons are enabled again (until then a command is refused as during
// the run).
bool WaitRunTakenIn(DWORD corvanePid, HWND mainWindow, DWORD timeoutMs = gui::kTimeoutMs);
// Answers the "pause" of a visible PGP run of that Corvane: the stand-in of PgpFolder() types Enter
// into the console of Corvane's batch interpreter.
bool AnswerConsolePause(DWORD corvanePid, DWORD timeoutMs = gui::kTimeoutMs, int presses = 1);
// The same for the batch file's own "pause" after PGP, pressed only once its prompt shows: PGP
// may still be running after it has written its results and would take the key.
bool AnswerBatchPause(DWORD corvanePid, DWORD timeoutMs = gui::kTimeoutMs);
// Types the answers into that console once it runs pgp.exe (Enter written as a backslash and "r"; no
// double quotes).
bool TypeIntoConsole(DWORD corvanePid, const std::string& escaped, DWORD timeoutMs = gui::kTimeoutMs);
// Whether a Corvane holds the single-instance mutex.
bool InstanceRunning();
// Ends any Corvane a killed earlier test left running (by its recorded process ID), then waits
// until no Corvane holds the mutex; false when one still does.
bool NoEarlierInstance();
// Records a Corvane as started by that test process (App::Start records its own).
void RecordRun(DWORD tester, DWORD pid);
// Icons in Wine's stand-alone notification area (the test session has no other tray).
int TrayIconCount();
// The one visible icon there (Corvane's), its screen rectangle, and its tip text.
HWND TrayIconWindow();
bool TrayIconRect(RECT& rect);
std::string TrayTip();
// The text of the balloon the tray shows for the icon ("<no balloon>" when none is shown).
std::string TrayBalloon();
// A hash of the icon's pixels as the tray shows it after a full repaint (0 when there is none).
DWORD TrayIconPixels();
// Real mouse input on the icon: a move over it, or a click (never part of a double click).
bool MoveOverTrayIcon();
bool ClickTrayIcon(bool right = false);

class App {
public:
    App() = default;
    ~App();                                   // closes it (WM_CLOSE, then kill as a last resort)
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Starts Corvane.exe (by default in the bin folder, environment without PGPPATH), unless
    // alongside is set first waiting until any earlier Corvane has gone. Does not wait for its window.
    bool Start(gui::StartOptions options = gui::StartOptions(), bool alongside = false);
    // Waits for the main window (hidden or not) and returns it.
    HWND WaitMainWindow(DWORD timeoutMs = gui::kTimeoutMs);
    // Waits until the main window is visible.
    bool WaitVisible(DWORD timeoutMs = gui::kTimeoutMs);
    // Start + main window visible (a seeded PGPPath is assumed).
    bool StartReady(gui::StartOptions options = gui::StartOptions());
    HWND Main() const { return m_main; }
    DWORD Pid() const { return m_process.Pid(); }
    gui::Process& Proc() { return m_process; }
    // WM_CLOSE to the main window and a wait for the process; true when it ended on its own.
    bool Close(DWORD timeoutMs = gui::kTimeoutMs);

private:
    gui::Process m_process;
    HWND m_main = nullptr;
};

}  // namespace corvane
