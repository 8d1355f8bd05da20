// The text windows, run modally on the test's thread and worked from a second thread as a user
// would: the results window, the clipboard editor, the text prompt, the about box and the
// open-file dialog of the file commands.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/win32/clipboard_editor.h"
#include "app/win32/open_files_dialog.h"
#include "app/win32/text_input_dialog.h"
#include "procedure_test_support.h"
#include "resource.h"

namespace {

using namespace procedure_test;
using settings_test::MessageCapture;

// Carries the wanted title into EnumWindows and the match out again through the one LPARAM. The
// title is borrowed and must outlive the enumeration.
struct WindowSearch {
    const std::string* title;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match; TRUE asks for the next window.
BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM lp) {
    WindowSearch* s = reinterpret_cast<WindowSearch*>(lp);
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    // The process check keeps a window of the same title in another program from being taken. The
    // visibility check passes over a dialog that has been created but is not yet shown.
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd) && CWindow::WindowText(hwnd) == *s->title) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of this process (any thread) with that title, or null after the time-out.
HWND WaitForWindow(const std::string& title, DWORD timeoutMs = 5000) {
    // Only the sleeps are counted: 5000 ms means 500 tries, and the real wait is a little longer.
    for (DWORD waited = 0; waited < timeoutMs; waited += 10) {
        // Starts each round with no match, so a null after the enumeration means that this round
        // found nothing.
        WindowSearch search = {&title, nullptr};
        ::EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        ::Sleep(10);
    }
    return nullptr;
}

// A message box of this process owned by the window (passed in lp) is answered with OK.
BOOL CALLBACK CloseBoxOwnedBy(HWND hwnd, LPARAM lp) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    // A message box opened over the window is owned by it, so the owner tells it from other
    // windows of the test. OK is posted, not sent, so a busy box cannot hold up the enumeration.
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd) &&
        ::GetWindow(hwnd, GW_OWNER) == reinterpret_cast<HWND>(lp))
        ::PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    // Goes on after a match, so every such box is answered in one pass.
    return TRUE;
}

// Waits for the window to be destroyed; one that is merely hidden still counts as present.
bool WaitUntilGone(HWND hwnd, DWORD timeoutMs = 3000) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 10) {
        if (!::IsWindow(hwnd)) return true;
        ::Sleep(10);
    }
    return false;
}

// Runs the modal call on this thread while `drive` works the window titled `title` from another.
// drive returns after the action that should close the window; when it does not close, the
// window is cancelled so the test ends, and the result says so.
bool RunModal(const std::string& title, const std::function<void()>& modal,
              const std::function<void(HWND)>& drive) {
    // Written by the driver and read here only after the join, so it needs no lock. It also stays
    // false when the window never appeared.
    bool closed = false;
    std::thread driver([&] {
        HWND window = WaitForWindow(title);
        if (!window) return;
        drive(window);
        closed = WaitUntilGone(window);
        // Rescue for a window that did not close: up to 100 rounds of 50 ms, each answering the
        // boxes in front before cancelling the window itself. Since closed was set before, a
        // successful rescue still reports a failure.
        for (int i = 0; i < 100 && ::IsWindow(window); ++i) {
            ::EnumWindows(CloseBoxOwnedBy, reinterpret_cast<LPARAM>(window));
            ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            ::Sleep(50);
        }
    });
    // The modal call blocks this thread until its window is closed, so the driver must already be
    // running. Its windows belong to this thread, and messages sent by the driver are handled
    // here.
    modal();
    // The driver uses this function's variables by reference, so it must end before they go out of
    // scope.
    driver.join();
    return closed;
}

