#include "text/word_wrap.h"

const char kWrapConfirmQuestion[] =
    "Word wrapping will be a lengthy\nprocess. Are you sure you want\nto word wrap this text?";

namespace {

bool IsQuoteChar(char c)
{
    return c == '>' || c == ':' || c == '|';
}

// Wraps one input line s[0, n) (without its CR LF) and appends the output lines.
//
// A line being broken is kept as at most one leading character (`lead`: the quote mark of a
// continuation, or the blank put in front of a "-") followed by s[off, end), so that carrying
// the rest of a long line over never copies it. Cutting at the last blank repeatedly until the
// line fits is the same as cutting once at the last blank within the limit; the carry that
// builds up is exactly the rest of the line with its trailing blanks dropped.
void WrapLine(const char* s, std::size_t n, std::size_t limit, std::string& out)
{
    if (n == 0) {
        out += "\r\n";
        return;
    }

    char quote = 0;
    char lead = 0;
    std::size_t off = 0;
    if (IsQuoteChar(s[0])) {
        quote = s[0];
        if (n > 1 && s[1] == ' ') {
            lead = quote;
            off = 2;
        }
    }
    const bool dash = (lead == 0 && s[0] == '-');
    const std::size_t len = (lead ? 1 : 0) + (n - off);

    if (!dash && len <= limit) {
        if (lead)
            out += lead;
        out.append(s + off, n - off);
        out += "\r\n";
        return;
    }
    if (dash && len < limit) {
        out += ' ';
        out.append(s, n);
        out += "\r\n";
        return;
    }

    if (dash)
        lead = ' ';
    std::size_t trimmedEnd = n;
    while (trimmedEnd > 0 && s[trimmedEnd - 1] == ' ')
        --trimmedEnd;

    std::size_t end = n; // the first line still has its trailing blanks
    for (;;) {
        const std::size_t leadLen = lead ? 1 : 0;
        if (leadLen + (end - off) <= limit) {
            if (lead)
                out += lead;
            out.append(s + off, end - off);
            out += "\r\n";
            return;
        }
        // Line position i is s[off + i - leadLen]; a blank may be cut at positions 1..limit.
        const std::size_t lo = off + 1 - leadLen;
        const std::size_t hi = off + limit - leadLen;
        std::size_t blank = hi + 1;
        for (std::size_t i = hi + 1; i-- > lo;) {
            if (s[i] == ' ') {
                blank = i;
                break;
            }
        }
        std::size_t restStart;
        if (lead)
            out += lead;
        if (blank <= hi) {
            out.append(s + off, blank - off);
            restStart = blank + 1;
        } else {
            out.append(s + off, hi - off);
            restStart = hi;
        }
        out += "\r\n";

        if (restStart >= trimmedEnd)
            return;
        off = restStart;
        end = trimmedEnd;
        lead = quote ? quote : (s[off] == '-' ? ' ' : 0);
    }
}

} // namespace

bool WrapApplies(const std::string& text, int column)
{
    return column >= kMinWrapColumn && text.size() > static_cast<std::size_t>(column) - 1;
}

bool WrapNeedsConfirmation(const std::string& text, int column)
{
    return WrapApplies(text, column) && text.size() > kWrapConfirmSize;
}

void WrapText(std::string& text, int column)
{
    if (!WrapApplies(text, column))
        return;
    const std::size_t limit = static_cast<std::size_t>(column) - 1;

    std::string out;
    out.reserve(text.size() + text.size() / limit * 3 + 2);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t crlf = text.find("\r\n", start);
        const std::size_t end = (crlf == std::string::npos) ? text.size() : crlf;
        WrapLine(text.data() + start, end - start, limit, out);
        start = (crlf == std::string::npos) ? text.size() : crlf + 2;
    }
    text.swap(out);
}
