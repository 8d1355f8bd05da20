// A scripted HTTP server on 127.0.0.1 for the key server tests: it answers each connection with
// the faults a real key server does not produce (a redirect, nothing, no CR LF, no blank line,
// headers that go on and on, an answer that stalls, one far too large), and keeps the requests
// it got.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace gui {

class FaultServer {
public:
    enum class Answer {
        Redirect,      // 302 Found
        Empty,         // closes at once after the request
        NoCrLf,        // LF line ends only
        NoBlankLine,   // a status line and headers, no blank line, then text
        EndlessHeaders,  // a status line, then 4 MiB of header lines without their blank line
        Stall,         // the start of a 200 answer, then nothing until the client goes
        Huge,          // 200 with a 20 MiB body
        Text,          // 200 with the text set by SetText (or SetTextFor)
        Silent,        // reads, says nothing, until the client goes (counted as stalled)
    };

    FaultServer();
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    bool Start();                  // listens on a free loopback port
    bool Start(int port);          // on that loopback port (where a TLS front of the tests forwards)
    int Port() const { return m_port; }
    void SetAnswer(Answer answer);
    void SetText(const std::string& text);
    // For a request whose first line starts with `requestStart`, this answer instead.
    void SetTextFor(const std::string& requestStart, const std::string& text);
    std::vector<std::string> Requests();
    // How many connections are stalled right now.
    int Stalled();

    // A loopback port nothing listens on (bound once, then closed).
    static int RefusedPort();
    // A loopback port whose listener never accepts and whose queue is full, so that a connect
    // to it waits (the system drops the connection request) until it is abandoned.
    int StartHangingConnects();

private:
    static DWORD WINAPI ThreadMain(void* self);
    void Serve();
    void Handle(UINT_PTR client);

    UINT_PTR m_listener;
    UINT_PTR m_fullListener;
    std::vector<UINT_PTR> m_queued;   // the connections that fill the full listener's queue
    int m_port = 0;
    HANDLE m_thread = nullptr;
    HANDLE m_stop = nullptr;
    CRITICAL_SECTION m_lock;
    Answer m_answer = Answer::Redirect;
    std::string m_text;
    std::vector<std::pair<std::string, std::string>> m_routes;
    std::vector<std::string> m_requests;
    int m_stalled = 0;
};

}  // namespace gui
