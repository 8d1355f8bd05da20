// The progress window driven as the key-server worker drives it, and its Cancel abandoning a
// socket call that waits for a server that says nothing.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <string>
#include <thread>

#include "keyserver/win32/key_socket.h"
#include "keyserver/win32/progress_dialog.h"
#include "resource_keyserver.h"
#include "ui/window.h"

namespace {

// Plays the worker's part against a real progress dialog: Step fills the shared job and sends a
// message, and the dialog has handled it by the time the expectations read the bar, the status and
// the caption. SetUp needs the job's lock and events before it creates the window on that job, and
// TearDown destroys the window before it frees them. For the cancel tests, a loopback listener
// that never accepts or answers keeps a receive waiting, until Cancel or a requested stop ends it
// with WSAEINTR.
struct ProgressWindow : public testing::Test {
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&controls);
        WSADATA wsa;
        ASSERT_EQ(::WSAStartup(MAKEWORD(1, 1), &wsa), 0);
        ::InitializeCriticalSection(&lock);
        job.lock = &lock;
        job.cancelledEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
        job.failedEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
        // Manual reset, unlike the two events above: once set it stays set through any number of
        // waits, so a test can still check it after the cancel.
        job.cancelEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        lstrcpyA(job.title, "Retrieving key...");
        ASSERT_TRUE(dialog.CreateFor(&job, nullptr));
        job.progressWindow = dialog.Handle();
    }
    void TearDown() override {
        CloseListener();
        dialog.Destroy();
        for (HANDLE e : {job.cancelledEvent, job.failedEvent, job.cancelEvent}) ::CloseHandle(e);
        ::DeleteCriticalSection(&lock);
        ::WSACleanup();
    }
    // Both message parameters are zero, so the percentage and the text can reach the dialog only
    // through the job. The detail must fit the job's buffer, as lstrcpyA does not check the
    // length.
    void Step(int percent, const char* detail, UINT message = WM_PROGRESS_STEP) {
        job.step = percent;
        lstrcpyA(job.detail, detail);
        ::SendMessageA(dialog.Handle(), message, 0, 0);
    }
    // A server that accepts (in its queue) and then says nothing; the socket is connected to it
    // and is the job's.
    void ConnectToSilentServer(CKeySocket& socket) {
        listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        // The port in the address is still 0, so bind picks a free one and getsockname below reads
        // back which it was.
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The backlog lets the system complete the handshake without an accept call, so the
        // connect below succeeds although no one serves it.
        ASSERT_EQ(::listen(listener, 1), 0);
        ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect("127.0.0.1", ::ntohs(address.sin_port))) << socket.LastError();
        job.socket = &socket;
    }
    void CloseListener() {
        // INVALID_SOCKET marks the listener as closed, so the call in TearDown does nothing when a
        // test opened none or has already closed it.
        if (listener != INVALID_SOCKET) ::closesocket(listener);
        listener = INVALID_SOCKET;
    }
    int Position() { return static_cast<int>(::SendMessageA(dialog.Item(IDC_PROGRESS_BAR), PBM_GETPOS, 0, 0)); }
    std::string Status() { return dialog.GetItemText(IDC_PROGRESS_TEXT); }

    CRITICAL_SECTION lock;
    SOCKET listener = INVALID_SOCKET;
    KeyServerJob job;
    CProgressDialog dialog;
};

