// PGP's configuration file and language.txt as arbitrary bytes: no crash, and a key that was
// set reads back as set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pgp/config_text.h"
#include "pgp/language_text.h"

// The first byte picks a key, the rest is the content. That key is looked up, set, read back and
// removed, then the same bytes serve as translation table and as message text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kKeys[] = {"PubRing", "SecRing", "Language", "a", "="};
    if (size == 0) return 0;
    // Byte 7 gives 7 % 5 = 2, "Language".
    const std::string key = kKeys[data[0] % 5];
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string before, after, line, value;
    if (FindConfigLine(content, before, after, line, key) && key != "=") {
        if (line.empty()) std::abort();
    }
    GetConfigValue(content, key, value);

    std::string edited = content;
    if (!SetConfigValue(edited, key, "c:\\pgp\\ring.pgp")) std::abort();
    // For the key "=", setting must still succeed, but the value read back is not compared.
    if (key != "=" && (!GetConfigValue(edited, key, value) || value != "c:\\pgp\\ring.pgp")) std::abort();
    RemoveConfigLine(edited, key);

    std::string translation;
    // A translation is cut to its fragment only when the lookup found one.
    if (LookupTranslation(content, translation, "de", "Plaintext filename: %s")) TranslatedFragment(translation);
    TranslatedFragment(content);
    EnglishFragment(content);
    return 0;
}
