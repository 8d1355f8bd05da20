/*
 * Gives the worker thread blocking connect, send and receive calls on top of a non-blocking
 * socket. Create makes the network event, Connect opens a socket for one address after another,
 * and SendAll and Receive try the call first and go to WaitFor when it would block. WaitFor sleeps
 * on the network event and the abandon event together, so CancelBlockingCall from another thread
 * can end it with WSAEINTR. Failures pass through Fail, which keeps the number for LastError.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "keyserver/win32/key_socket.h"

// Auto-reset: the wait that sees the signal clears it, so one CancelBlockingCall ends one call. If
// no call is waiting, the signal stays until the next one looks.
CKeySocket::CKeySocket() { m_abandonEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr); }

CKeySocket::~CKeySocket() {
    Close();
    if (m_abandonEvent) ::CloseHandle(m_abandonEvent);
}

bool CKeySocket::Fail(int error) {
    m_lastError = error;
    ::WSASetLastError(error);
    return false;
}

bool CKeySocket::Create() {
    Close();
    m_networkEvent = ::WSACreateEvent();
    if (!m_networkEvent) return Fail(::WSAGetLastError());
    return true;
}

bool CKeySocket::Open(int family) {
    if (m_socket != INVALID_SOCKET) {
        ::closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    // No event means that Create failed or Close has run; an earlier error number is passed on if
    // there is one.
    if (!m_networkEvent) return Fail(m_lastError ? m_lastError : WSAENOTSOCK);
    ::WSAResetEvent(m_networkEvent);
    m_socket = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET) return Fail(::WSAGetLastError());
    // Event selection makes the socket non-blocking; the calls below wait on the event instead, so
    // that a wait can be abandoned.
    if (::WSAEventSelect(m_socket, m_networkEvent, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        int error = ::WSAGetLastError();
        ::closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        return Fail(error);
    }
    return true;
}

void CKeySocket::Close() {
    if (m_socket != INVALID_SOCKET) {
        ::closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    if (m_networkEvent) {
        ::WSACloseEvent(m_networkEvent);
        m_networkEvent = nullptr;
    }
}

void CKeySocket::CancelBlockingCall() {
    if (m_abandonEvent) ::SetEvent(m_abandonEvent);
}

// A wake can be for an event other than the one asked for, so the loop sleeps again until eventBit
// or a close turns up. WSAEnumNetworkEvents clears the record, so an FD_READ passed over while
// waiting to send is gone; Receive copes because it calls recv before it waits.
bool CKeySocket::WaitFor(long events, int eventBit) {
    if (m_socket == INVALID_SOCKET) return Fail(WSAENOTSOCK);
    HANDLE handles[2] = {m_networkEvent, m_abandonEvent};
    for (;;) {
        ::InterlockedExchange(&m_blocking, 1);
        DWORD woken = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        ::InterlockedExchange(&m_blocking, 0);
        if (woken == WAIT_OBJECT_0 + 1) return Fail(WSAEINTR);
        if (woken != WAIT_OBJECT_0) return Fail(WSAENETDOWN);
        WSANETWORKEVENTS happened = {};
        if (::WSAEnumNetworkEvents(m_socket, m_networkEvent, &happened) != 0) return Fail(::WSAGetLastError());
        if (happened.lNetworkEvents & (1L << eventBit)) {
            int error = happened.iErrorCode[eventBit];
            return error ? Fail(error) : true;
        }
        // The server closing also ends a wait for data: the next receive sees the end.
        if ((happened.lNetworkEvents & FD_CLOSE) && (events & FD_READ)) return true;
        // An orderly close carries error 0, which would read as no failure, so a wait to connect
        // or send reports WSAECONNRESET instead.
        if (happened.lNetworkEvents & FD_CLOSE) {
            int error = happened.iErrorCode[FD_CLOSE_BIT];
            return Fail(error ? error : WSAECONNRESET);
        }
    }
}

bool CKeySocket::Connect(const std::string& host, int port) {
    if (!m_networkEvent) return Fail(m_lastError ? m_lastError : WSAENOTSOCK);
    // The name lookup itself cannot be abandoned; a stop is seen once it returns.
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    // On Windows an empty name resolves to the local computer's own addresses, so it is refused
    // before the look-up.
    if (host.empty()) return Fail(WSAHOST_NOT_FOUND);
    int lookup = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (lookup != 0 || !found) {
        if (found) ::freeaddrinfo(found);
        return Fail(lookup ? lookup : WSAHOST_NOT_FOUND);
    }
    // The cast to u_short below would wrap a larger number: 65616 would become 80.
    if (port <= 0 || port > 65535) {
        ::freeaddrinfo(found);
        return Fail(WSAEADDRNOTAVAIL);
    }
    // Every address in turn (a name may have IPv6 and IPv4 ones); the last failure is kept.
    bool connected = false;
    // Stays if the look-up brought no IPv4 or IPv6 address.
    int error = WSAEADDRNOTAVAIL;
    for (addrinfo* a = found; a && !connected; a = a->ai_next) {
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
        if (::WaitForSingleObject(m_abandonEvent, 0) == WAIT_OBJECT_0) {
            error = WSAEINTR;
            break;
        }
        sockaddr_storage remote = {};
        std::memcpy(&remote, a->ai_addr, a->ai_addrlen < sizeof remote ? a->ai_addrlen : sizeof remote);
        u_short netPort = ::htons(static_cast<u_short>(port));
        if (a->ai_family == AF_INET)
            reinterpret_cast<sockaddr_in*>(&remote)->sin_port = netPort;
        else
            reinterpret_cast<sockaddr_in6*>(&remote)->sin6_port = netPort;
        if (!Open(a->ai_family)) {
            error = m_lastError;
            continue;
        }
        if (::connect(m_socket, reinterpret_cast<sockaddr*>(&remote), static_cast<int>(a->ai_addrlen)) == 0) {
            connected = true;
        } else if ((error = ::WSAGetLastError()) == WSAEWOULDBLOCK) {
            connected = WaitFor(FD_CONNECT, FD_CONNECT_BIT);
            error = m_lastError;
        }
        // A stop ends the whole attempt, where other errors move on to the next address.
        if (error == WSAEINTR) break;
    }
    ::freeaddrinfo(found);
    return connected ? true : Fail(error);
}

// The offset moves by what send took, not by what was offered. If whole pieces are taken, 150000
// bytes go out as 65536, 65536 and 18928. The abandon event is polled in each round because sends
// that do not block would not reach WaitFor.
bool CKeySocket::SendAll(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        if (::WaitForSingleObject(m_abandonEvent, 0) == WAIT_OBJECT_0) return Fail(WSAEINTR);
        int piece = static_cast<int>(data.size() - sent > 65536 ? 65536 : data.size() - sent);
        int n = ::send(m_socket, data.data() + sent, piece, 0);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        int error = ::WSAGetLastError();
        if (error != WSAEWOULDBLOCK) return Fail(error);
        if (!WaitFor(FD_WRITE, FD_WRITE_BIT)) return false;
    }
    return true;
}

int CKeySocket::Receive(char* buffer, int size) {
    for (;;) {
        if (::WaitForSingleObject(m_abandonEvent, 0) == WAIT_OBJECT_0) {
            Fail(WSAEINTR);
            return -1;
        }
        int n = ::recv(m_socket, buffer, size, 0);
        if (n >= 0) return n;
        int error = ::WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            Fail(error);
            return -1;
        }
        if (!WaitFor(FD_READ, FD_READ_BIT)) return -1;
    }
}