// Posts the click and returns before it is handled. This suits the last action of a drive
// function, which closes the window.
void Click(HWND dialog, int id) { ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
// Sends the click and returns only when the handler has finished, so its effect can be read on the
// next line.
void ClickNow(HWND dialog, int id) { ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Windows reports a control as visible only if its parents are too, so this must be asked while
// the dialog is showing.
bool Visible(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }
std::string ItemText(HWND dialog, int id) { return CWindow::WindowText(::GetDlgItem(dialog, id)); }

std::string FontFace(HWND control) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
    LOGFONTA lf = {};
    if (!font || !::GetObjectA(font, sizeof lf, &lf)) return "<none>";
    return lf.lfFaceName;
}

// How the user leaves the results window.
enum class Leave { Ok, Yes, Escape, CloseBox };

void LeaveBy(HWND dialog, Leave how) {
    switch (how) {
    case Leave::Ok: Click(dialog, IDOK); break;
    // In question mode the Yes button carries the id IDCANCEL. Escape and the close box therefore
    // also answer yes, as the table of the test below expects.
    case Leave::Yes: Click(dialog, IDCANCEL); break;
    // The key goes to a control and not to the dialog, so that the modal message loop sees it as a
    // real key press and turns it into a cancel.
    case Leave::Escape: ::PostMessageA(::GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_ESCAPE, 0); break;
    case Leave::CloseBox: ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
}

TEST(ResultsWindow, ShowsTheTextAndAnswersInEachMode) {
    // The first three members before the answer are the input; answer, copyShown, yesShown and
    // okText are what must come of it. Copying is hidden in question mode even where it is
    // allowed, as the fourth row shows.
    struct Case {
        bool copyAllowed, question;
        Leave leave;
        bool answer;
        bool copyShown, yesShown;
        const char* okText;
    } cases[] = {
        {true, false, Leave::Ok, false, true, false, "OK"},
        {false, false, Leave::Ok, false, false, false, "OK"},
        {true, false, Leave::Escape, false, true, false, "OK"},
        {true, true, Leave::Ok, false, false, true, "&No"},  // "No"
        {false, true, Leave::Yes, true, false, true, "&No"},
        {false, true, Leave::Escape, true, false, true, "&No"},
        {false, true, Leave::CloseBox, true, false, true, "&No"},
    };
    TestDialog d;
    for (const Case& c : cases) {
        // Ties the font to the mode, so the rows cover both settings: fixed font for plain
        // results, the other one for questions.
        d.FixedFontResults = c.question ? 0 : 1;
        // Starts as the opposite of the expected answer, so a call that never delivers one fails
        // the check.
        bool answer = !c.answer;
        bool copyShown = false, yesShown = false;
        std::string okText, shown, face;
        bool closed = RunModal(
            "Check signature",
            [&] { answer = d.ShowResults("Good signature\nfrom \"Alice\".", "Check signature", c.copyAllowed, c.question); },
            [&](HWND w) {
                // Everything is read before leaving, because the controls are gone once the window
                // closes.
                copyShown = Visible(w, IDC_RESULTS_COPY);
                yesShown = Visible(w, IDCANCEL);
                okText = ItemText(w, IDOK);
                shown = ItemText(w, IDC_RESULTS_EDIT);
                face = FontFace(::GetDlgItem(w, IDC_RESULTS_EDIT));
                LeaveBy(w, c.leave);
            });
        SCOPED_TRACE(testing::Message() << "copy " << c.copyAllowed << " question " << c.question << " leave "
                                        << static_cast<int>(c.leave));
        EXPECT_TRUE(closed);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(copyShown, c.copyShown);
        EXPECT_EQ(yesShown, c.yesShown);
        EXPECT_EQ(okText, c.okText);
        // The text was given with a lone line feed; an edit control breaks lines only at CR LF, so
        // it must have been converted for display.
        EXPECT_EQ(shown, "Good signature\r\nfrom \"Alice\".");
        if (d.FixedFontResults)
            EXPECT_EQ(face, "Courier New");
        else
            EXPECT_NE(face, "Courier New");
    }
}

TEST(ResultsWindow, CopiesTheGivenTextAndStaysOpen) {
    TestDialog d;
    MessageCapture capture;
    // A known text beforehand shows that the copy really replaced the clipboard.
    ASSERT_TRUE(SetClipboardText("before"));
    const std::string text = "Key fingerprint =\n 12 34 56\n";
    std::string afterCopy, afterFailedCopy;
    bool stillOpen = false;
    bool closed = RunModal(
        "Key fingerprint", [&] { d.ShowResults(text, "Key fingerprint", true, false); },
        [&](HWND w) {
            // A selection in the window does not change what is copied.
            ::SendMessageA(::GetDlgItem(w, IDC_RESULTS_EDIT), EM_SETSEL, 0, 3);
            ClickNow(w, IDC_RESULTS_COPY);
            afterCopy = ClipboardText();
            {
                // Keeps the clipboard occupied during the second click, so this copy fails. The
                // block ends before the clipboard is read again below.
                ClipboardHolder other;
                ClickNow(w, IDC_RESULTS_COPY);
            }
            afterFailedCopy = ClipboardText();
            stillOpen = ::IsWindowVisible(w) != FALSE;
            Click(w, IDOK);
        });
    EXPECT_TRUE(closed);
    // Compared with the text as given, with its lone line feeds: the copy comes neither from the
    // selection nor from the converted text in the control.
    EXPECT_EQ(afterCopy, text);
    // The failed attempt left the result of the first copy in place.
    EXPECT_EQ(afterFailedCopy, text);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].caption, "Corvane Error 008");
    // Position 0 means the message begins with this text; what follows it is left open.
    EXPECT_EQ(capture.messages()[0].text.find("Couldn't open clipboard.\n"), 0u);
}

