// One HTTP/1.0 request to the key server, made on the worker thread. Every step is reported to
// the progress window through the job, and a stop request is looked at before each of them.
#pragma once

#include <string>

#include "keyserver/http_text.h"
#include "keyserver/win32/key_server_job.h"

class CKeySocket;

class CKeyServerClient : private keyserver::HtmlProgress {
public:
    CKeyServerClient() = default;
    ~CKeyServerClient() override;
    CKeyServerClient(const CKeyServerClient&) = delete;
    CKeyServerClient& operator=(const CKeyServerClient&) = delete;

    void Configure(const std::string& host, const std::string& path, int port, KeyServerJob* job);
    // On true the response holds the answer as plain text; on false the user has been told.
    bool Get(std::string& response);
    // One form field: name=encoded value.
    bool Post(const std::string& value, const std::string& fieldName, std::string& response);
    // Get; an answer that says "error" (any case) is a failure left for the caller to show.
    bool GetAndCheck(std::string& response);
    void DropSocket();

private:
    bool ConnectToHost();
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
    HANDLE m_cancelEvent = nullptr;
    CKeySocket* m_socket = nullptr;
    CRITICAL_SECTION* m_lock = nullptr;
    KeyServerJob* m_job = nullptr;
};
