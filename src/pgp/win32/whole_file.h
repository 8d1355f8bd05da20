// Whole-file reads and writes for PGP's text files (configuration file, language.txt).
#pragma once

#include <cstddef>
#include <string>

enum class WholeFileResult { Ok, OpenFailed, IoFailed, OutOfMemory };

// Every byte of the file, NUL bytes included. Opens for reading only, sharing with others. On
// IoFailed out keeps what was read before the error, and readError (when given) gets the
// system's error number.
WholeFileResult ReadWholeFile(const std::string& path, std::string& out, unsigned long* readError = nullptr);

// Replaces the file's content by the text. The text is written to a new file beside it, flushed,
// and only then put in the old one's place, so a failed write leaves the old file whole.
WholeFileResult WriteWholeFile(const std::string& path, const std::string& text);

// The first bytes of a file (at most limit); empty when it cannot be read.
std::string ReadFileStart(const std::string& path, size_t limit);
