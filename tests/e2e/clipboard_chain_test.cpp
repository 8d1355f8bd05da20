// Corvane in the clipboard viewer chain with other viewers after it: notices go on down the chain,
// a viewer leaving is followed, and one that stops answering does not stop Corvane.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace {

using namespace shell_test;

constexpr UINT kLeave = WM_APP + 10;   // to a viewer: leave the chain
constexpr UINT kHang = WM_APP + 11;    // to a viewer: stop answering for wp milliseconds
constexpr UINT kDie = WM_APP + 12;     // to a viewer: its window goes without leaving the chain

// A viewer that keeps the chain as a well-behaved program does, counting what reaches it.
struct Viewer {
    HWND window = nullptr;
    HWND next = nullptr;
    volatile LONG draws = 0;
    volatile LONG changes = 0;
};

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Viewer* v = reinterpret_cast<Viewer*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_DRAWCLIPBOARD:
        if (v) {
            ::InterlockedIncrement(&v->draws);
            if (v->next) ::SendMessageA(v->next, msg, wp, lp);
        }
        return 0;
    case WM_CHANGECBCHAIN:
        if (v) {
            ::InterlockedIncrement(&v->changes);
            if (reinterpret_cast<HWND>(wp) == v->next)
                v->next = reinterpret_cast<HWND>(lp);
            else if (v->next)
                ::SendMessageA(v->next, msg, wp, lp);
        }
        return 0;
    case kLeave:
        ::ChangeClipboardChain(hwnd, v->next);
        return 0;
    case kHang:
        ::Sleep(static_cast<DWORD>(wp));
        return 0;
    case kDie:
        ::DestroyWindow(hwnd);
        return 0;
    default:
        return ::DefWindowProcA(hwnd, msg, wp, lp);
    }
}

// Two viewers on a thread of their own: b joins first, then a, so the chain is a -> b.
class Viewers {
public:
    Viewers() {
        m_ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = ::CreateThread(nullptr, 0, &Run, this, 0, &m_threadId);
        ::WaitForSingleObject(m_ready, 5000);
    }
    ~Viewers() {
        ::PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        ::WaitForSingleObject(m_thread, 15000);
        ::CloseHandle(m_thread);
        ::CloseHandle(m_ready);
    }
    Viewer a, b;

private:
    static DWORD WINAPI Run(LPVOID p) {
        Viewers* self = static_cast<Viewers*>(p);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ViewerProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "E2eClipboardViewer";
        ::RegisterClassA(&wc);
        for (Viewer* v : {&self->b, &self->a}) {
            v->window = ::CreateWindowA(wc.lpszClassName, "viewer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        wc.hInstance, nullptr);
            ::SetWindowLongPtrA(v->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
            v->next = ::SetClipboardViewer(v->window);
        }
        ::SetEvent(self->m_ready);
        MSG msg;
        while (::GetMessageA(&msg, nullptr, 0, 0) > 0) ::DispatchMessageA(&msg);
        for (Viewer* v : {&self->a, &self->b}) {
            ::ChangeClipboardChain(v->window, v->next);
            ::DestroyWindow(v->window);
        }
        return 0;
    }
    HANDLE m_ready, m_thread;
    DWORD m_threadId = 0;
};

class ClipboardChain : public ShellTest {};

// The memory a process holds of its own (PagefileUsage: what Wine gives for another process).
double HeldBytes(DWORD pid) {
    using Query = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
    static Query query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    bool ok = process && query && query(process, &counters, sizeof counters);
    if (process) ::CloseHandle(process);
    return ok ? static_cast<double>(counters.PagefileUsage) : -1;
}

TEST_F(ClipboardChain, NoticesGoOnDownTheChainAsViewersLeave) {
    Viewers viewers;
    ASSERT_EQ(viewers.a.next, viewers.b.window);
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);

    LONG a = viewers.a.draws, b = viewers.b.draws;
    ASSERT_TRUE(SetClipboard("one\r\n", "Encrypt")) << corvane::TrayTip();
    EXPECT_TRUE(gui::WaitUntil([&] { return viewers.a.draws > a && viewers.b.draws > b; }))
        << "Corvane did not pass the notice on";

    // The last viewer leaves: the notice of it goes through Corvane to the viewer before it.
    LONG changes = viewers.a.changes;
    ::SendMessageA(viewers.b.window, kLeave, 0, 0);
    ASSERT_TRUE(gui::WaitUntil([&] { return viewers.a.changes > changes; })) << "the leave notice was not passed on";
    EXPECT_EQ(viewers.a.next, nullptr);
    a = viewers.a.draws;
    b = viewers.b.draws;
    ASSERT_TRUE(SetClipboard(kArmored, "Decrypt")) << corvane::TrayTip();
    EXPECT_TRUE(gui::WaitUntil([&] { return viewers.a.draws > a; }));
    EXPECT_EQ(viewers.b.draws, b);

    // The viewer after Corvane leaves: Corvane follows, and later changes still reach Corvane.
    ::SendMessageA(viewers.a.window, kLeave, 0, 0);
    a = viewers.a.draws;
    ASSERT_TRUE(SetClipboard(kSigned, "Check signature")) << corvane::TrayTip();
    gui::Sleep(300);
    EXPECT_EQ(viewers.a.draws, a);
}

TEST_F(ClipboardChain, ViewerThatStopsAnsweringDoesNotStopCorvane) {
    Viewers viewers;
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);
    ASSERT_TRUE(SetClipboard("one\r\n", "Encrypt")) << corvane::TrayTip();

