// "Progress information": the always-on-top window that shows what the key-server worker does
// and offers Cancel. The worker drives it with the WM_PROGRESS_... messages; their handlers pace
// the worker (50 ms per percent, 200 ms after each step).
#pragma once

#include <string>

#include "keyserver/win32/key_server_job.h"
#include "ui/dialog.h"

class CProgressDialog : public CDialog {
public:
    CProgressDialog();

    // A hidden window for this job, owned by `owner`.
    bool CreateFor(KeyServerJob* job, HWND owner);
    bool Exists() const { return m_hWnd && ::IsWindow(m_hWnd); }
    void Destroy();
    // "Canceling..." shown at once.
    void ShowCanceling();
    // Sets the cancel event and abandons the socket's waiting or next blocking call, under the
    // job's lock.
    static void RequestStop(KeyServerJob& job);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    bool Stopped() const;
    void Advance(int percent);
    void SetStatus(const std::string& text);
    void TakeStepAndDetail(int& step, std::string& detail);

    KeyServerJob* m_job = nullptr;
    int m_position = 0;
};