// Asks a new multi-line edit control for its limit, so the tests below follow the system they run
// on instead of a fixed number.
int DefaultEditLimit() {
    HWND edit = ::CreateWindowA("EDIT", "", WS_POPUP | ES_MULTILINE, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
    int limit = static_cast<int>(::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0));
    ::DestroyWindow(edit);
    return limit;
}

// Each run makes its own editor, so nothing typed in one carries over to the next. A window that
// had to be forced shut fails the test here.
void RunEditor(const std::function<void(HWND)>& drive) {
    CClipboardEditor editor;
    EXPECT_TRUE(RunModal("Clipboard editor", [&] { editor.DoModal(); }, drive));
}

TEST(ClipboardEditor, RefreshSaveAndCancel) {
    MessageCapture capture;
    std::string shown, afterRefresh, kept;

    // Cancel leaves the clipboard alone, whatever was typed.
    ASSERT_TRUE(SetClipboardText("one\r\ntwo"));
    RunEditor([&](HWND w) {
        shown = ItemText(w, IDC_EDITOR_EDIT);
        ::SetDlgItemTextA(w, IDC_EDITOR_EDIT, "typed");
        Click(w, IDCANCEL);
    });
    EXPECT_EQ(shown, "one\r\ntwo");
    EXPECT_EQ(ClipboardText(), "one\r\ntwo");

    // Refresh reloads a changed clipboard, and keeps the editor's text when there is none.
    RunEditor([&](HWND w) {
        // Changes the clipboard while the editor is open, so only a refresh can bring the new text
        // in.
        SetClipboardText("three");
        ClickNow(w, IDC_EDITOR_REFRESH);
        afterRefresh = ItemText(w, IDC_EDITOR_EDIT);
        EmptyTheClipboard();
        ::SetDlgItemTextA(w, IDC_EDITOR_EDIT, "kept");
        // With no text on the clipboard the refresh must not clear the field, or the user's work
        // would be lost.
        ClickNow(w, IDC_EDITOR_REFRESH);
        kept = ItemText(w, IDC_EDITOR_EDIT);
        Click(w, IDCANCEL);
    });
    EXPECT_EQ(afterRefresh, "three");
    EXPECT_EQ(kept, "kept");
    EXPECT_EQ(ClipboardText(), "<no text>");

    // Save puts the edited text on the clipboard; saving an empty editor empties it.
    RunEditor([&](HWND w) {
        ::SetDlgItemTextA(w, IDC_EDITOR_EDIT, "saved\r\ntext");
        Click(w, IDOK);
    });
    EXPECT_EQ(ClipboardText(), "saved\r\ntext");
    RunEditor([&](HWND w) {
        ::SetDlgItemTextA(w, IDC_EDITOR_EDIT, "");
        Click(w, IDOK);
    });
    // Saving nothing leaves the clipboard without any text format, which "<no text>" tells apart
    // from an empty text.
    EXPECT_EQ(ClipboardText(), "<no text>");

    // Lone line feeds are shown as lines.
    ASSERT_TRUE(SetClipboardText("a\nb"));
    RunEditor([&](HWND w) {
        shown = ItemText(w, IDC_EDITOR_EDIT);
        Click(w, IDCANCEL);
    });
    EXPECT_EQ(shown, "a\r\nb");

    // A clipboard held by another program: the error, and the editor still closes.
    RunEditor([&](HWND w) {
        // The click has to be sent and not posted: Save must run while this object still holds the
        // clipboard, and it lets go at the end of the block.
        ClipboardHolder other;
        ClickNow(w, IDOK);
    });
    // One message for the whole test, so the runs before this last one, with the refresh from an
    // empty clipboard among them, raised no error.
    EXPECT_EQ(capture.messages().size(), 1u);
    for (const auto& m : capture.messages()) EXPECT_EQ(m.caption, "Corvane Error 008");
}

