/*
 * Turns a failure code into the text and caption of a message box. FormatErrorMessage searches a
 * constant table for the code, then adds the caller's detail and, for entries marked for it, the
 * system error number on a line below the fixed text.
 */
#include "pgp/error_codes.h"

#include <cstdio>

const char kErrorCaption[] = "Corvane Error";

namespace {

struct ErrorEntry {
    int code;
    const char* text;
    const char* caption;
    bool addSystemError;
};

const ErrorEntry kErrors[] = {
    {ERR_NO_USER_ID, "At least one user ID is required\nfor this procedure.", "Corvane Error 001", false},
    {ERR_NO_CLIPBOARD_TEXT, "No text available on clipboard.", "Corvane Error 002", false},
    {ERR_NO_ENCRYPTED_TEXT, "No encrypted text was found\non clipboard.", "Corvane Error 003", false},
    {ERR_FILE_OPEN, "File couldn't be opened.", "Corvane Error 004", false},
    {ERR_FILE_DELETE, "File couldn't be deleted.", "Corvane Error 005", false},
    {ERR_FILE_READ, "Error reading file.", "Corvane Error 010", false},
    {ERR_FILE_WRITE, "Error writing to file.", "Corvane Error 011", false},
    {ERR_EXECUTE, "Couldn't execute command.", "Corvane Error 006", true},
    {ERR_MEMORY, "Memory allocation error.", "Corvane Error 007", false},
    {ERR_CLIPBOARD, "Couldn't open clipboard.", "Corvane Error 008", true},
    {ERR_PGP_CONFIG, "Error reading PGP configuration file.", "Corvane Error 009", false},
};

}  // namespace

bool FormatErrorMessage(int code, const std::string& detail, unsigned long systemError, ErrorMessage& out) {
    for (const ErrorEntry& e : kErrors) {
        if (e.code != code) continue;
        std::string d = detail;
        if (e.addSystemError) {
            char number[16];
            // As an int, a number above 2147483647 shows as negative; the longest result, 11
            // characters, fits the buffer.
            std::snprintf(number, sizeof number, "%d", static_cast<int>(systemError));
            // Detail "pgp.exe" with error 2 becomes "pgp.exe, 2"; without a detail the number
            // stands alone.
            if (!d.empty()) d += ", ";
            d += number;
        }
        out.text = e.text;
        if (!d.empty()) out.text += "\n" + d;
        out.caption = e.caption;
        return true;
    }
    // ERR_QUIET has no table entry and so ends here, like an unknown code, with out left
    // untouched.
    return false;
}
