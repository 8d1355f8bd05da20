/*
 * Carries out one HTTP request to a key server on the worker thread and hands back the answer as
 * plain text. Configure makes the socket and publishes it in the job; Get or Post then builds the
 * request, and Exchange connects, secures the connection if TLS is on, sends, reads, judges the
 * answer and converts it. Progress and errors reach the progress window through the job's record,
 * which is written under the job's lock. Exchange closes the socket, and with it the event that
 * connecting needs, so a further request needs a new Configure.
 */
#include "keyserver/win32/key_server_client.h"

#include <cstdio>
#include <new>
#include <vector>

#include "keyserver/server_answers.h"
#include "keyserver/win32/key_socket.h"
#include "keyserver/win32/tls_channel.h"

namespace {

// Leaves the critical section on scope exit, early returns included. The same thread may enter it
// again, which DropSocket relies on when the worker calls it with the lock already held.
class Locked {
public:
    explicit Locked(CRITICAL_SECTION* lock) : m_lock(lock) { ::EnterCriticalSection(m_lock); }
    ~Locked() { ::LeaveCriticalSection(m_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

// The caller holds the lock. The terminator is written at cut.size(), so CutDetail must return at
// most 151 characters for the 152 bytes of detail.
void CopyDetail(KeyServerJob& job, const std::string& text) {
    std::string cut = keyserver::CutDetail(text);
    cut.copy(job.detail, sizeof job.detail - 1);
    job.detail[cut.size()] = 0;
}

}  // namespace

CKeyServerClient::~CKeyServerClient() { DropSocket(); }

void CKeyServerClient::Configure(const keyserver::ServerAddress& address, const std::string& path, KeyServerJob* job) {
    // This must come before the fields below change, because DropSocket takes the old lock and
    // clears the socket pointer in the old job.
    if (m_socket) DropSocket();
    m_host = address.host;
    m_path = path;
    m_port = address.port;
    m_tls = address.tls;
    m_hostHeader = m_tls ? keyserver::HostHeaderValue(address) : std::string();
    m_heldFailure = false;
    m_heldText.clear();
    m_job = job;
    m_cancelEvent = job->cancelEvent;
    m_lock = job->lock;
    Locked locked(m_lock);
    // Without a socket object the connect step fails as a network error.
    m_socket = new (std::nothrow) CKeySocket();
    if (m_socket) m_socket->Create();
    m_job->socket = m_socket;
}

void CKeyServerClient::DropSocket() {
    if (!m_lock) return;
    Locked locked(m_lock);
    // The job may belong to a later request by now; its socket is that request's.
    if (m_job && m_job->socket == m_socket) m_job->socket = nullptr;
    // The channel was built on a reference to the socket, so it has to go first.
    m_channel.reset();
    delete m_socket;
    m_socket = nullptr;
}

bool CKeyServerClient::Stopped() { return m_cancelEvent && ::WaitForSingleObject(m_cancelEvent, 0) == WAIT_OBJECT_0; }

// The lock is released before SendProgress, because SendMessage waits for the window's thread, and
// that thread could be waiting for the same lock.
void CKeyServerClient::Status(int step, const char* detail) {
    {
        Locked locked(m_lock);
        m_job->step = step;
        if (detail) CopyDetail(*m_job, detail);
    }
    SendProgress(WM_PROGRESS_STEP);
}

void CKeyServerClient::SendProgress(UINT message) { ::SendMessageA(m_job->progressWindow, message, 0, 0); }

void CKeyServerClient::CloseSocket() {
    Locked locked(m_lock);
    if (m_socket) m_socket->Close();
}

// Makes a stop last. The socket's abandon event is used up by the call it ends, while this
// manual-reset event stays set, so later Stopped calls and the worker's FailureEnd see a
// cancellation and not a failure.
void CKeyServerClient::SetCancelled() {
    Locked locked(m_lock);
    ::SetEvent(m_cancelEvent);
}

int CKeyServerClient::SocketError() const { return m_socket ? m_socket->LastError() : WSAENOBUFS; }

void CKeyServerClient::ReportNetworkError(const std::string& text, bool withNumber) {
    ReportText(withNumber ? keyserver::NetworkErrorText(text, SocketError()) : keyserver::NetworkErrorText(text));
}

// Clearing the flag first makes a second call do nothing. The held text is empty when GetAndCheck
// held the answer; then the window just gets its end message and the caller shows the answer.
void CKeyServerClient::ReportHeldFailure() {
    if (!m_heldFailure) return;
    m_heldFailure = false;
    if (!m_heldText.empty()) ReportNetworkError(m_heldText, false);
    SendProgress(WM_PROGRESS_END);
}

void CKeyServerClient::ReportText(const std::string& message) {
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
    return !m_tls || SecureConnection();
}

bool CKeyServerClient::SecureConnection() {
    Status(0, ("TLS: Securing the connection to host " + m_host + "...").c_str());
    if (Stopped()) {
        CloseSocket();
        return false;
    }
    m_channel.reset(new (std::nothrow) CTlsChannel(*m_socket));
    CTlsChannel::Outcome outcome = m_channel ? m_channel->Handshake(m_host) : CTlsChannel::Outcome::Failed;
    unsigned long error = m_channel ? m_channel->Error() : static_cast<unsigned long>(WSAENOBUFS);
    switch (outcome) {
    case CTlsChannel::Outcome::Secure:
        break;
    case CTlsChannel::Outcome::Abandoned:
        SetCancelled();
        break;
    case CTlsChannel::Outcome::Refused:
        ReportText(keyserver::CertificateRefusedText(m_host, m_port, error));
        break;
    case CTlsChannel::Outcome::Closed:
        ReportText(keyserver::HandshakeFailedText(m_host, m_port,
                                                  "the server closed the connection during the TLS handshake"));
        break;
    case CTlsChannel::Outcome::Failed: {
        char number[32];
        // Socket errors in their own numbering, the security layer's as HRESULTs.
        std::snprintf(number, sizeof number, error < 0x10000 ? ", E%lu" : ", E0x%08lX", error);
        ReportText(keyserver::HandshakeFailedText(m_host, m_port, std::string("the TLS handshake failed") + number));
        break;
    }
    }
    if (outcome != CTlsChannel::Outcome::Secure) {
        CloseSocket();
        return false;
    }
    Status(0, ("TLS: Certificate of " + m_host + " checked; the connection is secure.").c_str());
    if (Stopped()) {
        CloseSocket();
        return false;
    }
    return true;
}

bool CKeyServerClient::SendRequest(const std::string& request) {
    return m_channel ? m_channel->SendAll(request) : m_socket->SendAll(request);
}

int CKeyServerClient::ReceivePiece(char* buffer, int size) {
    return m_channel ? m_channel->Receive(buffer, size) : m_socket->Receive(buffer, size);
}

bool CKeyServerClient::Exchange(const std::string& request, bool posting, std::string& response) {
    response.clear();
    if (!ConnectToHost()) return false;
    Status(0, "Sending request...");
    if (Stopped()) {
        CloseSocket();
        return false;
    }
    if (!SendRequest(request)) {
        if (SocketError() == WSAEINTR)
            SetCancelled();
        else
            ReportNetworkError("Failed to send request", true);
        CloseSocket();
        return false;
    }
    // The step numbers reported by this class add up to 90 for both kinds of request: 10 + 30 + 50
    // for a get, 10 + 50 + 30 for a post.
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
    while (!Stopped()) {
        int received = ReceivePiece(buffer.data(), static_cast<int>(buffer.size()));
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
    if (Stopped()) return false;
    if (tooMuch) {
        // The partial answer is dropped so that the worker does not show it as the server's text.
        response.clear();
        ReportNetworkError(tooMuch, false);
        return false;
    }
    Status(posting ? 30 : 50, "Server response received.");
    // A get gives up here, but a post goes on to CheckResponse even if a stop came during the last
    // report: the upload has already been sent and answered.
    if (!posting && Stopped()) return false;
    std::string error;
    if (!keyserver::CheckResponse(response, m_host, error)) {
        // Set for an answer that was received and judged bad. Network errors and stops leave it
        // false, so HeldFailure tells the worker when a look-up by another path is worth trying.
        m_heldFailure = true;
        m_heldText = error;
        if (!m_holdAnswerFailures) ReportHeldFailure();
        return false;
    }
    return keyserver::HtmlToText(response, *this);
}

bool CKeyServerClient::Get(std::string& response) {
    return Exchange(keyserver::GetRequest(m_path, m_hostHeader), false, response);
}

bool CKeyServerClient::Post(const std::string& value, const std::string& fieldName, std::string& response) {
    std::string body = fieldName + "=" + keyserver::UrlEncode(value);
    return Exchange(keyserver::PostRequest(m_path, body, m_hostHeader), true, response);
}

bool CKeyServerClient::GetAndCheck(std::string& response) {
    if (!Get(response)) return false;
    if (keyserver::ContainsError(response)) {
        m_heldFailure = true;  // shown by the caller, with the answer
        if (!m_holdAnswerFailures) ReportHeldFailure();
        return false;
    }
    return true;
}
