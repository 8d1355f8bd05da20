/*
 * Checks how two folder listings, taken before and after a run, are compared to find the files it
 * wrote, and how the result is worded for the user.
 */
#include "procedures/written_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/procedure_code.h"

namespace {

using Strings = std::vector<std::string>;

TEST(WrittenFiles, NewAndChangedFilesCountButNotCorvanesOwnOrUntouchedOnes) {
    // A change in either number is enough: OLD.TXT goes from 10 to 11 in the first, same from 3 to
    // 4 in the second.
    std::vector<FileStamp> before = {{"C:\\W\\letter.pgp", 10, 5}, {"C:\\W\\old.txt", 10, 7}, {"C:\\W\\same", 3, 3}};
    std::vector<FileStamp> after = {
        {"C:\\W\\letter.pgp", 10, 5},   // read, not written
        {"C:\\W\\OLD.TXT", 11, 7},      // rewritten (names compared without case)
        {"C:\\W\\same", 3, 4},          // grown
        {"C:\\W\\letter", 12, 9},       // new
        {"C:\\W\\pres.txt", 12, 1},     // a report of the user's that PGP wrote
        {"C:\\W\\~CORVANE.OUT", 12, 1}, // Corvane's own
        {"C:\\D\\proceed.bat", 12, 1},
    };
    // The result keeps the order and the spelling of the later listing, hence OLD.TXT in capitals.
    EXPECT_EQ(NewOrChangedFiles(before, after), (Strings{"C:\\W\\OLD.TXT", "C:\\W\\same", "C:\\W\\letter", "C:\\W\\pres.txt"}));
    EXPECT_TRUE(NewOrChangedFiles(before, before).empty());
}

TEST(WrittenFiles, NoticesNameTheFilesOrSayWhyNothingWasWritten) {
    EXPECT_EQ(FileDoneText(PROC_FILE_DECRYPT, "C:\\W\\letter.pgp", {"C:\\W\\letter"}), "Decrypted letter.pgp: wrote letter.");
    // Three names are spelled out and the others counted, so five files give "and 2 more".
    EXPECT_EQ(FileDoneText(PROC_FILE_ENCRYPT_SIGN, "C:\\W\\a.txt", {"1", "2", "3", "4", "5"}),
              "Encrypted and signed a.txt: wrote 1, 2, 3 and 2 more.");
    EXPECT_EQ(NothingWrittenText(PROC_FILE_SIGN, "C:\\W\\a.txt", "Error:  Bad pass phrase."),
              "Signing a.txt wrote no file.\n\nPGP said:\nError:  Bad pass phrase.");
    EXPECT_EQ(NothingWrittenText(PROC_FILE_ENCRYPT, "a.txt", ""), "Encrypting a.txt wrote no file.\n\nPGP gave no reason.");
}

}  // namespace
