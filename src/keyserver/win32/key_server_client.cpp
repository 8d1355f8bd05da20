/*
 * Carries out one request to a key server: it connects, sends, reads the answer to its end and
 * hands back plain text. Configure must come first, as it supplies the job, its lock, the cancel
 * event and the socket. Get and Post only build different requests for Exchange, which reports
 * through the job's fields and messages to the progress window. A cancel is an event tested
 * between the steps, and a socket call that fails with WSAEINTR sets the same event, so both end
 * quietly without an error message.
 */
#include "keyserver/win32/key_server_client.h"

#include <new>
#include <vector>

#include "keyserver/win32/key_socket.h"

namespace {

// Holds the lock until the end of the scope, on early returns too. Copying is ruled out because a
// second destructor would leave the critical section twice.
class Locked {
public:
    explicit Locked(CRITICAL_SECTION* lock) : m_lock(lock) { ::EnterCriticalSection(m_lock); }
    ~Locked() { ::LeaveCriticalSection(m_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

// The caller must hold the job's lock. The closing zero goes at the length of the cut text, so
// detail needs room for kDetailLimit + 1 bytes, that is 152.
void CopyDetail(KeyServerJob& job, const std::string& text) {
    std::string cut = keyserver::CutDetail(text);
    cut.copy(job.detail, sizeof job.detail - 1);
    job.detail[cut.size()] = 0;
}

}  // namespace

CKeyServerClient::~CKeyServerClient() { DropSocket(); }

void CKeyServerClient::Configure(const std::string& host, const std::string& path, int port, KeyServerJob* job) {
    // Has to run before the members change: DropSocket clears the pointer in the old job under the
    // old lock.
    if (m_socket) DropSocket();
    m_host = host;
    m_path = path;
    m_port = port;
    m_job = job;
    m_cancelEvent = job->cancelEvent;
    m_lock = job->lock;
    Locked locked(m_lock);
    // Without a socket object the connect step fails as a network error.
    m_socket = new (std::nothrow) CKeySocket();
    if (m_socket) m_socket->Create();
    m_job->socket = m_socket;
}

// Detaching and deleting happen under one lock, so whoever holds it never finds a deleted socket
// in the job. The destructor comes through here too, so the job and its lock must outlive the
// client. A null lock means Configure has not run.
void CKeyServerClient::DropSocket() {
    if (!m_lock) return;
    Locked locked(m_lock);
    // The job may belong to a later request by now; its socket is that request's.
    if (m_job && m_job->socket == m_socket) m_job->socket = nullptr;
    delete m_socket;
    m_socket = nullptr;
}

// A wait of zero only polls. Exchange asks again after a first "yes", so the event has to stay set
// once signalled, as a manual-reset event does.
bool CKeyServerClient::Stopped() { return m_cancelEvent && ::WaitForSingleObject(m_cancelEvent, 0) == WAIT_OBJECT_0; }

void CKeyServerClient::Status(int step, const char* detail) {
    {
        Locked locked(m_lock);
        m_job->step = step;
        if (detail) CopyDetail(*m_job, detail);
    }
    // Sent after the lock is released: SendMessage waits for the window's handler, and a handler
    // on another thread that wants the lock would deadlock.
    SendProgress(WM_PROGRESS_STEP);
}

void CKeyServerClient::SendProgress(UINT message) { ::SendMessageA(m_job->progressWindow, message, 0, 0); }

void CKeyServerClient::CloseSocket() {
    Locked locked(m_lock);
    // Closes the connection but keeps the object, so m_socket stays valid until DropSocket.
    if (m_socket) m_socket->Close();
}

void CKeyServerClient::SetCancelled() {
    Locked locked(m_lock);
    ::SetEvent(m_cancelEvent);
}

// Without a socket object the number is WSAENOBUFS, which ConnectToHost reports like any other
// connect failure.
int CKeyServerClient::SocketError() const { return m_socket ? m_socket->LastError() : WSAENOBUFS; }

void CKeyServerClient::ReportNetworkError(const std::string& text, bool withNumber) {
    std::string message =
        withNumber ? keyserver::NetworkErrorText(text, SocketError()) : keyserver::NetworkErrorText(text);
    {
        Locked locked(m_lock);
        CopyDetail(*m_job, message);
    }
    SendProgress(WM_PROGRESS_ERROR);
}

bool CKeyServerClient::ConnectToHost() {
    Status(0, ("Connect: Contacting host " + m_host + "...").c_str());
    if (Stopped()) return false;
    bool connected = m_socket && m_socket->Connect(m_host, m_port);
    if (!connected) {
        if (SocketError() == WSAEINTR)
            SetCancelled();
        else
            ReportNetworkError("Unable to connect to host " + m_host + ":" + std::to_string(m_port), true);
        return false;
    }
    Status(10, ("Connect: Host " + m_host + ":" + std::to_string(m_port) + " contacted.").c_str());
    if (Stopped()) {
        CloseSocket();
        return false;
    }
    return true;
}

// False means stopped or failed; the return value does not tell which. On true, response holds the
// converted text, without headers or tags.
bool CKeyServerClient::Exchange(const std::string& request, bool posting, std::string& response) {
    response.clear();
    if (!ConnectToHost()) return false;
    Status(0, "Sending request...");
    if (Stopped()) {
        CloseSocket();
        return false;
    }
    if (!m_socket->SendAll(request)) {
        if (SocketError() == WSAEINTR)
            SetCancelled();
        else
            ReportNetworkError("Failed to send request", true);
        CloseSocket();
        return false;
    }
    Status(posting ? 50 : 30, "Request sent successfully.");
    if (Stopped()) {
        CloseSocket();
        return false;
    }
    Status(0, "Reading server response...");
    if (Stopped()) {
        CloseSocket();
        return false;
    }
    std::vector<char> buffer(keyserver::kReceiveBufferSize);
    keyserver::AnswerLimit limit;
    const char* tooMuch = nullptr;
    // The answer ends when Receive returns 0 or less. The limit is checked after appending, so
    // response can pass it by at most one buffer.
    while (!Stopped()) {
        int received = m_socket->Receive(buffer.data(), static_cast<int>(buffer.size()));
        if (received > 0) {
            response.append(buffer.data(), static_cast<size_t>(received));
            if ((tooMuch = limit.Check(response)) != nullptr) break;
            continue;
        }
        // A receive error is not reported: what arrived is judged.
        if (received < 0 && SocketError() == WSAEINTR) SetCancelled();
        break;
    }
    CloseSocket();
    // Tested before tooMuch, so a cancelled request shows no error even if the limit was passed as
    // well.
    if (Stopped()) return false;
    if (tooMuch) {
        response.clear();
        ReportNetworkError(tooMuch, false);
        return false;
    }
    Status(posting ? 30 : 50, "Server response received.");
    // A stopped post still has its status line judged, so a refusal by the server is reported;
    // otherwise HtmlToText returns false for the stop.
    if (!posting && Stopped()) return false;
    std::string error;
    if (!keyserver::CheckResponse(response, m_host, error)) {
        ReportNetworkError(error, false);
        // The other failures in Exchange do not send this message.
        SendProgress(WM_PROGRESS_END);
        return false;
    }
    return keyserver::HtmlToText(response, *this);
}

bool CKeyServerClient::Get(std::string& response) { return Exchange(keyserver::GetRequest(m_path), false, response); }

bool CKeyServerClient::Post(const std::string& value, const std::string& fieldName, std::string& response) {
    // Only the value is encoded. The base64 of an armored key may hold "+", which a form decoder
    // would otherwise read as a blank.
    std::string body = fieldName + "=" + keyserver::UrlEncode(value);
    return Exchange(keyserver::PostRequest(m_path, body), true, response);
}

bool CKeyServerClient::GetAndCheck(std::string& response) {
    if (!Get(response)) return false;
    // Searches the converted text, so the word inside a tag does not count. On a match response
    // still holds the server's words, and no error message is sent from here.
    if (keyserver::ContainsError(response)) {
        SendProgress(WM_PROGRESS_END);
        return false;
    }
    return true;
}