TEST(ClipboardEditor, ShowsOnlyWhatItsEditControlHolds) {
    const int limit = DefaultEditLimit();
    ASSERT_GT(limit, 0);
    std::string warning;
    size_t shownChars = 0;

    // The two sides of the limit: exactly full gives no warning, five characters more does.
    struct Case {
        size_t length;
        bool warned;
    } cases[] = {{static_cast<size_t>(limit), false}, {static_cast<size_t>(limit) + 5, true}};
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        // The different last character marks the end of the text, so a clipboard cut short could
        // not pass for the whole one.
        text.back() = 'y';
        ASSERT_TRUE(SetClipboardText(text));
        warning.clear();
        // Runs beside the driver inside RunEditor, because the warning blocks the editor's thread
        // and has to be answered independently.
        std::thread warningCloser([&, c] {
            // A warning that should not come is waited for only 300 ms, so the row without one
            // costs little time.
            HWND box = WaitForWindow("Corvane Warning", c.warned ? 5000 : 300);
            if (!box) return;
            warning = ItemText(box, 0xFFFF);
            ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        RunEditor([&](HWND w) {
            shownChars = ItemText(w, IDC_EDITOR_EDIT).size();
            Click(w, IDOK);  // unchanged
        });
        warningCloser.join();
        SCOPED_TRACE(c.length);
        // For the longer text this is the limit, so the five extra characters are missing from the
        // window.
        EXPECT_EQ(shownChars, std::min(c.length, static_cast<size_t>(limit)));
        EXPECT_EQ(warning, c.warned ? "Only first " + std::to_string(limit) + " characters are shown." : "");
        // Saving the unchanged first part would lose the rest: the clipboard stays whole.
        EXPECT_EQ(ClipboardText(), text);
    }

    // Once the user has edited the first part, Save replaces the clipboard with it.
    std::thread warningCloser([&] {
        // The clipboard still holds the overlong text of the last row, so opening the editor warns
        // once more.
        HWND box = WaitForWindow("Corvane Warning");
        if (box) ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    RunEditor([&](HWND w) {
        // Selects the first character and replaces it with "z", which changes the text in place as
        // typing would.
        HWND edit = ::GetDlgItem(w, IDC_EDITOR_EDIT);
        ::SendMessageA(edit, EM_SETSEL, 0, 1);
        ::SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("z"));
        Click(w, IDOK);
    });
    warningCloser.join();
    // One "z" and limit - 1 times "x" make exactly limit characters. The hidden rest, with its "y"
    // at the end, is gone.
    EXPECT_EQ(ClipboardText(), "z" + std::string(static_cast<size_t>(limit) - 1, 'x'));
}

// Gives the control's rectangle in the dialog's client coordinates. A null source window means the
// screen, and the 2 converts both corners.
RECT ChildRect(HWND dialog, int id) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(ClipboardEditor, KeepsItsMinimumSizeAndLaysOutItsControls) {
    ASSERT_TRUE(SetClipboardText("sizing"));
    // Each row is a rectangle offered during a drag and what must become of it. The smallest size
    // is 300 by 200, and the edge being dragged gives way: 150 by 80 pulled at the bottom right
    // grows right and down to (400, 300), while 250 by 180 pulled at the top left keeps that
    // corner and moves left and top back to 100.
    struct Drag {
        WPARAM edge;
        RECT dragged, expected;
    } drags[] = {
        {WMSZ_BOTTOMRIGHT, {100, 100, 250, 180}, {100, 100, 400, 300}},
        {WMSZ_TOPLEFT, {150, 120, 400, 300}, {100, 100, 400, 300}},
        {WMSZ_RIGHT, {100, 100, 400, 320}, {100, 100, 400, 320}},  // big enough: unchanged
        {WMSZ_BOTTOM, {100, 100, 401, 290}, {100, 100, 401, 300}},
    };
    std::vector<RECT> results;
    SIZE afterSetPos = {};
    RECT client = {}, edit = {}, save = {}, cancel = {}, refresh = {};
    RunEditor([&](HWND w) {
        for (const Drag& d : drags) {
            // Works on a copy, because the window answers WM_SIZING by changing the rectangle it
            // is handed.
            RECT r = d.dragged;
            ::SendMessageA(w, WM_SIZING, d.edge, reinterpret_cast<LPARAM>(&r));
            results.push_back(r);
        }
        ::SetWindowPos(w, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
        // Setting the size by a call sends no WM_SIZING, so the 120 by 90 asked for above shows
        // whether the minimum also holds outside a drag.
        RECT frame;
        ::GetWindowRect(w, &frame);
        afterSetPos = {frame.right - frame.left, frame.bottom - frame.top};
        ::SetWindowPos(w, nullptr, 0, 0, 520, 410, SWP_NOMOVE | SWP_NOZORDER);
        ::GetClientRect(w, &client);
        edit = ChildRect(w, IDC_EDITOR_EDIT);
        save = ChildRect(w, IDOK);
        cancel = ChildRect(w, IDCANCEL);
        refresh = ChildRect(w, IDC_EDITOR_REFRESH);
        Click(w, IDCANCEL);
    });
    ASSERT_EQ(results.size(), 4u);
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].left, drags[i].expected.left);
        EXPECT_EQ(results[i].top, drags[i].expected.top);
        EXPECT_EQ(results[i].right, drags[i].expected.right);
        EXPECT_EQ(results[i].bottom, drags[i].expected.bottom);
    }
    EXPECT_GE(afterSetPos.cx, 300);
    EXPECT_GE(afterSetPos.cy, 200);

    // The height depends on the dialog's font, so it is measured rather than assumed.
    const int buttonHeight = cancel.bottom - cancel.top;
    EXPECT_EQ(edit.left, 8);
    EXPECT_EQ(edit.top, 8);
    EXPECT_EQ(edit.right - edit.left, client.right - 16);
    // With a client height H, buttons of height B and an edge of 2 pixels, the edit field is H - B
    // - 20 high and ends at H - B - 12. The buttons then start 6 below it and end 6 above the
    // bottom.
    EXPECT_EQ(edit.bottom - edit.top, client.bottom - buttonHeight - 2 * ::GetSystemMetrics(SM_CYEDGE) - 16);
    for (const RECT& b : {save, cancel, refresh}) EXPECT_EQ(b.top, edit.bottom + 6);
    EXPECT_EQ(cancel.right, edit.right);
    EXPECT_EQ(save.right, cancel.left - 6);
    EXPECT_EQ(refresh.left, edit.left);
}

