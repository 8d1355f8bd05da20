/*
 * Turns a key server's answer, or the error number of a refused certificate, into sentences for
 * the user. ConfirmationNotice looks for signs that the server mailed a confirmation request,
 * gathers the addresses named in the answer and quotes the server's own words beneath. The two
 * connection texts pass through NetworkErrorText and are therefore cut to its limit. No state is
 * kept between calls.
 */
#include "keyserver/server_answers.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "keyserver/http_text.h"

namespace keyserver {

namespace {

constexpr size_t kMaxAddressLength = 254;
constexpr size_t kMaxLocalLength = 64;
constexpr size_t kMaxNamedAddresses = 5;
// The server's own text under the notice; an upload answer is a few lines.
constexpr size_t kMaxQuotedAnswer = 2000;

bool IsDomainByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

bool IsLocalByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return false;
    return std::string("()<>[]\\,;:\"@").find(c) == std::string::npos;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The addresses in a text, each once, in their order.
std::vector<std::string> AddressesIn(const std::string& text) {
    // Starts at each "@" and grows outwards in both directions while the bytes fit and the length
    // limits allow, then lets IsEmailAddress decide. The search ends once kMaxNamedAddresses are
    // found, which keeps the notice short.
    std::vector<std::string> found;
    for (size_t at = text.find('@'); at != std::string::npos && found.size() < kMaxNamedAddresses;
         at = text.find('@', at + 1)) {
        size_t begin = at;
        while (begin > 0 && at - begin < kMaxLocalLength && IsLocalByte(text[begin - 1])) --begin;
        size_t end = at + 1;
        while (end < text.size() && end - begin < kMaxAddressLength && IsDomainByte(text[end])) ++end;
        while (end > at + 1 && text[end - 1] == '.') --end;  // the full stop of a sentence
        std::string address = text.substr(begin, end - begin);
        // Drops what merely looks like an address, such as "a@b" with no dot in its domain, and
        // goes on with the next "@".
        if (!IsEmailAddress(address)) continue;
        bool known = false;
        // Spellings that differ only in case count as one address, and the first spelling is the
        // one shown.
        for (const std::string& f : found) known = known || Lower(f) == Lower(address);
        if (!known) found.push_back(address);
    }
    return found;
}

std::string ListInWords(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        // The last item is joined with "and", the ones before it with commas: "a", "a and b", "a,
        // b and c".
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

}  // namespace

bool IsEmailAddress(const std::string& text) {
    size_t at = text.find('@');
    // The position of "@" equals the length of the part before it, so one number serves for both
    // the empty and the too long case.
    if (at == std::string::npos || at == 0 || at > kMaxLocalLength || text.size() > kMaxAddressLength ||
        text.find('@', at + 1) != std::string::npos)
        return false;
    for (size_t i = 0; i < at; ++i)
        if (!IsLocalByte(text[i])) return false;
    std::string domain = text.substr(at + 1);
    if (domain.empty() || domain.front() == '.' || domain.back() == '.' || domain.front() == '-' ||
        domain.find('.') == std::string::npos || domain.find("..") != std::string::npos)
        return false;
    for (char c : domain)
        if (!IsDomainByte(c)) return false;
    return true;
}

// "@" and dots pass through UrlEncode unchanged, but a plus sign in the address becomes "%2B" and
// so cannot be read as a blank.
std::string ByEmailPath(const std::string& address) { return kByEmailPath + UrlEncode(address); }

// An empty result means that the answer shows no sign of a confirmation request.
std::string ConfirmationNotice(const std::string& answer) {
    std::string lower = Lower(answer);
    // The quotes belong to the search, so the word has to stand as a complete quoted string, as in
    // JSON; "pending" in a plain sentence does not count.
    bool pendingRecord = lower.find("\"pending\"") != std::string::npos;
    // "mail" alone is not enough, as it may appear in any answer; one of the other words must come
    // with it. These are word stems: "verif" covers both "verify" and "verification".
    bool mailedWords = lower.find("mail") != std::string::npos &&
                       (lower.find("confirm") != std::string::npos || lower.find("verif") != std::string::npos ||
                        lower.find("welcome") != std::string::npos);
    if (!pendingRecord && !mailedWords) return std::string();
    std::vector<std::string> addresses = AddressesIn(answer);
    std::string notice = "The server sent a confirmation request to " +
                         (addresses.empty() ? std::string("the key's e-mail addresses") : ListInWords(addresses)) +
                         ".\nThe key is published under an address once its owner answers that message.";
    std::string own = TrimWhite(answer);
    // An answer that starts with "{" is taken as data rather than prose and is not quoted.
    if (!own.empty() && own[0] != '{') {
        if (own.size() > kMaxQuotedAnswer) own = own.substr(0, kMaxQuotedAnswer) + "...";
        notice += "\n\n" + own;
    }
    return notice;
}

// Returns a fragment without a full stop, because CertificateRefusedText puts it into a sentence
// and adds the stop.
std::string CertificateRefusalReason(unsigned long policyError) {
    switch (policyError) {
    case 0x800B0109UL:  // untrusted root
    case 0x800B010AUL:  // no chain to a root
    case 0x800B010DUL:  // test root
    case 0x80096004UL:  // signature does not verify
        return "the certificate's issuer is unknown (no trusted authority signed it)";
    case 0x800B010FUL:
        return "the certificate is for another host name (wrong name)";
    case 0x800B0101UL:
        return "the certificate has expired or is not valid yet";
    case 0x800B0102UL:
        return "the certificate's dates do not fit its issuer's";
    case 0x800B010CUL:
        return "the certificate has been revoked";
    case 0x800B0110UL:
        return "the certificate is not meant for a server";
    case 0x800B0103UL:
        return "the certificate's issuer may not issue certificates";
    default: {
        char text[80];
        // The mask keeps the number to eight digits where long has 64 bits, so the text always
        // fits the buffer: 5 is shown as E0x00000005. The return copies it into a string before
        // the buffer goes away.
        std::snprintf(text, sizeof text, "the certificate was refused, E0x%08lX", policyError & 0xFFFFFFFFUL);
        return text;
    }
    }
}

// The fixed words take 51 of the 151 bytes, which leaves 100 for host, port and reason. The reason
// stands last, so a very long host name shortens it first.
std::string CertificateRefusedText(const std::string& host, int port, unsigned long policyError) {
    return NetworkErrorText("Secure connection to host " + host + ":" + std::to_string(port) + " refused:\n" +
                            CertificateRefusalReason(policyError) + ".");
}

// `reason` is expected without its closing stop, which is added here, and it is subject to the
// same cut.
std::string HandshakeFailedText(const std::string& host, int port, const std::string& reason) {
    return NetworkErrorText("Secure connection to host " + host + ":" + std::to_string(port) + " failed:\n" + reason +
                            ".");
}

}  // namespace keyserver
