/*
 * Checks how FormatErrorMessage builds the text and caption of a message from an error code, a
 * detail text and a system error number. A table covers the codes that have a message, and two
 * further tests cover the codes that show nothing and the sign of the system number.
 */
#include <gtest/gtest.h>

#include "pgp/error_codes.h"

namespace {

struct ErrorCase {
    int code;
    // Goes on a line of its own below the fixed text, or leaves no line when empty. The execute
    // and clipboard errors also show the system number: "E5" gives "E5, 2", while an empty detail
    // gives just "2".
    const char* detail;
    const char* text;
    const char* caption;
};

// The system error number given to every case is 2.
const ErrorCase kCases[] = {
    {ERR_NO_USER_ID, "", "At least one user ID is required\nfor this procedure.", "Corvane Error 001"},
    {ERR_NO_CLIPBOARD_TEXT, "", "No text available on clipboard.", "Corvane Error 002"},
    {ERR_NO_ENCRYPTED_TEXT, "", "No encrypted text was found\non clipboard.", "Corvane Error 003"},
    {ERR_FILE_OPEN, "proceed.bat", "File couldn't be opened.\nproceed.bat", "Corvane Error 004"},
    {ERR_FILE_DELETE, "E16, c:\\x.txt", "File couldn't be deleted.\nE16, c:\\x.txt", "Corvane Error 005"},
    {ERR_FILE_READ, "Access denied.\nE3", "Error reading file.\nAccess denied.\nE3", "Corvane Error 010"},
    {ERR_FILE_WRITE, "Disk full.\nE1", "Error writing to file.\nDisk full.\nE1", "Corvane Error 011"},
    {ERR_EXECUTE, "", "Couldn't execute command.\n2", "Corvane Error 006"},
    {ERR_EXECUTE, "E5", "Couldn't execute command.\nE5, 2", "Corvane Error 006"},
    {ERR_MEMORY, "", "Memory allocation error.", "Corvane Error 007"},
    {ERR_CLIPBOARD, "", "Couldn't open clipboard.\n2", "Corvane Error 008"},
    {ERR_CLIPBOARD, "E3", "Couldn't open clipboard.\nE3, 2", "Corvane Error 008"},
    {ERR_PGP_CONFIG, "E1", "Error reading PGP configuration file.\nE1", "Corvane Error 009"},
};

TEST(ErrorCodes, TextAndCaptionOfEveryCode) {
    for (const ErrorCase& c : kCases) {
        ErrorMessage m;
        ASSERT_TRUE(FormatErrorMessage(c.code, c.detail, 2, m)) << c.code;
        EXPECT_EQ(m.text, c.text) << c.code;
        EXPECT_EQ(m.caption, c.caption) << c.code;
    }
}

TEST(ErrorCodes, QuietAndUnknownCodesShowNothing) {
    // The cast gives all elements the type int, from which the braced list deduces its element
    // type.
    for (int code : {static_cast<int>(ERR_QUIET), 99, 112, 0, -1, 1000}) {
        ErrorMessage m;
        EXPECT_FALSE(FormatErrorMessage(code, "E1", 2, m)) << code;
    }
}

TEST(ErrorCodes, LargeSystemErrorNumberIsSigned) {
    ErrorMessage m;
    // Read as a signed 32-bit number, 0xFFFFFFFF is -1. Where unsigned long has 64 bits, the value
    // must be narrowed first, or 4294967295 would appear.
    ASSERT_TRUE(FormatErrorMessage(ERR_EXECUTE, "", 0xFFFFFFFFul, m));
    EXPECT_EQ(m.text, "Couldn't execute command.\n-1");
}

}  // namespace