TEST(TextInput, OkOnlyWithTextAndTheRetrievePrompt) {
    CTextInputDialog input;
    input.caption = "New group";
    input.label = "Type in the name of the group.";
    // Each start value is the opposite of what is expected, so a reading that never took place
    // fails.
    bool okAtStart = true, okWithText = false, okCleared = true;
    std::string label;
    INT_PTR result = 0;
    EXPECT_TRUE(RunModal("New group", [&] { result = input.DoModal(); }, [&](HWND w) {
        label = ItemText(w, IDC_TEXT_INPUT_LABEL);
        okAtStart = ::IsWindowEnabled(::GetDlgItem(w, IDOK)) != FALSE;
        ::SetDlgItemTextA(w, IDC_TEXT_INPUT_EDIT, "Friends");
        okWithText = ::IsWindowEnabled(::GetDlgItem(w, IDOK)) != FALSE;
        ::SetDlgItemTextA(w, IDC_TEXT_INPUT_EDIT, "");
        okCleared = ::IsWindowEnabled(::GetDlgItem(w, IDOK)) != FALSE;
        // A sent command reaches the handler although the button is disabled. The dialog must stay
        // open, since the next steps still need it.
        ClickNow(w, IDOK);  // Enter on an empty field does nothing
        ::SetDlgItemTextA(w, IDC_TEXT_INPUT_EDIT, "Friends");
        Click(w, IDOK);
    }));
    EXPECT_EQ(label, "Type in the name of the group.");
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okWithText);
    EXPECT_FALSE(okCleared);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(input.text, "Friends");

    // "Retrieve key from server...": the typed text becomes the recipients; Cancel changes nothing.
    // OK also starts the key-server worker, which is stopped again at once.
    TestDialog d;
    // The worker needs its events before OK can start it, so the test makes them. The cancel event
    // is manual-reset and stays set once signalled; the other two reset themselves after one wait.
    KeyServerJob& job = d.keyServerJob;
    job.cancelledEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    job.failedEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    job.cancelEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (bool ok : {true, false}) {
        d.Recipients.clear();
        label.clear();
        EXPECT_TRUE(RunModal("Retrieve key from server", [&] { d.OnOtherCommand(ID_KEY_RETRIEVE); }, [&](HWND w) {
            label = ItemText(w, IDC_TEXT_INPUT_LABEL);
            ::SetDlgItemTextA(w, IDC_TEXT_INPUT_EDIT, "0x1234ABCD");
            Click(w, ok ? IDOK : IDCANCEL);
        }));
        EXPECT_EQ(label, "Key ID or e-mail address");
        EXPECT_EQ(d.Recipients, ok ? "0x1234ABCD" : "");
        // A worker exists only after OK; cancelling must not start one.
        EXPECT_EQ(d.KeyServerThread != nullptr, ok);
        // Called after Cancel too, where there is no worker to stop. It must come before the next
        // round and before the events are closed.
        d.StopKeyServerWorker();
        EXPECT_FALSE(d.KeyServerThread);
    }
    for (HANDLE e : {job.cancelledEvent, job.failedEvent, job.cancelEvent}) ::CloseHandle(e);
}

