// One HTTP/1.0 request to the key server, made on the worker thread. Every step is reported to
// the progress window through the job, and a stop request is looked at before each of them.
#pragma once

#include <memory>
#include <string>

#include "keyserver/http_text.h"
#include "keyserver/server_address.h"
#include "keyserver/win32/key_server_job.h"
#include "keyserver/win32/tls_channel.h"

class CKeySocket;

class CKeyServerClient : private keyserver::HtmlProgress {
public:
    CKeyServerClient() = default;
    ~CKeyServerClient() override;
    CKeyServerClient(const CKeyServerClient&) = delete;
    CKeyServerClient& operator=(const CKeyServerClient&) = delete;

    // Over TLS when the address says so: the certificate is checked before the request is sent.
    void Configure(const keyserver::ServerAddress& address, const std::string& path, KeyServerJob* job);
    // While set, an answer that is refused by its status line, or that says "error" in
    // GetAndCheck, is not shown and the progress window stays: the caller may try another
    // request, or show it with ReportHeldFailure.
    void HoldAnswerFailures(bool hold) { m_holdAnswerFailures = hold; }
    bool HeldFailure() const { return m_heldFailure; }
    void ReportHeldFailure();
    // On true the response holds the answer as plain text; on false the user has been told.
    bool Get(std::string& response);
    // One form field: name=encoded value.
    bool Post(const std::string& value, const std::string& fieldName, std::string& response);
    // Get; an answer that says "error" (any case) is a failure left for the caller to show.
    bool GetAndCheck(std::string& response);
    void DropSocket();

private:
    bool ConnectToHost();
    bool SecureConnection();
    bool SendRequest(const std::string& request);
    int ReceivePiece(char* buffer, int size);
    void ReportText(const std::string& message);
    bool Exchange(const std::string& request, bool posting, std::string& response);
    bool Stopped() override;
    void Status(int step, const char* detail) override;
    void CloseSocket();
    void SetCancelled();
    void ReportNetworkError(const std::string& text, bool withNumber);
    void SendProgress(UINT message);
    int SocketError() const;

    std::string m_host;
    std::string m_path;
    int m_port = 0;
    bool m_tls = false;
    std::string m_hostHeader;  // over TLS only
    std::unique_ptr<CTlsChannel> m_channel;
    bool m_holdAnswerFailures = false;
    bool m_heldFailure = false;
    std::string m_heldText;
    HANDLE m_cancelEvent = nullptr;
    CKeySocket* m_socket = nullptr;
    CRITICAL_SECTION* m_lock = nullptr;
    KeyServerJob* m_job = nullptr;
};
