/*
 * Builds the request texts for a key server and turns its answer into plain text, working on
 * strings alone. While an answer arrives, AnswerLimit judges the text received so far;
 * CheckResponse then judges the complete text and strips its headers in place. HtmlToText rewrites
 * a text in place through RemoveSections and ReplaceAll, which ask the HtmlProgress object now and
 * then whether to stop. A stopped pass still leaves a whole, only partly converted text, so the
 * caller has to ask Stopped() itself.
 */
#include "keyserver/http_text.h"

#include <cctype>
#include <cstdio>

namespace keyserver {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
const char kPlainBytes[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_.*@";

// The cast matters wherever char is signed: a byte above 0x7F would reach isspace as a negative
// number, which the C library does not define.
bool IsWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Whether the lower-case marker starts at text[at] (case-insensitive).
bool MarkerAt(const std::string& text, size_t at, const std::string& marker) {
    if (at + marker.size() > text.size()) return false;
    for (size_t i = 0; i < marker.size(); ++i)
        if (Lower(text[at + i]) != marker[i]) return false;
    return true;
}

// An empty marker is never found, so a section without a start or an end marker removes nothing. A
// `from` too near the end for the marker to fit gives npos as well.
size_t FindMarker(const std::string& text, size_t from, const std::string& marker) {
    if (marker.empty()) return std::string::npos;
    for (size_t at = from; at + marker.size() <= text.size(); ++at)
        if (MarkerAt(text, at, marker)) return at;
    return std::string::npos;
}

// The stop test is a system call on the worker; asking once per this many removals is enough.
constexpr unsigned kStopTestInterval = 1024;

// Leaves the header block open: the caller adds its own header lines, if it has them, and then the
// empty line that ends the block.
std::string RequestStart(const char* method, const std::string& path, const std::string& host) {
    std::string start = std::string(method) + " " + path + " HTTP/1.0\r\n";
    if (!host.empty()) start += "Host: " + host + "\r\n";
    return start + "Accept: */*\r\nAccept-Language: en\r\nUser-Agent: Corvane\r\n";
}

}  // namespace

std::string GetRequest(const std::string& path, const std::string& host) {
    return RequestStart("GET", path, host) + "\r\n";
}

std::string PostRequest(const std::string& path, const std::string& body, const std::string& host) {
    // The length counts the bytes of the body as passed in. Nothing is encoded here, so field
    // values must have gone through UrlEncode before.
    return RequestStart("POST", path, host) +
           "Content-type: application/x-www-form-urlencoded\r\nContent-length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string UrlEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    // A blank becomes "+" while a real plus sign is not in kPlainBytes and becomes "%2B", so the
    // two stay distinct. For example "a b+" gives "a+b%2B".
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            out += '+';
        } else if (c != 0 && std::char_traits<char>::find(kPlainBytes, sizeof kPlainBytes - 1, c)) {
            out += c;
        } else {
            out += '%';
            // The unsigned byte keeps both indexes within 0 to 15: 0xE9 gives 14 and 9, written
            // "%E9".
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 15];
        }
    }
    return out;
}

std::string FillPathTemplate(const std::string& pathTemplate, const std::string& search) {
    std::string path = pathTemplate;
    size_t at = path.find("%s");
    if (at != std::string::npos) path.replace(at, 2, UrlEncode(search));
    return path;
}

std::string CutDetail(const std::string& text) {
    return text.size() > kDetailLimit ? text.substr(0, kDetailLimit) : text;
}

std::string NetworkErrorText(const std::string& text) { return CutDetail("Network error.\n" + text); }

// The cut applies to the finished text. "Network error." and its line break take 15 of the 151
// bytes, so a long text pushes the number at its end out first.
std::string NetworkErrorText(const std::string& text, int errorNumber) {
    return CutDetail("Network error.\n" + text + ", E" + std::to_string(errorNumber));
}

// Expects the whole answer so far, not just the new piece, and one object per answer, because
// m_scanned is a position in that growing text.
const char* AnswerLimit::Check(const std::string& received) {
    if (!m_headersEnded) {
        // The four bytes that end the headers may be split between two pieces, with at most three
        // of them already scanned. With 100 bytes scanned the search resumes at 97, which finds a
        // split end without reading everything again.
        size_t from = m_scanned > 3 ? m_scanned - 3 : 0;
        if (received.find("\r\n\r\n", from) != std::string::npos)
            m_headersEnded = true;
        else if (received.size() > kMaxHeaderBytes)
            return "Invalid HTTP response.\nThe headers do not end.";
        m_scanned = received.size();
    }
    // This bound counts the headers too, and an answer of exactly the limit still passes.
    if (received.size() > kMaxAnswerBytes) return "Invalid HTTP response.\nThe answer is larger than 16 MiB.";
    return nullptr;
}

