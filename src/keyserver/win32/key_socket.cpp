/*
 * Gives the worker thread connect, send and receive calls that look blocking but run on a
 * non-blocking socket. Create must come before Connect. Connect, SendAll and Receive try the
 * Winsock call first and, when it reports WSAEWOULDBLOCK, sleep in WaitFor until the network event
 * or the abandon event is set. Another thread ends that sleep through CancelBlockingCall.
 * winsock2.h stands before the header that includes windows.h, which could otherwise bring in the
 * older, clashing winsock.h.
 */
#include <winsock2.h>

#include "keyserver/win32/key_socket.h"

// Auto-reset and unset at first: a stop requested between two calls stays pending until the next
// wait or test consumes it.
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
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET) return Fail(::WSAGetLastError());
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = INADDR_ANY;
    local.sin_port = 0;
    m_networkEvent = ::WSACreateEvent();
    // Event selection makes the socket non-blocking; the calls below wait on the event instead, so
    // that a wait can be abandoned.
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        !m_networkEvent ||
        ::WSAEventSelect(m_socket, m_networkEvent, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        // Read before Close, whose own Winsock calls may overwrite the error number.
        int error = ::WSAGetLastError();
        Close();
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

bool CKeySocket::WaitFor(long events, int eventBit) {
    if (m_socket == INVALID_SOCKET) return Fail(WSAENOTSOCK);
    HANDLE handles[2] = {m_networkEvent, m_abandonEvent};
    for (;;) {
        ::InterlockedExchange(&m_blocking, 1);
        DWORD woken = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        ::InterlockedExchange(&m_blocking, 0);
        // With both events set the lower index wins, so network news is handled first and the
        // abandon event stays set for the next wait or test.
        if (woken == WAIT_OBJECT_0 + 1) return Fail(WSAEINTR);
        if (woken != WAIT_OBJECT_0) return Fail(WSAENETDOWN);
        WSANETWORKEVENTS happened = {};
        // Also resets the manual-reset network event; without that the next wait would return at
        // once.
        if (::WSAEnumNetworkEvents(m_socket, m_networkEvent, &happened) != 0) return Fail(::WSAGetLastError());
        if (happened.lNetworkEvents & (1L << eventBit)) {
            int error = happened.iErrorCode[eventBit];
            return error ? Fail(error) : true;
        }
        // The server closing also ends a wait for data: the next receive sees the end.
        if ((happened.lNetworkEvents & FD_CLOSE) && (events & FD_READ)) return true;
        if (happened.lNetworkEvents & FD_CLOSE) {
            // An orderly close carries code 0, which becomes WSAECONNRESET so that the failure has
            // a number.
            int error = happened.iErrorCode[FD_CLOSE_BIT];
            return Fail(error ? error : WSAECONNRESET);
        }
    }
}

bool CKeySocket::Connect(const std::string& host, int port) {
    if (m_socket == INVALID_SOCKET) return Fail(m_lastError ? m_lastError : WSAENOTSOCK);
    sockaddr_in remote = {};
    remote.sin_family = AF_INET;
    remote.sin_port = ::htons(static_cast<u_short>(port));
    remote.sin_addr.s_addr = ::inet_addr(host.c_str());
    if (remote.sin_addr.s_addr == INADDR_NONE) {
        // The name lookup itself cannot be abandoned; a stop is seen once it returns.
        hostent* found = host.empty() ? nullptr : ::gethostbyname(host.c_str());
        if (!found || found->h_addrtype != AF_INET || !found->h_addr_list[0]) {
            int error = found || host.empty() ? 0 : ::WSAGetLastError();
            return Fail(error ? error : WSAHOST_NOT_FOUND);
        }
        remote.sin_addr = *reinterpret_cast<in_addr*>(found->h_addr_list[0]);
    }
    // The cast to u_short above keeps 16 bits: port 65616 would silently become 80 (65616 -
    // 65536).
    if (port <= 0 || port > 65535) return Fail(WSAEADDRNOTAVAIL);
    if (::WaitForSingleObject(m_abandonEvent, 0) == WAIT_OBJECT_0) return Fail(WSAEINTR);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) return true;
    int error = ::WSAGetLastError();
    if (error != WSAEWOULDBLOCK) return Fail(error);
    return WaitFor(FD_CONNECT, FD_CONNECT_BIT);
}

// A 200000-byte request goes out as three pieces of 65536 and one of 3392 if each is taken whole;
// otherwise the next piece starts after the bytes that were taken.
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
        // Winsock signals FD_WRITE again after a send has failed with WSAEWOULDBLOCK, so the send
        // must come before this wait.
        if (!WaitFor(FD_WRITE, FD_WRITE_BIT)) return false;
    }
    return true;
}

int CKeySocket::Receive(char* buffer, int size) {
    for (;;) {
        // Tested on every turn, because a steady stream of data would not reach the wait below.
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
