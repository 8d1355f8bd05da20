/*
 * Looks up translations in the text of PGP's message catalogue and cuts messages down to pieces
 * free of placeholders. LookupTranslation finds the English message and walks the lines from there
 * to the one with the language's marker. The two fragment functions share KeepLongerAround, which
 * drops the marker character and the one after it.
 */
#include "pgp/language_text.h"

#include "pgp/config_text.h"

namespace {

// Splits at the marker: the part before it and the part after the marker and the character that
// follows it. Keeps the longer part, the part after on a tie.
std::string KeepLongerAround(const std::string& text, size_t at) {
    std::string head = text.substr(0, at);
    // "File %s not found" splits into "File " (5) and " not found" (10), so the tail is kept. A
    // marker that ends the text has nothing behind it.
    std::string tail = at + 2 <= text.size() ? text.substr(at + 2) : std::string();
    return head.size() > tail.size() ? head : tail;
}

}  // namespace

bool LookupTranslation(const std::string& content, std::string& out, const std::string& language,
                       const std::string& message) {
    out.clear();
    if (message.empty()) return false;
    const std::string marker = language + ":";
    size_t at = content.find(message);
    if (at == std::string::npos) return false;

    size_t begin = at;
    // The first pass starts inside the message's own line, so the test for a following entry must
    // wait until the next line.
    bool ownLine = true;
    while (begin < content.size()) {
        size_t feed = content.find('\n', begin);
        size_t end = feed == std::string::npos ? content.size() : feed;
        if (!ownLine && begin < end && content[begin] == '"') return false;   // the next entry
        if (content.compare(begin, marker.size(), marker) == 0 && end - begin >= marker.size()) {
            std::string text = content.substr(begin + marker.size(), end - begin - marker.size());
            out = TrimConfigText(StripOneQuotePair(TrimConfigText(text)));
            return true;
        }
        if (feed == std::string::npos) break;
        begin = feed + 1;
        ownLine = false;
    }
    return false;
}

std::string EnglishFragment(const std::string& message) {
    size_t percent = message.find('%');
    if (percent == std::string::npos) return message;
    return KeepLongerAround(message, percent);
}

std::string TranslatedFragment(const std::string& translation) {
    std::string kept = translation;
    // Every round removes at least the backslash, so the loop ends: "\nBad pass\n", with its
    // escapes written out, becomes "Bad pass\n", then "Bad pass".
    for (size_t slash = kept.find('\\'); slash != std::string::npos; slash = kept.find('\\'))
        kept = KeepLongerAround(kept, slash);
    size_t percent = kept.find('%');
    if (percent != std::string::npos) kept = KeepLongerAround(kept, percent);
    return kept;
}
