// Whole-file reads and writes for PGP's text files (configuration file, language.txt).
#pragma once

#include <string>

enum class WholeFileResult { Ok, OpenFailed, IoFailed, OutOfMemory };

// Every byte of the file, NUL bytes included. Opens for reading only, sharing with others.
WholeFileResult ReadWholeFile(const std::string& path, std::string& out);

// Replaces the file's content by the text; the old content is cut off only after the new one
// has been written, so a failed write never leaves a shortened file behind.
WholeFileResult WriteWholeFile(const std::string& path, const std::string& text);