std::string TrimWhite(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhite(text[begin])) ++begin;
    while (end > begin && IsWhite(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool ContainsError(const std::string& text) { return FindMarker(text, 0, "error") != std::string::npos; }

// Every refusal returns before `response` is touched, so the caller still has the full answer
// then.
bool CheckResponse(std::string& response, const std::string& host, std::string& error) {
    size_t lineEnd = response.find("\r\n");
    if (lineEnd == std::string::npos) {
        error = "Invalid HTTP response.";
        if (response.empty()) error += "\nDocument contains no data.";
        return false;
    }
    std::string statusLine = response.substr(0, lineEnd + 1);  // with its CR
    std::string shown = statusLine;
    while (!shown.empty() && IsWhite(shown.back())) shown.pop_back();
    // "HTTP/1.0 200 OK" has its blanks at 8 and 12, which gives the code "200" and the reason
    // "OK". A line without a second blank is refused.
    size_t firstBlank = statusLine.find(' ');
    size_t secondBlank = firstBlank == std::string::npos ? std::string::npos : statusLine.find(' ', firstBlank + 1);
    if (secondBlank == std::string::npos) {
        error = "Invalid HTTP response.\n" + shown;
        return false;
    }
    std::string code = TrimWhite(statusLine.substr(firstBlank + 1, secondBlank - firstBlank - 1));
    std::string reason = TrimWhite(statusLine.substr(secondBlank + 1));
    long number = 0;
    // Reads leading digits only and stops once the number reaches 100000, so a long run of digits
    // cannot overflow. A code without a leading digit stays 0 and is refused below.
    for (size_t i = 0; i < code.size() && std::isdigit(static_cast<unsigned char>(code[i])) && number < 100000; ++i)
        number = number * 10 + (code[i] - '0');
    if (number < 200 || number > 202) {
        error = "Host \"" + host + "\" responded:\n" + code + " " + reason;
        return false;
    }
    size_t blankLine = response.find("\r\n\r\n");
    // The cut starts at the blank line itself, and TrimWhite removes it together with white space
    // around the body. Without a blank line the response stays whole.
    if (blankLine != std::string::npos) response = TrimWhite(response.substr(blankLine));
    return true;
}

void RemoveSections(std::string& text, const std::string& start, const std::string& end, HtmlProgress& progress) {
    // One pass that gives what removing the first section and searching again from the beginning
    // gives: `out` is the text before the read position and holds no whole start marker, so a new
    // start can only begin in its last few bytes, where a removal joined two pieces.
    std::string out;
    out.reserve(text.size());
    size_t read = 0;
    unsigned removals = 0;
    // A start marker that spans a join has at least one byte on each side, so one byte less than
    // its length is enough to look at. For "<" this is 0 and the joint stays empty.
    const size_t reach = start.empty() ? 0 : start.size() - 1;
    for (;;) {
        // Asked on the first round and then every 1024 rounds. Leaving the loop is harmless to the
        // text, as the unread rest is appended below.
        if (removals++ % kStopTestInterval == 0 && progress.Stopped()) break;
        size_t joinFrom = out.size() > reach ? out.size() - reach : 0;
        std::string joint = out.substr(joinFrom) + text.substr(read, reach);
        size_t inJoint = FindMarker(joint, 0, start);
        size_t begin;  // where the section starts, counted in out followed by text[read...]
        size_t after;  // where its end is searched for in text
        // Only a hit that begins in `out` counts here; one that begins in the unread text is found
        // by the search below. In "<he<head>x</head>ad>y</head>z" the first removal leaves "<he"
        // in front of "ad>", so begin is 0 and after is 17 + (6 - 3) = 20.
        if (inJoint != std::string::npos && joinFrom + inJoint < out.size()) {
            begin = joinFrom + inJoint;
            after = read + (start.size() - (out.size() - begin));
        } else {
            size_t at = FindMarker(text, read, start);
            if (at == std::string::npos) break;
            begin = out.size() + (at - read);
            after = at + start.size();
        }
        size_t close = FindMarker(text, after, end);
        // Without an end from here on, no later start can have one either, so the work is done.
        if (close == std::string::npos) break;
        // A start inside `out` takes back bytes already kept; otherwise the text between the read
        // position and the start is kept first.
        if (begin <= out.size())
            out.resize(begin);
        else
            out.append(text, read, begin - out.size());
        read = close + end.size();
    }
    out.append(text, read, std::string::npos);
    text.swap(out);
}

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement, HtmlProgress& progress) {
    // Left to right in one pass; for the entities replaced here a replacement can never form a new
    // occurrence, so this equals replacing the first one until none is left.
    if (find.empty()) return;
    std::string out;
    out.reserve(text.size());
    size_t read = 0;
    unsigned replaced = 0;
    for (;;) {
        if (replaced++ % kStopTestInterval == 0 && progress.Stopped()) break;
        // Unlike the marker search, this one respects case: "&LT;" is left alone when "&lt;" is
        // looked for.
        size_t at = text.find(find, read);
        if (at == std::string::npos) break;
        out.append(text, read, at - read);
        out += replacement;
        read = at + find.size();
    }
    out.append(text, read, std::string::npos);
    text.swap(out);
}

// The order matters. Head and title go first, since the tag pass would drop only their tags and
// leave their words. The entities come last, or "&lt;b&gt;" would turn into a tag and vanish; this
// way "<p>a &lt;b&gt;</p>" becomes "a <b>".
bool HtmlToText(std::string& text, HtmlProgress& progress) {
    progress.Status(0, "Parsing HTML formatting...");
    RemoveSections(text, "<head>", "</head>", progress);
    if (progress.Stopped()) return false;
    progress.Status(2, nullptr);
    RemoveSections(text, "<title>", "</title>", progress);
    if (progress.Stopped()) return false;
    progress.Status(2, nullptr);
    RemoveSections(text, "<", ">", progress);
    if (progress.Stopped()) return false;
    ReplaceAll(text, "&lt;", "<", progress);
    ReplaceAll(text, "&gt;", ">", progress);
    if (progress.Stopped()) return false;
    text = TrimWhite(text);
    progress.Status(6, "Done.");
    return true;
}

}  // namespace keyserver
