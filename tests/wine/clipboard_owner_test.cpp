// Reading the clipboard while its owner promised text and stopped answering: Corvane reports an
// unreadable clipboard within a bound instead of waiting for the owner.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "procedure_test_support.h"

namespace {

using namespace procedure_test;
using settings_test::MessageCapture;

// Owns the clipboard with text it only promises (delayed rendering), then stays silent.
class SilentOwner {
public:
    explicit SilentOwner(DWORD silenceMs) : m_silenceMs(silenceMs) {
        m_ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = ::CreateThread(nullptr, 0, &Run, this, 0, nullptr);
        ::WaitForSingleObject(m_ready, 5000);
    }
    ~SilentOwner() {
        ::WaitForSingleObject(m_thread, m_silenceMs + 5000);
        ::CloseHandle(m_thread);
        ::CloseHandle(m_ready);
    }
    bool promised = false;

private:
    static DWORD WINAPI Run(LPVOID p) {
        SilentOwner* self = static_cast<SilentOwner*>(p);
        HWND window = ::CreateWindowA("STATIC", "silent owner", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      ::GetModuleHandleA(nullptr), nullptr);
        if (::OpenClipboard(window)) {
            ::EmptyClipboard();
            ::SetClipboardData(CF_TEXT, nullptr);
            self->promised = ::IsClipboardFormatAvailable(CF_TEXT) != FALSE;
            ::CloseClipboard();
        }
        ::SetEvent(self->m_ready);
        ::Sleep(self->m_silenceMs);
        // Gives up its promise, then answers what waited for it.
        if (::OpenClipboard(window)) {
            ::EmptyClipboard();
            ::CloseClipboard();
        }
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        ::DestroyWindow(window);
        return 0;
    }
    DWORD m_silenceMs;
    HANDLE m_ready, m_thread;
};

TEST(ClipboardOwner, SilentOwnerOfPromisedTextIsReportedWithinABound) {
    TestDialog dialog;
    MessageCapture capture;
    DWORD start = 0, spent = 0;
    bool read = false;
    {
        SilentOwner owner(9000);
        ASSERT_TRUE(owner.promised);
        start = ::GetTickCount();
        read = dialog.ReadClipboard();
        spent = ::GetTickCount() - start;
    }
    EXPECT_LT(spent, 5000u) << "the read waited for the silent owner";
    // Wine's bridge to the X clipboard may have dropped the promise first: then there is no text.
    if (read) {
        EXPECT_EQ(dialog.ClipboardClass, 301);
        EXPECT_TRUE(capture.messages().empty());
    } else {
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(capture.messages()[0].caption, "Corvane Error 008");
        EXPECT_EQ(capture.messages()[0].text.substr(0, 27), "Couldn't open clipboard.\nE2");
        EXPECT_EQ(dialog.ClipboardClass, 0);
    }
}

}  // namespace

// Another program holding the clipboard open for a moment, as clipboard managers do after a change.
class BriefHolder {
public:
    explicit BriefHolder(DWORD holdMs) : m_holdMs(holdMs) {
        m_open = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = ::CreateThread(nullptr, 0, &Run, this, 0, nullptr);
        ::WaitForSingleObject(m_open, 5000);
    }
    ~BriefHolder() {
        ::WaitForSingleObject(m_thread, m_holdMs + 5000);
        ::CloseHandle(m_thread);
        ::CloseHandle(m_open);
    }
    bool held = false;

private:
    static DWORD WINAPI Run(LPVOID p) {
        BriefHolder* self = static_cast<BriefHolder*>(p);
        HWND window = ::CreateWindowA("STATIC", "brief holder", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      ::GetModuleHandleA(nullptr), nullptr);
        self->held = ::OpenClipboard(window) != FALSE;
        ::SetEvent(self->m_open);
        if (self->held) {
            ::Sleep(self->m_holdMs);
            ::CloseClipboard();
        }
        ::DestroyWindow(window);
        return 0;
    }
    DWORD m_holdMs;
    HANDLE m_open, m_thread;
};

TEST(ClipboardOwner, AClipboardHeldForAMomentIsWaitedForAndOneHeldLongerIsReported) {
    TestDialog dialog;
    MessageCapture capture;
    ASSERT_TRUE(SetClipboardText("before"));
    {
        BriefHolder holder(150);
        ASSERT_TRUE(holder.held);
        EXPECT_TRUE(dialog.PutClipboardText("after"));
    }
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(ClipboardText(), "after");

    {
        BriefHolder holder(3000);
        ASSERT_TRUE(holder.held);
        EXPECT_FALSE(dialog.PutClipboardText("lost"));
    }
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text.substr(0, 28), "Couldn't open clipboard.\nE4,");
    EXPECT_EQ(ClipboardText(), "after");
}

// Runs the stand-in's clipboard helper with these arguments and waits for its end.
static void RunClipboardHelper(const std::string& arguments) {
    std::string stub = settings_test::WindowsPathFromEnv("CORVANE_PGPSTUB");
    if (stub.empty() || ::GetFileAttributesA(stub.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the PGP stand-in is not built";
    std::string line = "\"" + stub + "\" " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si,
                                 &pi));
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    ASSERT_EQ(code, 0u) << "the helper could not put its text on the clipboard";
    HWND owner = ::GetClipboardOwner();
    EXPECT_FALSE(owner && ::IsWindow(owner)) << "the owner's window outlived its program";
}

// Text left by a program that has ended: its window is gone, so nobody answers, and that is no
// owner that stopped answering. The text is read without a word.
TEST(ClipboardOwner, TextOfAnOwnerThatHasEndedIsRead) {
    std::string file = settings_test::FreshFolder("clipboard-owner") + "\\text.txt";
    settings_test::WriteBytes(file, "left by a program that ended");
    ASSERT_NO_FATAL_FAILURE(RunClipboardHelper("--own-clipboard \"" + file + "\""));
    if (IsSkipped()) return;
    TestDialog dialog;
    MessageCapture capture;
    for (int read = 0; read < 3; ++read) {
        EXPECT_TRUE(dialog.ReadClipboard());
        EXPECT_EQ(dialog.ClipboardText, "left by a program that ended");
    }
    EXPECT_TRUE(capture.messages().empty()) << capture.messages()[0].text;
}

// Text only promised by a program that has ended can never be had: the clipboard holds no text,
// and no clipboard error is shown for it.
TEST(ClipboardOwner, TextPromisedByAnOwnerThatHasEndedIsNoText) {
    ASSERT_NO_FATAL_FAILURE(RunClipboardHelper("--promise-clipboard"));
    if (IsSkipped()) return;
    TestDialog dialog;
    MessageCapture capture;
    for (int read = 0; read < 3; ++read) {
        EXPECT_TRUE(dialog.ReadClipboard());
        EXPECT_EQ(dialog.ClipboardClass, 301);
    }
    EXPECT_TRUE(capture.messages().empty()) << capture.messages()[0].text;
}
