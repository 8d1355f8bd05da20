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

bool HasPrivateKeyBlock(const std::string& text)
{
    return Contains(text, "-----BEGIN PGP PRIVATE KEY BLOCK") &&
           Contains(text, "-----END PGP PRIVATE KEY BLOCK");
}

std::string FirstKeyBlock(const std::string& text, bool* secret)
{
    static const char kPublicBegin[] = "-----BEGIN PGP PUBLIC KEY BLOCK";
    static const char kPrivateBegin[] = "-----BEGIN PGP PRIVATE KEY BLOCK";
    static const std::string kPublicEnd = "-----END PGP PUBLIC KEY BLOCK-----";
    static const std::string kPrivateEnd = "-----END PGP PRIVATE KEY BLOCK-----";
    std::size_t pub = text.find(kPublicBegin);
    std::size_t priv = HasPrivateKeyBlock(text) ? text.find(kPrivateBegin) : std::string::npos;
    bool isPrivate = priv != std::string::npos && (pub == std::string::npos || priv < pub);
    if (secret) *secret = isPrivate;
    std::size_t begin = isPrivate ? priv : pub;
    std::string block = begin == std::string::npos ? text : text.substr(begin);
    const std::string& endLine = isPrivate ? kPrivateEnd : kPublicEnd;
    std::size_t end = block.find(endLine.substr(0, endLine.size() - 5));
    if (end != std::string::npos && end + endLine.size() + 1 < block.size()) block.resize(end + endLine.size() + 1);
    return block;
}

std::string KeyBlocksToAdd(const std::string& text, bool* secret)
{
    bool firstSecret = false;
    std::string blocks = FirstKeyBlock(text, &firstSecret);
    if (secret) *secret = firstSecret;
    const std::size_t pub = text.find("-----BEGIN PGP PUBLIC KEY BLOCK");
    if (firstSecret || pub == std::string::npos) return blocks;
    const std::size_t priv = text.find("-----BEGIN PGP PRIVATE KEY BLOCK", pub);
    if (priv == std::string::npos || !HasPrivateKeyBlock(text.substr(priv))) return blocks;
    if (!blocks.empty() && blocks.back() != '\n') blocks += '\n';
    blocks += FirstKeyBlock(text.substr(priv));
    if (secret) *secret = true;
    return blocks;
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
    if (!ignoreKeys && (HasPublicKeyBlock(text) || HasPrivateKeyBlock(text))) {
        result.keysOnClipboard = true;
        FirstKeyBlock(text, &result.secretKeys);
    }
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
