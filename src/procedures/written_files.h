// Which files a file procedure's PGP run wrote, told by the folders' listings before and after it,
// and the notices built from that: a quiet one when it worked, a message when nothing was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FileStamp {
    std::string path;
    uint64_t written = 0;   // last write time
    uint64_t size = 0;
};

// Paths of after that are new or changed against before, in the order of after. Corvane's own
// temporary files (the capture, proceed.bat ...) are left out.
std::vector<std::string> NewOrChangedFiles(const std::vector<FileStamp>& before, const std::vector<FileStamp>& after);

// "Decrypted letter.pgp: wrote letter." (code: the file procedure; names of the written files).
std::string FileDoneText(int code, const std::string& fileName, const std::vector<std::string>& written);
// "Decrypting letter.pgp wrote no file." with what PGP said below it, or why it may have happened.
std::string NothingWrittenText(int code, const std::string& fileName, const std::string& pgpWords);
