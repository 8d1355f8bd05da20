#include "keyserver/win32/key_server_worker.h"

#include <string>

#include "app/win32/results_dialog.h"
#include "keyserver/http_text.h"
#include "keyserver/key_block_text.h"
#include "keyserver/server_address.h"
#include "keyserver/server_answers.h"
#include "keyserver/win32/key_server_client.h"

namespace {

class Worker {
public:
    explicit Worker(KeyServerJob& job) : m_job(job) {}
    int Run();

private:
    int Send();
    int Retrieve();
    // The look-up by e-mail address, for a TLS server that has no HKP answer for the address.
    int RetrieveByEmail();
    // The downloaded text handed to the main window, or the reason it holds no key.
    int Deliver();
    bool UsesEmailLookup() const { return m_address.tls && keyserver::IsEmailAddress(m_job.search); }
    // Ends after a delivered result.
    int NormalEnd();
    // Ends without result; the client has said why already.
    int FailureEnd();
    // Ends without result after the worker's own message (or the user's "No").
    int Declined();
    // Under the lock.
    void MarkFinished();

    bool StopRequested() const { return ::WaitForSingleObject(m_job.cancelEvent, 0) == WAIT_OBJECT_0; }
    void Lock() { ::EnterCriticalSection(m_job.lock); }
    void Unlock() { ::LeaveCriticalSection(m_job.lock); }
    void SetTitle(const char* title);
    void Progress(UINT message) { ::SendMessageA(m_job.progressWindow, message, 0, 0); }
    // The worker's own boxes have no owner and come to the front.
    static void Tell(const std::string& text, const char* caption, UINT icon) {
        ::MessageBoxA(nullptr, text.c_str(), caption, MB_OK | icon | MB_SETFOREGROUND);
    }
    bool AskToDownload(const std::string& listing);