TEST(AboutBox, ShowsThePictureAndClosesOnAClick) {
    TestDialog d;
    SIZE picture = {};
    SIZE client = {};
    EXPECT_TRUE(RunModal("About Corvane", [&] { d.OnOtherCommand(ID_ABOUT); }, [&](HWND w) {
        HWND control = ::GetDlgItem(w, IDC_ABOUT_PICTURE);
        // The control only lends out its bitmap, so it is measured here and not deleted.
        HBITMAP image = reinterpret_cast<HBITMAP>(::SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP info = {};
        // Without a picture the size stays 0 by 0 and the checks below fail.
        if (image && ::GetObjectA(image, sizeof info, &info)) picture = {info.bmWidth, info.bmHeight};
        RECT r;
        ::GetClientRect(w, &r);
        client = {r.right, r.bottom};
        ::PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        ::PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    }));
    EXPECT_EQ(picture.cx, 240);
    EXPECT_EQ(picture.cy, 120);
    // The client area is exactly as large as the picture, so no margin shows around it.
    EXPECT_EQ(client.cx, 240);
    EXPECT_EQ(client.cy, 120);
}

// Opens the folder in the file dialog (it may remember another one, and may still be filling
// its view when it shows), then chooses the names.
void ChooseFiles(HWND dialog, const std::string& folder, const std::string& typed) {
    // Entering a folder's path and pressing OK changes to it without closing the dialog. This is
    // repeated for up to about 5 seconds, until the dialog itself reports that folder.
    for (int attempt = 0; attempt < 50; ++attempt) {
        ::SetDlgItemTextA(dialog, 0x47C, folder.c_str());
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        char now[MAX_PATH] = {};
        ::SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof now, reinterpret_cast<LPARAM>(now));
        // Compared without regard to case, since the dialog may spell the same Windows path
        // differently.
        if (_stricmp(now, folder.c_str()) == 0) break;
        ::Sleep(100);
    }
    ::SetDlgItemTextA(dialog, 0x47C, typed.c_str());
    Click(dialog, IDOK);
}

