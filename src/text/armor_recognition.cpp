#include "text/armor_recognition.h"

#include <algorithm>

namespace {

bool Contains(const std::string& text, const char* marker)
{
    return text.find(marker) != std::string::npos;
}

// Blanks, tabs and the other space characters; a line feed never reaches here because a
// line starts after one.
bool IsLeadingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool HoldsMarker(const std::string& text, std::size_t begin, std::size_t end)
{
    static const std::string kBegin = "-----BEGIN";
    static const std::string kEnd = "-----END";
    const auto first = text.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = text.begin() + static_cast<std::ptrdiff_t>(end);
    return std::search(first, last, kBegin.begin(), kBegin.end()) != last ||
           std::search(first, last, kEnd.begin(), kEnd.end()) != last;
}

} // namespace

bool HasPublicKeyBlock(const std::string& text)
{
    return Contains(text, "-----BEGIN PGP PUBLIC KEY BLOCK") &&
           Contains(text, "-----END PGP PUBLIC KEY BLOCK");
}

bool HasClearSignedMessage(const std::string& text)
{
    return Contains(text, "-----BEGIN PGP SIGNED MESSAGE") &&
           Contains(text, "-----BEGIN PGP SIGNATURE") && Contains(text, "-----END PGP SIGNATURE");
}

bool HasEncryptedMessage(const std::string& text)
{
    return Contains(text, "-----BEGIN PGP MESSAGE") && Contains(text, "-----END PGP MESSAGE");
}

ClipboardClassification ClassifyClipboardText(const std::string& text, bool ignoreKeys,
                                              bool ignoreSignatures)
{
    ClipboardClassification result;
    result.keysOnClipboard = !ignoreKeys && HasPublicKeyBlock(text);
    if (HasClearSignedMessage(text))
        result.kind = ignoreSignatures ? ClipPlain : ClipSigned;
    else if (HasEncryptedMessage(text))
        result.kind = ClipEncrypted;
    else
        result.kind = ClipPlain;
    return result;
}

void CleanMarkerLines(std::string& text)
{
    // One pass over the lines: stripping leading space never moves a marker across a line
    // break, so handling "-----BEGIN" and "-----END" together gives the same result as two
    // separate passes.
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = (lf == std::string::npos) ? text.size() : lf + 1;
        std::size_t from = start;
        if (HoldsMarker(text, start, end)) {
            while (from < end && IsLeadingSpace(text[from]))
                ++from;
        }
        out.append(text, from, end - from);
        start = end;
    }
    text.swap(out);
}
