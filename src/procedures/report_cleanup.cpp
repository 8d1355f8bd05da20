/*
 * Turns PGP's captured output into text for the user by two separate paths. CleanReport cuts a
 * signature report out of it, while FileDecryptionFailed, NotDecryptedHeadline and
 * FailureOutputText judge and word a failed decryption. The functions share no state and work on
 * strings alone, so the caller supplies the exit code and the translated fragments.
 */
#include "procedures/report_cleanup.h"

#include "procedures/pgp_words.h"

const char kFileHasSignatureMessage[] =
    "File has signature.  Public key is required to check signature.";
const char kPlaintextFileNameMessage[] = "Plaintext filename: %s";

namespace {

const char kSpace[] = " \t\r\n\v\f";

std::string Trim(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = s.find_last_not_of(kSpace);
    return s.substr(first, last + 1 - first);
}

// A fragment that came out empty (a translation made of nothing but a placeholder) would be
// found everywhere; it is treated as absent instead, which shows more rather than less.
bool Contains(const std::string& text, const std::string& fragment)
{
    return !fragment.empty() && text.find(fragment) != std::string::npos;
}

} // namespace

bool FileDecryptionFailed(long exitCode, const std::string& output, const std::string& plaintextFragment)
{
    if (exitCode == 0 || exitCode == -1)
        return false;
    // With an empty fragment Contains is false, so exit code 1 then counts as a failure.
    if (exitCode == 1)
        return !Contains(output, plaintextFragment);
    return true;
}

std::string FailureOutputText(const std::string& output)
{
    std::string text, blanks;
    std::size_t start = 0;
    while (start <= output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line;
        for (std::size_t i = start; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(output[i]);
            // The unsigned comparison keeps accented letters above 127. The CR before each LF is
            // dropped here, so both line endings give the same result.
            if (c >= 0x20 || c == '\t')
                line += output[i];
        }
        line = Trim(line);
        // A removed hint counts as a blank line, so between two lines of text it leaves a gap.
        if (IsUsageHint(line)) line.clear();
        // Blank lines are kept only between lines with text.
        if (line.empty()) {
            if (!text.empty())
                blanks += "\r\n";
        } else {
            // Held blanks are written only once more text follows: "a\n\nb" gives a, one empty
            // line, b, while leading and trailing blanks never get in.
            if (!text.empty())
                text += "\r\n" + blanks;
            blanks.clear();
            text += line;
        }
        start = end + 1;
    }
    return text;
}

std::string NotDecryptedHeadline(const std::string& cause, const std::string& output)
{
    std::string reason = cause;
    if (reason.empty()) {
        const std::string words = PgpWords(output);
        // Only the last line of PGP's words is taken, to keep the headline to one line.
        reason = words.substr(words.find_last_of('\n') == std::string::npos ? 0 : words.find_last_of('\n') + 1);
    }
    return "Not decrypted: " + (reason.empty() ? std::string("PGP gave no reason.") : reason);
}

std::optional<std::string> CleanReport(const std::string& output, ReportMode mode,
                                       const ReportFragments& fragments)
{
    std::string text = Trim(output);
    if (mode == ReportDecrypt) {
        if (fragments.fileHasSignature.empty())
            return std::nullopt;
        const std::size_t at = text.find(fragments.fileHasSignature);
        if (at == std::string::npos)
            return std::nullopt;
        text.erase(0, at);
    }

    std::string report;
    std::size_t start = 0;
    for (;;) {
        const std::size_t crlf = text.find("\r\n", start);
        if (crlf == std::string::npos)
            break;
        report += Trim(text.substr(start, crlf - start));
        report += "\r\n";
        start = crlf + 2;
    }
    // Text was trimmed at the start, so this is empty only when the whole text is. If it is left
    // out, the CR LF before it stays: "A \r\nPlaintext filename: x" becomes "A\r\n".
    const std::string last = text.substr(start);
    if (mode == ReportDetached || !Contains(last, fragments.plaintextFileName))
        report += last;
    return report;
}
