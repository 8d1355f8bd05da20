// TLS over the key server client's connected socket with the system's Schannel (SSPI). The
// server's certificate is checked against the system's roots and the host name right after the
// handshake, before the caller sends anything. Every wait is the socket's, so a stop request that
// abandons the socket's blocking call ends the handshake, a send or a receive (WSAEINTR).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CKeySocket;

class CTlsChannel {
public:
    enum class Outcome {
        Secure,       // handshake done, certificate good
        Abandoned,    // the socket's wait was abandoned
        Closed,       // the server closed the connection during the handshake
        Failed,       // the handshake failed: Error() is an SSPI status or a socket error
        Refused,      // the certificate was refused: Error() is the chain policy's error
    };

    explicit CTlsChannel(CKeySocket& socket);
    ~CTlsChannel();
    CTlsChannel(const CTlsChannel&) = delete;
    CTlsChannel& operator=(const CTlsChannel&) = delete;

    Outcome Handshake(const std::string& host);
    unsigned long Error() const { return m_error; }
    // Encrypts and sends every byte; false on a socket failure.
    bool SendAll(const std::string& data);
    // Plain bytes received (> 0), 0 at the end of the answer, -1 on an error.
    int Receive(char* buffer, int size);

private:
    Outcome Fail(Outcome outcome, unsigned long error);
    // Reads and answers handshake messages until the context is complete; `input` is used first.
    Outcome Negotiate(bool readFirst);
    unsigned long CheckCertificate();
    // More raw bytes from the socket appended to m_input: > 0 read, 0 closed, -1 failed.
    int ReadMore();
    bool SendToken(void* data, unsigned long size);

    CKeySocket& m_socket;
    std::string m_host;
    void* m_credentials = nullptr;  // CredHandle and CtxtHandle, kept out of this header
    void* m_context = nullptr;
    bool m_haveCredentials = false;
    bool m_haveContext = false;
    std::vector<char> m_input;      // raw bytes not yet used
    std::string m_plain;            // decrypted bytes not yet returned
    bool m_ended = false;
    unsigned long m_error = 0;
    unsigned long m_header = 0, m_trailer = 0, m_maxMessage = 0;
};
