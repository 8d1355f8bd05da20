// PGP's message catalogue language.txt: turning an English PGP message into the fragment of its
// translation that can be searched for in PGP's output.
#pragma once

#include <string>

class CLanguageFile {
public:
    explicit CLanguageFile(const std::string& path) : m_path(path) {}

    bool Lookup(const std::string& content, std::string& out, const std::string& language,
                const std::string& message);
    // On success the message is replaced by the fragment to search for; on failure it is left
    // as it is (an unopenable file is reported: 103 with its path).
    bool FindTranslatedFragment(std::string& message, const std::string& language);

private:
    std::string m_path;
};
