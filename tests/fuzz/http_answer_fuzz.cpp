// A key server's answer as arbitrary bytes: judging and converting it never crashes, and the
// one-pass section removal gives what removing the first section and searching again gives.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "keyserver/http_text.h"
#include "keyserver/server_address.h"
#include "keyserver/server_answers.h"

namespace {

class NeverStopped : public keyserver::HtmlProgress {
public:
    bool Stopped() override { return false; }
    void Status(int, const char*) override {}
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The slow, obviously right form.
void RemoveSectionsSlowly(std::string& text, const std::string& start, const std::string& end) {
    for (;;) {
        std::string lower = Lower(text);
        size_t at = lower.find(start);
        if (at == std::string::npos) return;
        size_t close = lower.find(end, at + start.size());
        if (close == std::string::npos) return;
        text = text.substr(0, at) + text.substr(close + end.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    NeverStopped progress;

    keyserver::AnswerLimit limit;
    limit.Check(input);

    std::string response = input, error;
    if (keyserver::CheckResponse(response, "host", error)) {
        if (!keyserver::HtmlToText(response, progress)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    if (size < 4096) {
        static const char* const kMarkers[][2] = {{"<head>", "</head>"}, {"<title>", "</title>"}, {"<", ">"}, {"ab", "ba"}};
        for (const auto& m : kMarkers) {
            std::string fast = input, slow = input;
            keyserver::RemoveSections(fast, m[0], m[1], progress);
            RemoveSectionsSlowly(slow, m[0], m[1]);
            if (fast != slow) std::abort();
        }
    }
    // An upload's answer: the notice names only addresses, and the server's text stays bounded.
    std::string notice = keyserver::ConfirmationNotice(input);
    if (!notice.empty() && (notice.rfind("The server sent a confirmation request to ", 0) != 0 || notice.size() > 3000))
        std::abort();

    // The field as typed: a taken address has a host that can stand in a Host line, a TLS default
    // port, and a problem text only when refused.
    keyserver::ServerAddress address;
    std::string problem;
    bool taken = keyserver::ParseServerField(input, 11371, address, problem);
    if (taken != problem.empty()) std::abort();
    if (taken && keyserver::HasScheme(input)) {
        if (address.host.empty() || address.port < 1 || address.port > 65535) std::abort();
        if (address.host.find_first_of(" \r\n/@?#[]") != std::string::npos) std::abort();
    }
    if (keyserver::IsEmailAddress(input) && keyserver::ByEmailPath(input).find_first_of(" \r\n/?#", 17) != std::string::npos)
        std::abort();

    std::string encoded = keyserver::UrlEncode(input);
    if (encoded.find_first_of(" \r\n&=+%") != std::string::npos) {
        // Only "+" (a blank) and "%" (an escape) may appear, never a raw blank, CR, LF, "&" or "=".
        if (encoded.find_first_of(" \r\n&=") != std::string::npos) std::abort();
    }
    return 0;
}