TEST_F(ProgressWindow, StepsAdvanceTheBarUpTo100) {
    EXPECT_FALSE(::IsWindowVisible(dialog.Handle())) << "shown before the first step";
    EXPECT_EQ(CWindow::WindowText(dialog.Handle()), "Retrieving key...");
    EXPECT_TRUE(::GetWindowLongA(dialog.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    Step(0, "Connect: Contacting host h...", WM_PROGRESS_BEGIN);
    EXPECT_TRUE(::IsWindowVisible(dialog.Handle()));
    EXPECT_EQ(Status(), "Connect: Contacting host h...");
    Step(50, "Request sent successfully.");
    EXPECT_EQ(Position(), 50);
    EXPECT_EQ(Status(), "Request sent successfully.");
    // Steps add to the bar instead of setting it: 50 + 80 would be 130, which is held at 100.
    Step(80, "Server response received.");
    EXPECT_EQ(Position(), 100);  // and no further
    // Hidden for the question, back at 0 for the download.
    Step(0, "", WM_PROGRESS_HIDE);
    EXPECT_FALSE(::IsWindowVisible(dialog.Handle()));
    // Written after the hide and before the next begin, so it is the begin that has to take up the
    // new caption.
    lstrcpyA(job.title, "Sending key...");
    Step(0, "", WM_PROGRESS_BEGIN);
    EXPECT_TRUE(::IsWindowVisible(dialog.Handle()));
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(CWindow::WindowText(dialog.Handle()), "Sending key...");
    Step(6, "Done.", WM_PROGRESS_END);
    EXPECT_FALSE(::IsWindow(job.progressWindow)) << "the end takes the window down";
}

TEST_F(ProgressWindow, CancelAbandonsTheWaitingReceive) {
    CKeySocket socket;
    ASSERT_NO_FATAL_FAILURE(ConnectToSilentServer(socket));
    // A receive returns -1 for an error and 0 for a closed connection, so neither can be mistaken
    // for this starting value.
    int received = 1;
    std::thread worker([&] {
        char buffer[64];
        received = socket.Receive(buffer, sizeof buffer);
    });
    DWORD waited = 0;
    // Cancel has to meet a receive that is already waiting; a stop that comes earlier has its own
    // test below. The loop gives up after about 5 seconds.
    while (!socket.IsBlocking() && waited < 5000) {
        ::Sleep(10);
        waited += 10;
    }
    ASSERT_TRUE(socket.IsBlocking());
    Step(0, "Reading server response...", WM_PROGRESS_BEGIN);
    ::SendMessageA(dialog.Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The server never sends, so the worker ends only because Cancel broke the receive. After the
    // join its result can be read without a lock.
    worker.join();
    EXPECT_EQ(received, -1);
    EXPECT_EQ(socket.LastError(), WSAEINTR);
    EXPECT_EQ(::WaitForSingleObject(job.cancelEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(Status(), "Canceling...");
    // Stays up, ignores the worker's steps, and closes with its end.
    ASSERT_TRUE(::IsWindow(job.progressWindow));
    Step(50, "Server response received.");
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(Status(), "Canceling...");
    Step(0, "", WM_PROGRESS_ERROR);
    EXPECT_TRUE(::IsWindow(job.progressWindow)) << "no error box after Cancel";
    Step(0, "", WM_PROGRESS_END);
    EXPECT_FALSE(::IsWindow(job.progressWindow));
    job.socket = nullptr;
}

TEST_F(ProgressWindow, AStopJustBeforeAWaitEndsThatWait) {
    CKeySocket socket;
    ASSERT_NO_FATAL_FAILURE(ConnectToSilentServer(socket));
    // The worker has just tested the stop and is about to receive when Cancel comes.
    CProgressDialog::RequestStop(job);
    // Lets this thread poll with a time limit before it joins, so a receive that misses the stop
    // is reported instead of hanging the test.
    std::atomic<bool> done(false);
    int received = 1;
    std::thread worker([&] {
        char buffer[64];
        received = socket.Receive(buffer, sizeof buffer);
        done = true;
    });
    for (int waited = 0; !done && waited < 5000; waited += 10) ::Sleep(10);
    EXPECT_TRUE(done) << "the receive waits although a stop was requested";
    // Closing the listener resets the connection still in its queue, which makes the receive
    // return so that the join can finish.
    if (!done) CloseListener();   // ends the wait
    worker.join();
    EXPECT_EQ(received, -1);
    EXPECT_EQ(socket.LastError(), WSAEINTR);
    job.socket = nullptr;
}

}  // namespace
