#include <winsock2.h>

#include "fault_server.h"

#include <cstdlib>

namespace gui {

namespace {

bool g_started = false;

void StartWinsock() {
    if (g_started) return;
    WSADATA wsa;
    // Set only on success, so a failed start-up is tried again by the next socket request.
    g_started = ::WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
}

void SendText(SOCKET s, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // send may take only part of the data, hence the loop. An error just ends it, since
        // clients may hang up on a faulty answer.
        int n = ::send(s, text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// A stream socket bound to a free loopback port (in `local`), listening with that backlog unless
// it is negative; INVALID_SOCKET when that fails.
SOCKET LoopbackSocket(int backlog, sockaddr_in& local, int port = 0) {
    StartWinsock();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    if (port) {
        // The previous test's connections to this port may still be closing.
        BOOL reuse = TRUE;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
    }
    local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    local.sin_port = ::htons(static_cast<u_short>(port));
    int size = sizeof local;
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (backlog >= 0 && ::listen(s, backlog) != 0) ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// The request as far as the blank line and, for a POST, its announced body.
std::string ReadRequest(SOCKET s) {
    std::string request;
    char buffer[4096];
    for (;;) {
        size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = 0;
            size_t at = request.find("Content-length: ");
            if (at != std::string::npos && at < end) length = std::strtoul(request.c_str() + at + 16, nullptr, 10);
            if (request.size() >= end + 4 + length) return request;
        }
        int n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) return request;
        request.append(buffer, static_cast<size_t>(n));
        // A TLS client's first message (a handshake record) is all that comes before an answer.
        if (request[0] == '\x16') return request;
    }
}

}  // namespace

FaultServer::FaultServer() : m_listener(INVALID_SOCKET), m_fullListener(INVALID_SOCKET) {
    ::InitializeCriticalSection(&m_lock);
    // Manual reset, so once set it stays set for both Serve and the stall loop in Handle.
    m_stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

FaultServer::~FaultServer() {
    ::SetEvent(m_stop);
    // Closing the listener wakes a thread blocked in accept, which does not watch m_stop. The
    // event is set first so that a stalled Handle ends too.
    if (m_listener != INVALID_SOCKET) ::closesocket(m_listener);
    for (UINT_PTR s : m_queued) ::closesocket(s);
    if (m_fullListener != INVALID_SOCKET) ::closesocket(m_fullListener);
    if (m_thread) {
        ::WaitForSingleObject(m_thread, 10000);
        ::CloseHandle(m_thread);
    }
    ::CloseHandle(m_stop);
    ::DeleteCriticalSection(&m_lock);
}

bool FaultServer::Start() { return Start(0); }

bool FaultServer::Start(int port) {
    sockaddr_in local;
    SOCKET s = LoopbackSocket(4, local, port);
    if (s == INVALID_SOCKET) return false;
    m_listener = s;
    m_port = ::ntohs(local.sin_port);
    m_thread = ::CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    return m_thread != nullptr;
}

int FaultServer::RefusedPort() {
    sockaddr_in local;
    SOCKET s = LoopbackSocket(-1, local);
    if (s == INVALID_SOCKET) return 0;
    ::closesocket(s);
    // local still holds the port after the socket is closed.
    return ::ntohs(local.sin_port);
}

int FaultServer::StartHangingConnects() {
    sockaddr_in local;
    SOCKET s = LoopbackSocket(0, local);
    if (s == INVALID_SOCKET) return 0;
    m_fullListener = s;
    // Connect until one is left waiting: from then on the queue is full.
    for (int i = 0; i < 32; ++i) {
        SOCKET c = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Non-blocking, so that connect returns at once and select below can time the handshake.
        u_long nonBlocking = 1;
        ::ioctlsocket(c, FIONBIO, &nonBlocking);
        ::connect(c, reinterpret_cast<sockaddr*>(&local), sizeof local);
        // Kept open until the destructor, because these connections are what occupies the queue.
        m_queued.push_back(c);
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(c, &writable);
        timeval wait = {0, 500000};
        // Writable means the connection was completed; half a second without that means it is left
        // waiting. If all 32 get through, the result is 0.
        if (::select(0, nullptr, &writable, nullptr, &wait) == 0) return ::ntohs(local.sin_port);
    }
    return 0;
}

void FaultServer::SetAnswer(Answer answer) {
    ::EnterCriticalSection(&m_lock);
    m_answer = answer;
    ::LeaveCriticalSection(&m_lock);
}

void FaultServer::SetText(const std::string& text) {
    ::EnterCriticalSection(&m_lock);
    m_text = text;
    ::LeaveCriticalSection(&m_lock);
}

void FaultServer::SetTextFor(const std::string& requestStart, const std::string& text) {
    ::EnterCriticalSection(&m_lock);
    m_routes.emplace_back(requestStart, text);
    ::LeaveCriticalSection(&m_lock);
}

std::vector<std::string> FaultServer::Requests() {
    ::EnterCriticalSection(&m_lock);
    // Copied under the lock, so the caller can walk the list while the server thread appends to
    // it.
    std::vector<std::string> copy = m_requests;
    ::LeaveCriticalSection(&m_lock);
    return copy;
}

int FaultServer::Stalled() {
    ::EnterCriticalSection(&m_lock);
    int n = m_stalled;
    ::LeaveCriticalSection(&m_lock);
    return n;
}

DWORD WINAPI FaultServer::ThreadMain(void* self) {
    static_cast<FaultServer*>(self)->Serve();
    return 0;
}

void FaultServer::Serve() {
    // One connection at a time, like the real server.
    while (::WaitForSingleObject(m_stop, 0) == WAIT_TIMEOUT) {
        SOCKET client = ::accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        Handle(client);
        ::closesocket(client);
    }
}

void FaultServer::Handle(UINT_PTR client) {
    SOCKET s = client;
    std::string request = ReadRequest(s);
    ::EnterCriticalSection(&m_lock);
    m_requests.push_back(request);
    Answer answer = m_answer;
    std::string text = m_text;
    for (const auto& route : m_routes)
        if (request.compare(0, route.first.size(), route.first) == 0) text = route.second;
    ::LeaveCriticalSection(&m_lock);
    switch (answer) {
    case Answer::Redirect:
        SendText(s, "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1/elsewhere\r\nContent-length: 0\r\n\r\n");
        break;
    case Answer::Empty:
        break;
    case Answer::NoCrLf:
        SendText(s, "HTTP/1.0 200 OK\nContent-type: text/html\n\n<html><body>no carriage returns</body></html>\n");
        break;
    case Answer::NoBlankLine:
        SendText(s, "HTTP/1.0 200 OK\r\nContent-type: text/plain\r\nServer: scripted\r\n");
        break;
    case Answer::EndlessHeaders: {
        SendText(s, "HTTP/1.0 200 OK\r\n");
        std::string lines;
        while (lines.size() < 64 * 1024) lines += "X-Filler: 0123456789abcdef0123456789abcdef\r\n";
        for (size_t sent = 0; sent < 4u * 1024 * 1024; sent += lines.size()) SendText(s, lines);
        break;
    }
    case Answer::Stall:
    case Answer::Silent: {
        if (answer == Answer::Stall)
            SendText(s, "HTTP/1.0 200 OK\r\nContent-type: text/html\r\n\r\n<html><body><pre>");
        ::EnterCriticalSection(&m_lock);
        ++m_stalled;
        ::LeaveCriticalSection(&m_lock);
        // Until the client closes its end (or the test ends).
        char byte;
        fd_set set;
        timeval tick = {0, 100000};
        while (::WaitForSingleObject(m_stop, 0) == WAIT_TIMEOUT) {
            FD_ZERO(&set);
            FD_SET(s, &set);
            int ready = ::select(0, &set, nullptr, nullptr, &tick);
            if (ready < 0 || (ready > 0 && ::recv(s, &byte, 1, 0) <= 0)) break;
        }
        ::EnterCriticalSection(&m_lock);
        --m_stalled;
        ::LeaveCriticalSection(&m_lock);
        break;
    }
    case Answer::Huge: {
        SendText(s, "HTTP/1.0 200 OK\r\nContent-type: text/html\r\n\r\n");
        std::string piece(1 << 20, 'k');
        for (int i = 0; i < 20; ++i) SendText(s, piece);
        break;
    }
    case Answer::Text:
        SendText(s, text);
        break;
    }
    ::shutdown(s, SD_SEND);
}

}  // namespace gui