TEST(FileCommands, OpenDialogReturnsThePathsInOrder) {
    InFreshFolder here("text windows open files");
    for (const char* name : {"a.txt", "b c.txt"}) ASSERT_TRUE(settings_test::WriteBytes(name, "x"));
    // An empty typed text stands for pressing Cancel. The row with 20 characters has a buffer too
    // small for the folder and both names, which must come back as TooMany and not as a shortened
    // list.
    struct Case {
        std::string typed;
        size_t bufferChars;
        OpenFilesResult result;
        std::vector<std::string> paths;
    } cases[] = {
        {"\"b c.txt\" \"a.txt\"", kFileNameBufferChars, OpenFilesResult::Chosen,
         {here.folder + "\\b c.txt", here.folder + "\\a.txt"}},
        {"a.txt", kFileNameBufferChars, OpenFilesResult::Chosen, {here.folder + "\\a.txt"}},
        {"\"b c.txt\" \"a.txt\"", 20, OpenFilesResult::TooMany, {}},
        {"", kFileNameBufferChars, OpenFilesResult::Cancelled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::vector<std::string> paths;
        // No row expects NoMemory, so a result that was never set is noticed.
        OpenFilesResult result = OpenFilesResult::NoMemory;
        EXPECT_TRUE(RunModal("Decrypt", [&] {
            result = AskOpenFiles(nullptr, "Encrypted Files (*.pgp, *.as*)|*.pgp; *.as*|All Files (*.*)|*.*||",
                                  "Decrypt", paths, c.bufferChars);
        }, [&](HWND w) {
            if (c.typed.empty()) {
                Click(w, IDCANCEL);
                return;
            }
            ChooseFiles(w, here.folder, c.typed);
        }));
        EXPECT_EQ(result, c.result);
        if (c.result == OpenFilesResult::Chosen) {
            ASSERT_EQ(paths.size(), c.paths.size());
            // The order is that of the typed names, "b c.txt" before "a.txt", and is not sorted.
            for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(_stricmp(paths[i].c_str(), c.paths[i].c_str()), 0) << paths[i];
        }
    }
}

// A main window with the wipe worker's events, as start-up makes them.
class WipeDialog : public TestDialog {
public:
    // The idle event is manual-reset and starts signalled, because no wipe is running yet. The
    // other three start unsignalled and reset themselves after one wait.
    WipeDialog() {
        wipeJob.goEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
        wipeJob.idleEvent = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
        wipeJob.stopEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
        wipeJob.exitedEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
        wipeJob.Clear();
    }
    ~WipeDialog() override {
        // The worker uses these events, so it is stopped before they are closed.
        StopWipe();
        for (HANDLE h : {wipeJob.goEvent, wipeJob.idleEvent, wipeJob.stopEvent, wipeJob.exitedEvent}) ::CloseHandle(h);
    }
};

TEST(FileCommands, WipeAndDeleteTakesEveryChosenFile) {
    InFreshFolder here("text windows wipe");
    WipeDialog d;
    for (const char* name : {"one.txt", "two.txt"}) ASSERT_TRUE(settings_test::WriteBytes(name, "secret"));
    // Cancelled: nothing starts.
    EXPECT_TRUE(RunModal("Wipe and delete", [&] { d.OnOtherCommand(ID_FILE_WIPE); },
                         [&](HWND w) { Click(w, IDCANCEL); }));
    // A job that has not been started counts as finished, so cancelling must leave it that way.
    EXPECT_TRUE(d.wipeJob.finished);
    EXPECT_EQ(d.WipeThread, nullptr);

    // Two files: asked once, then both wiped and deleted, and the summary counts them.
    std::string summary, question;
    // The driver in RunModal is busy with the file dialog; the question and the summary come after
    // it and need a thread of their own.
    std::thread summaryCloser([&] {
        HWND ask = nullptr;
        for (int i = 0; i < 1000 && !ask; ++i) {
            HWND w = ::FindWindowA("#32770", "Wipe and delete");
            // The file dialog has the same class and title as the question, so only the Yes button
            // tells them apart.
            if (w && ::GetDlgItem(w, IDYES)) ask = w;
            else ::Sleep(10);
        }
        if (!ask) return;
        question = ItemText(ask, 0xFFFF);
        ::PostMessageA(ask, WM_COMMAND, IDYES, 0);
        // Allows 10 seconds, because the wiping itself takes place before the summary appears.
        HWND box = WaitForWindow("Corvane", 10000);
        if (!box) return;
        summary = ItemText(box, 0xFFFF);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(RunModal("Wipe and delete", [&] { d.OnOtherCommand(ID_FILE_WIPE); }, [&](HWND w) {
        ChooseFiles(w, here.folder, "\"two.txt\" \"one.txt\"");
    }));
    summaryCloser.join();
    // The worker may still be finishing when the summary has been answered, so this waits up to 5
    // seconds before the results are checked.
    for (int i = 0; i < 500 && !d.wipeJob.finished; ++i) ::Sleep(10);
    EXPECT_EQ(question, "Wipe and delete 2 files? They cannot be recovered.");
    EXPECT_EQ(summary, "2 file(s) wiped and deleted\nsuccessfully.");
    EXPECT_FALSE(FileExists("one.txt"));
    EXPECT_FALSE(FileExists("two.txt"));
}

}  // namespace