    KeyServerJob& m_job;
    CKeyServerClient m_client;
    keyserver::ServerAddress m_address;
};

int Worker::Run() {
    std::string problem;
    if (!keyserver::ParseServerField(m_job.host, m_job.port, m_address, problem)) {
        SetTitle(m_job.sending ? "Sending key..." : "Retrieving key information...");
        Progress(WM_PROGRESS_BEGIN);
        Lock();
        std::string detail = keyserver::NetworkErrorText(problem);
        lstrcpynA(m_job.detail, detail.c_str(), sizeof m_job.detail);
        Unlock();
        Progress(WM_PROGRESS_ERROR);
        return FailureEnd();
    }
    return m_job.sending ? Send() : Retrieve();
}

void Worker::SetTitle(const char* title) {
    Lock();
    lstrcpynA(m_job.title, title, sizeof m_job.title);
    Unlock();
}

// The job is marked finished only as the worker's last use of it: a new job may start at once
// and fill the same record.
void Worker::MarkFinished() {
    m_client.DropSocket();
    m_job.finished = true;
}

int Worker::NormalEnd() {
    Lock();
    MarkFinished();
    Unlock();
    return 0;
}

// Whatever the worker still shows or sends comes before the job is marked finished, never after:
// once it is, a new request takes the record, and these messages and events would be its own.
int Worker::FailureEnd() {
    bool stopped = StopRequested();
    if (stopped) Progress(WM_PROGRESS_END);
    Lock();
    MarkFinished();
    ::SetEvent(stopped ? m_job.cancelledEvent : m_job.failedEvent);
    Unlock();
    return 1;
}

int Worker::Declined() {
    Lock();
    MarkFinished();
    ::SetEvent(m_job.failedEvent);
    Unlock();
    return 1;
}

int Worker::Send() {
    SetTitle("Sending key...");
    Progress(WM_PROGRESS_BEGIN);
    m_client.Configure(m_address, m_job.pathTemplate, &m_job);
    std::string answer;
    if (!m_client.Post(m_job.text, m_job.formField, answer)) return FailureEnd();
    Progress(WM_PROGRESS_END);
    std::string notice = m_address.tls ? keyserver::ConfirmationNotice(answer) : std::string();
    Tell(notice.empty() ? answer : notice, "Server response", MB_ICONINFORMATION);
    return NormalEnd();
}

bool Worker::AskToDownload(const std::string& listing) {
    CResultsDialog question(nullptr);
    question.fixedFont = false;
    question.copyAllowed = false;
    question.askMode = true;
    question.text = listing;
    question.caption = "Download this key?";
    question.DoModal();
    return question.askMode;  // "Yes", Escape and the close box all download
}

int Worker::Retrieve() {
    // Also the title of the download when no listing is asked for.
    SetTitle("Retrieving key information...");
    Progress(WM_PROGRESS_BEGIN);
    bool byEmail = UsesEmailLookup();
    if (m_job.listingFirst) {
        std::string listing;
        m_client.Configure(m_address, keyserver::FillPathTemplate(m_job.listingTemplate, m_job.search), &m_job);
        m_client.HoldAnswerFailures(byEmail);
        if (!m_client.GetAndCheck(listing)) {
            if (byEmail && m_client.HeldFailure() && !StopRequested()) return RetrieveByEmail();
            if (!StopRequested() && !listing.empty())
                Tell("Unable to retrieve the key.\n\n" + listing, "Corvane", MB_ICONWARNING);
            return FailureEnd();
        }
        Progress(WM_PROGRESS_HIDE);
        if (!AskToDownload(listing)) {
            Progress(WM_PROGRESS_END);
            return Declined();
        }
        m_client.DropSocket();
        SetTitle("Retrieving key...");
        Progress(WM_PROGRESS_BEGIN);
    }
    m_client.Configure(m_address, keyserver::FillPathTemplate(m_job.pathTemplate, m_job.search), &m_job);
    m_client.HoldAnswerFailures(byEmail && !m_job.listingFirst);
    if (!m_client.Get(m_job.text)) {
        if (byEmail && m_client.HeldFailure() && !StopRequested()) return RetrieveByEmail();
        return FailureEnd();
    }
    if (byEmail && !m_job.listingFirst && !keyserver::HasPublicKeyBlock(m_job.text)) return RetrieveByEmail();
    Progress(WM_PROGRESS_END);
    return Deliver();
}

int Worker::RetrieveByEmail() {
    m_client.DropSocket();
    SetTitle("Looking up the e-mail address...");
    Progress(WM_PROGRESS_BEGIN);
    m_client.Configure(m_address, keyserver::ByEmailPath(m_job.search), &m_job);
    m_client.HoldAnswerFailures(false);
    if (!m_client.Get(m_job.text)) return FailureEnd();
    if (m_job.listingFirst && keyserver::HasPublicKeyBlock(m_job.text)) {
        Progress(WM_PROGRESS_HIDE);
        if (!AskToDownload("The server has no key listing for " + m_job.search +
                           ". Its look-up by e-mail address found this key:\r\n\r\n" + m_job.text)) {
            Progress(WM_PROGRESS_END);
            return Declined();
        }
    }
    Progress(WM_PROGRESS_END);
    return Deliver();
}

int Worker::Deliver() {
    if (keyserver::HasPublicKeyBlock(m_job.text)) {
        // The main window adds the key while the worker waits.
        ::SendMessageA(m_job.mainWindow, WM_KEY_RETRIEVED, 0, 0);
        return NormalEnd();
    }
    std::string message = "Unable to retrieve the key.";
    if (!m_job.text.empty()) message += "\n\n" + m_job.text;
    Tell(message, "Corvane", MB_ICONWARNING);
    return Declined();
}

}  // namespace

int KeyServerWorker(KeyServerJob& job) {
    Worker worker(job);
    return worker.Run();
}

unsigned __stdcall KeyServerWorkerThread(void* job) {
    return static_cast<unsigned>(KeyServerWorker(*static_cast<KeyServerJob*>(job)));
}