    // The next viewer hangs for 9 s; Corvane hears of the change and still answers its icon.
    ::PostMessageA(viewers.a.window, kHang, 9000, 0);
    gui::Sleep(200);
    DWORD start = ::GetTickCount();
    ASSERT_TRUE(SetClipboard(kArmored, "Decrypt")) << corvane::TrayTip();
    EXPECT_LT(::GetTickCount() - start, 7000u) << "Corvane waited for the hung viewer";
    ASSERT_TRUE(corvane::ClickTrayIcon());
    EXPECT_TRUE(WaitRuns(1));
    EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == kDecrypted; })) << Clipboard();
}

TEST_F(ClipboardChain, ViewerWhoseWindowWentWithoutLeavingDoesNotStopCorvane) {
    Viewers viewers;
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);
    ASSERT_TRUE(SetClipboard("one\r\n", "Encrypt")) << corvane::TrayTip();
    ::SendMessageA(viewers.a.window, kDie, 0, 0);
    ASSERT_FALSE(::IsWindow(viewers.a.window));

    DWORD start = ::GetTickCount();
    ASSERT_TRUE(SetClipboard(kArmored, "Decrypt")) << corvane::TrayTip();
    EXPECT_LT(::GetTickCount() - start, 3000u);
    ASSERT_TRUE(corvane::ClickTrayIcon());
    EXPECT_TRUE(WaitRuns(1));
    EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == kDecrypted; })) << Clipboard();
}

// A large text is read once for its kind and not kept beside the system's copy; a command on it
// reads it again and gets all of it.
TEST_F(ClipboardChain, ALargeTextReadForItsKindIsNotKeptAndACommandStillGetsAllOfIt) {
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen m.tmp -o m.txt\nsave m.tmp input.copy\nwrite m.txt " +
                                                StubEscape(kDecrypted) + "\nplaintext m.txt\n");
    ASSERT_TRUE(SetClipboard("one\r\n", "Encrypt")) << corvane::TrayTip();
    const double before = HeldBytes(app.Pid());
    ASSERT_GT(before, 0) << "no memory figures for Corvane's process";

    std::string big = "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\n";
    const std::string line = std::string(64, 'Q') + "\r\n";
    while (big.size() < 50u * 1000 * 1000) big += line;
    big += "=Ab1c\r\n-----END PGP MESSAGE-----\r\n";
    ASSERT_TRUE(SetClipboard(big, "Decrypt")) << corvane::TrayTip();
    // Read: the system's copy (which Wine keeps in the reader) and no second one of Corvane's.
    const double limit = before + 1.5 * static_cast<double>(big.size());
    double held = 0;
    EXPECT_TRUE(gui::WaitUntil([&] { return (held = HeldBytes(app.Pid())) < limit; }))
        << "Corvane holds " << (held - before) / 1048576 << " MiB more after reading " << big.size() / 1048576.0
        << " MiB";

    ASSERT_TRUE(corvane::ClickTrayIcon());
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == kDecrypted; }, 60000)) << Clipboard().substr(0, 80);
    WIN32_FILE_ATTRIBUTE_DATA input = {};
    ASSERT_TRUE(::GetFileAttributesExA((pgp + "input.copy").c_str(), GetFileExInfoStandard, &input));
    EXPECT_EQ(input.nFileSizeLow, big.size()) << "PGP was not handed the whole text";
    ::DeleteFileA((pgp + "input.copy").c_str());
}

}  // namespace
