// The key server client's TCP connection: blocking calls for the worker thread that another
// thread can abandon, after which the call fails with WSAEINTR (10004).
#pragma once

#include <windows.h>

#include <string>

class CKeySocket {
public:
    CKeySocket();
    ~CKeySocket();  // closes
    CKeySocket(const CKeySocket&) = delete;
    CKeySocket& operator=(const CKeySocket&) = delete;

    // Ready for a connection (its stream socket is opened by Connect, for the address's family).
    bool Create();
    // Resolves the host (name, dotted or IPv6 address) and connects to the first of its
    // addresses that answers.
    bool Connect(const std::string& host, int port);
    // Sends every byte.
    bool SendAll(const std::string& data);
    // Bytes received (> 0), 0 when the server closed the connection, -1 on an error.
    int Receive(char* buffer, int size);
    void Close();

    // Whether a call of the worker waits right now.
    bool IsBlocking() const { return ::InterlockedCompareExchange(&m_blocking, 0, 0) != 0; }
    // From another thread: the waiting call (or the next one) fails with WSAEINTR.
    void CancelBlockingCall();
    // The Windows Sockets error number of the last failure.
    int LastError() const { return m_lastError; }

private:
    // A new stream socket of that family with the network events selected.
    bool Open(int family);
    // Waits for one of the network events; false (with m_lastError set) when abandoned or failed.
    bool WaitFor(long events, int eventBit);
    bool Fail(int error);

    UINT_PTR m_socket = ~static_cast<UINT_PTR>(0);  // a SOCKET; no Winsock header leaks out
    HANDLE m_networkEvent = nullptr;
    HANDLE m_abandonEvent = nullptr;
    mutable volatile LONG m_blocking = 0;
    int m_lastError = 0;
};
