// The texts of the key server's HTTP/1.0 exchange: requests, URL encoding, judging the answer and
// turning its HTML into plain text. No sockets here, so it is tested and fuzzed natively.
#pragma once

#include <cstddef>
#include <string>

namespace keyserver {

constexpr size_t kReceiveBufferSize = 32000;
constexpr size_t kDetailLimit = 151;
// Bounds on what is read from a server: an answer may hold many keys, never gigabytes.
constexpr size_t kMaxAnswerBytes = 16u * 1024 * 1024;
constexpr size_t kMaxHeaderBytes = 64u * 1024;

// With a host (over TLS, where servers share an address) a Host line follows the request line;
// without one the request is the plain HKP request, byte for byte.
std::string GetRequest(const std::string& path, const std::string& host = std::string());
std::string PostRequest(const std::string& path, const std::string& body, const std::string& host = std::string());

// Form and query encoding: letters, digits and "-_.*@" stay, a blank becomes "+", every other
// byte "%XX".
std::string UrlEncode(const std::string& text);
// The template with its first "%s" replaced by the encoded search text; nothing else in the
// template is interpreted.
std::string FillPathTemplate(const std::string& pathTemplate, const std::string& search);

// A status text cut to what the progress window's detail field holds.
std::string CutDetail(const std::string& text);
// "Network error.\n<text>" with or without ", E<number>", cut to the detail field.
std::string NetworkErrorText(const std::string& text);
std::string NetworkErrorText(const std::string& text, int errorNumber);

// Watches an answer while it arrives: headers that never end and answers beyond the bound are
// refused instead of being read without limit.
class AnswerLimit {
public:
    // Called after each piece is appended; the problem text, or null when reading may go on.
    const char* Check(const std::string& received);

private:
    bool m_headersEnded = false;
    size_t m_scanned = 0;
};

// Judges the status line (200 to 202 accepted) and cuts the headers off. On failure `error` holds
// the text for the network error message.
bool CheckResponse(std::string& response, const std::string& host, std::string& error);

// What the HTML conversion reports and asks while it works.
class HtmlProgress {
public:
    virtual ~HtmlProgress() = default;
    virtual bool Stopped() = 0;
    // detail null: the status text stays as it is.
    virtual void Status(int step, const char* detail) = 0;
};

// Drops head, title and every tag, turns "&lt;" and "&gt;" into "<" and ">", trims.
// False only when stopped.
bool HtmlToText(std::string& text, HtmlProgress& progress);
// Removes every section from `start` to `end` (both case-insensitive, given in lower case). A start
// without an end after it stays with everything behind it.
void RemoveSections(std::string& text, const std::string& start, const std::string& end, HtmlProgress& progress);
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement, HtmlProgress& progress);

std::string TrimWhite(const std::string& text);
// Whether the text contains "error" in any case.
bool ContainsError(const std::string& text);

}  // namespace keyserver
