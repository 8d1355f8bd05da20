/*
 * Translates an English message into a fragment to search for: the catalogue is read whole, cut at
 * its first NUL and searched, and the entry found is reduced to its fragment. The message is
 * assigned only after the lookup has succeeded, so a failure leaves the caller's text alone. The
 * catalogue is read again at each call that needs it.
 */
#include "pgp/win32/language_file.h"

#include <new>

#include "pgp/error_codes.h"
#include "pgp/language_text.h"
#include "pgp/win32/error_reporter.h"
#include "pgp/win32/whole_file.h"

bool CLanguageFile::Lookup(const std::string& content, std::string& out, const std::string& language,
                           const std::string& message) {
    try {
        return LookupTranslation(content, out, language, message);
    } catch (const std::bad_alloc&) {
        // A half-built translation is dropped, and the caller sees the same false as for any
        // failed lookup.
        out.clear();
        return false;
    }
}

bool CLanguageFile::FindTranslatedFragment(std::string& message, const std::string& languageCode) {
    try {
        // The catalogue's markers are lower case; a configuration may well say "DE" or "En".
        std::string language = languageCode;
        for (char& c : language)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // This comes before the file is read, so English works even when the catalogue is missing.
        if (language == "en") {
            message = EnglishFragment(message);
            return true;
        }
        // Read access is all that is needed: a read-only catalogue (a shared or protected PGP
        // folder) must still translate.
        std::string content;
        WholeFileResult result = ReadWholeFile(m_path, content);
        if (result == WholeFileResult::OpenFailed) {
            CErrorReporter reporter;
            reporter.ReportError(ERR_FILE_OPEN, m_path);
            return false;
        }
        if (result == WholeFileResult::OutOfMemory) {
            CErrorReporter reporter;
            reporter.ReportError(ERR_MEMORY);
            return false;
        }
        // Read failures other than the two above return false without a message.
        if (result != WholeFileResult::Ok) return false;
        size_t zero = content.find('\0');
        if (zero != std::string::npos) content.erase(zero);

        std::string translation;
        if (!Lookup(content, translation, language, message)) return false;
        message = TranslatedFragment(translation);
        return true;
    } catch (const std::bad_alloc&) {
        CErrorReporter reporter;
        reporter.ReportError(ERR_MEMORY);
        return false;
    }
}
