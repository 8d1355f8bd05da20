// The windows a user can resize keep every control inside and painted after a drag of a corner:
// the results window (with and without its first line), a key ring window and the recipient dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/gui_driver.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

constexpr WORD kPublicKeyRing = 32841;
constexpr UINT kKeyFingerprint = 32827;
constexpr int kList = 1090, kConventional = 1035;
constexpr int kResultsText = 1064, kResultsCopy = 1065, kResultsIcon = 1121, kResultsHeadline = 1122;

RECT ScreenRectOf(HWND window) {
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    return rect;
}

// What the window shows once it has nothing left to paint and the screen holds still.
bool Settled(HWND window, std::vector<DWORD>& pixels) {
    return gui::WaitUntil([&] {
        if (gui::PaintPending(window)) return false;
        std::vector<DWORD> first = gui::ScreenPixels(ScreenRectOf(window));
        gui::Sleep(100);
        pixels = gui::ScreenPixels(ScreenRectOf(window));
        return !pixels.empty() && pixels == first;
    });
}

// The pixels of one control within a capture of its window.
std::vector<DWORD> Part(const std::vector<DWORD>& pixels, const RECT& window, const RECT& part) {
    std::vector<DWORD> out;
    const LONG width = window.right - window.left;
    for (LONG y = part.top; y < part.bottom; ++y)
        for (LONG x = part.left; x < part.right; ++x) {
            size_t at = static_cast<size_t>(y - window.top) * width + static_cast<size_t>(x - window.left);
            out.push_back(at < pixels.size() ? pixels[at] : 0xFFFFFFFFu);
        }
    return out;
}

// Drags the lower right corner by (dx, dy) as a user does, then reads back that each control is
// shown inside the client area and shows on the screen what a full repaint of the window shows.
void DragAndCheck(HWND window, int dx, int dy, const std::vector<int>& controls, const std::string& shot) {
    SCOPED_TRACE(shot);
    ASSERT_TRUE(gui::BringToFront(window));
    RECT before = ScreenRectOf(window);
    POINT corner = {};
    ASSERT_TRUE(gui::FindHitTest(window, HTBOTTOMRIGHT, corner));
    ASSERT_TRUE(gui::DragMouse(corner, POINT{corner.x + dx, corner.y + dy}));
    RECT after = {};
    ASSERT_TRUE(gui::WaitUntil([&] {
        after = ScreenRectOf(window);
        return after.right - after.left == before.right - before.left + dx &&
               after.bottom - after.top == before.bottom - before.top + dy;
    })) << after.right - after.left << " x " << after.bottom - after.top;

    std::vector<DWORD> shown, repainted;
    ASSERT_TRUE(Settled(window, shown)) << "the window never stopped painting";
    gui::SaveWindowShot(window, shot);
    ASSERT_TRUE(gui::RepaintNow(window));
    ASSERT_TRUE(Settled(window, repainted));

    RECT client = {};
    ::GetClientRect(window, &client);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (int id : controls) {
        HWND control = gui::Child(window, id);
        RECT r = ScreenRectOf(control);
        EXPECT_TRUE(gui::IsShown(control)) << "control " << id << " is hidden";
        EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom &&
                    r.right > r.left && r.bottom > r.top)
            << "control " << id << " leaves the client area";
        EXPECT_TRUE(Part(shown, after, r) == Part(repainted, after, r)) << "control " << id << " is not painted";
    }
}

void DragBothWays(HWND window, const std::vector<int>& controls, const std::string& name) {
    // Room on the screen for the larger size.
    ::SetWindowPos(window, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_NO_FATAL_FAILURE(DragAndCheck(window, 160, 90, controls, "resized-" + name + "-larger"));
    ASSERT_NO_FATAL_FAILURE(DragAndCheck(window, -90, -50, controls, "resized-" + name + "-smaller"));
}

class WindowResizing : public ShellTest {
protected:
    bool Gone(HWND window) {
        return gui::WaitUntil([window] { return !::IsWindow(window); }) &&
               gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); });
    }
};

TEST_F(WindowResizing, ResultsWindowsKeepTheirButtonsPainted) {
    gui::WriteFileText(pgp + "pgpstub.txt",
                       "quiet\nwhen m.tmp -o m.asc\nout Good signature from user \"Alice Admin\".\n"
                       "when -kvc\nout Key fingerprint =  6B 1C 22 57 0A 43 8E 1D  02 5C 4A 3D 11 90 77 3A\nwhen\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText(kSigned));
    gui::PostCommand(app.Main(), kSignOrCheck);
    HWND results = gui::WaitForShownWindow(app.Pid(), "Check signature");
    ASSERT_TRUE(results) << "no results window";
    DragBothWays(results, {kResultsIcon, kResultsHeadline, kResultsText, IDOK}, "signature");
    gui::ClickChild(results, IDOK);
    ASSERT_TRUE(Gone(results));

    gui::PostCommand(app.Main(), kPublicKeyRing);
    HWND ring = gui::WaitForShownWindow(app.Pid(), "Public key ring");
    ASSERT_TRUE(ring) << "no key ring window";
    HWND list = gui::Child(ring, kList);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; }));
    ASSERT_TRUE(gui::ChooseOnRow(app.Pid(), ring, list, 0, kKeyFingerprint));
    results = gui::WaitForShownWindow(app.Pid(), "Key fingerprint");
    ASSERT_TRUE(results) << "no fingerprint window";
    DragBothWays(results, {kResultsText, kResultsCopy, IDOK}, "fingerprint");
    gui::ClickChild(results, IDOK);
    ASSERT_TRUE(Gone(results));
    if (::IsWindow(ring)) gui::ClickChild(ring, IDCANCEL);
}

TEST_F(WindowResizing, KeyRingWindowAndRecipientDialogKeepTheirButtonsPainted) {
    Start();
    gui::PostCommand(app.Main(), kPublicKeyRing);
    HWND ring = gui::WaitForShownWindow(app.Pid(), "Public key ring");
    ASSERT_TRUE(ring) << "no key ring window";
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(gui::Child(ring, kList)) > 0; }));
    DragBothWays(ring, {kList, IDCANCEL}, "key-ring");
    gui::ClickChild(ring, IDCANCEL);
    ASSERT_TRUE(Gone(ring));

    ASSERT_TRUE(gui::SetClipboardText("plain text\r\n"));
    gui::PostCommand(app.Main(), kEncrypt);
    HWND list = nullptr;
    HWND recipient = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_TRUE(recipient) << "no recipient dialog";
    DragBothWays(recipient, {kList, kConventional, IDOK, IDCANCEL}, "recipient");
    gui::ClickChild(recipient, IDCANCEL);
    EXPECT_TRUE(gui::WaitUntil([recipient] { return !::IsWindow(recipient); }));
}

}  // namespace
