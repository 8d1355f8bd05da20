/*
 * Shows the worker's progress in a window that the main window creates. Each message from the
 * worker finds its step and text in the job; OnMessage copies them under the job's lock, moves the
 * bar and returns, and the worker stays blocked in its send until then. Cancel sets the job's
 * cancel event, after which Stopped keeps later messages from overwriting "Canceling...". The
 * window goes away on the end or error message, or through Destroy.
 */
#include "keyserver/win32/progress_dialog.h"

#include <commctrl.h>

#include "keyserver/win32/key_socket.h"
#include "pgp/error_codes.h"
#include "resource_keyserver.h"

namespace {

// A full run of the bar takes at least 100 * 50 ms = 5 seconds.
constexpr DWORD kPercentPauseMs = 50;
constexpr DWORD kStepPauseMs = 200;

}  // namespace

CProgressDialog::CProgressDialog() : CDialog(IDD_PROGRESS, nullptr) {}

bool CProgressDialog::CreateFor(KeyServerJob* job, HWND owner) {
    // Stored before the window is made, because OnInitDialog already reads the job's title.
    m_job = job;
    m_parent = owner;
    return CreateModeless();
}

void CProgressDialog::Destroy() {
    if (Exists()) ::DestroyWindow(m_hWnd);
}

bool CProgressDialog::Stopped() const {
    return m_job && ::WaitForSingleObject(m_job->cancelEvent, 0) == WAIT_OBJECT_0;
}

BOOL CProgressDialog::OnInitDialog() {
    HWND bar = Item(IDC_PROGRESS_BAR);
    ::SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    ::SendMessageA(bar, PBM_SETSTEP, 1, 0);
    ::SendMessageA(bar, PBM_SETPOS, 0, 0);
    m_position = 0;
    std::string title;
    ::EnterCriticalSection(m_job->lock);
    title = m_job->title;
    ::LeaveCriticalSection(m_job->lock);
    SetText(title);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

void CProgressDialog::SetStatus(const std::string& text) {
    SetItemText(IDC_PROGRESS_TEXT, text);
    ::UpdateWindow(m_hWnd);
}

void CProgressDialog::ShowCanceling() {
    if (Exists()) SetStatus("Canceling...");
}

void CProgressDialog::RequestStop(KeyServerJob& job) {
    ::EnterCriticalSection(job.lock);
    ::SetEvent(job.cancelEvent);
    // Also when no call waits right now: the worker may be between its stop test and its next
    // wait, and that wait must end too.
    if (job.socket) job.socket->CancelBlockingCall();
    ::LeaveCriticalSection(job.lock);
}

// The window stays up until the worker notices the stop and sends WM_PROGRESS_END.
void CProgressDialog::OnCancel() {
    SetStatus("Canceling...");
    RequestStop(*m_job);
}

// Both fields are copied in one hold of the lock, so that the number and the text belong together.
void CProgressDialog::TakeStepAndDetail(int& step, std::string& detail) {
    ::EnterCriticalSection(m_job->lock);
    step = m_job->step;
    detail = m_job->detail;
    ::LeaveCriticalSection(m_job->lock);
}

// The percent is an increment, not a target. At position 90 a step of 25 is cut to 10, so the bar
// stops at 100 after 500 ms of pauses; a zero or negative step does nothing.
void CProgressDialog::Advance(int percent) {
    HWND bar = Item(IDC_PROGRESS_BAR);
    int steps = percent < 100 - m_position ? percent : 100 - m_position;
    for (int i = 0; i < steps; ++i) {
        ++m_position;
        ::SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(m_position), 0);
        ::UpdateWindow(bar);
        ::Sleep(kPercentPauseMs);
    }
}

bool CProgressDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    (void)wp;
    (void)lp;
    int step = 0;
    std::string detail;
    switch (msg) {
    case WM_PROGRESS_BEGIN:
        if (!Stopped()) {
            Show(SW_SHOW);
            m_position = 0;
            ::SendMessageA(Item(IDC_PROGRESS_BAR), PBM_SETPOS, 0, 0);
            std::string title;
            ::EnterCriticalSection(m_job->lock);
            title = m_job->title;
            detail = m_job->detail;
            ::LeaveCriticalSection(m_job->lock);
            SetText(title);
            SetStatus(detail);
        }
        break;
    case WM_PROGRESS_STEP:
        if (!Stopped()) {
            TakeStepAndDetail(step, detail);
            Advance(step);
            SetStatus(detail);
            ::Sleep(kStepPauseMs);
        }
        break;
    case WM_PROGRESS_END:
        if (!Stopped()) {
            TakeStepAndDetail(step, detail);
            Advance(step);
            SetStatus(detail);
        }
        Destroy();  // an ending worker always takes the window down
        break;
    case WM_PROGRESS_HIDE:
        if (!Stopped()) Show(SW_HIDE);
        break;
    case WM_PROGRESS_ERROR:
        // After a stop no box appears; the worker's FailureEnd then sends WM_PROGRESS_END, which
        // removes the window.
        if (!Stopped()) {
            ::Sleep(kStepPauseMs);
            Show(SW_HIDE);
            TakeStepAndDetail(step, detail);
            // The box runs a message loop in which the main window may close and take this object
            // with it: after it only the handle is used.
            HWND self = m_hWnd;
            result = 1;
            ::MessageBoxA(self, detail.c_str(), kErrorCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
            // Stopping the worker while the box is open may already have destroyed the window.
            if (::IsWindow(self)) ::DestroyWindow(self);
            return true;
        }
        break;
    default:
        return false;
    }
    result = 1;
    return true;
}
