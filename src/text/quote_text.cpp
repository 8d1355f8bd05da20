/*
 * Builds the quoted copy in a second string while searching the original, then swaps the two, so
 * the positions found stay valid throughout the pass.
 */
#include "text/quote_text.h"

void QuoteText(std::string& text, const std::string& quoteMark)
{
    std::string out;
    out.reserve(text.size() + quoteMark.size() * (text.size() / 8 + 1));
    std::size_t start = 0;
    for (;;) {
        const std::size_t crlf = text.find("\r\n", start);
        out += quoteMark;
        if (crlf == std::string::npos) {
            out.append(text, start, std::string::npos);
            break;
        }
        out.append(text, start, crlf + 2 - start);
        start = crlf + 2;
    }
    text.swap(out);
}
