// Writing the text files handed to PGP, and hiding temporary files.
#pragma once

#include <string>

class CErrorReporter;

// Creates or truncates the file and writes the text's bytes (no terminating zero). Failures are
// reported: 103 with nameForMessages when the file cannot be created, 106 with the system's
// description and "E1" when writing fails.
bool WriteTextFileReported(const std::string& path, const std::string& nameForMessages,
                           const std::string& text, CErrorReporter& reporter);

// When the file exists, its attributes become hidden alone. Failures are ignored.
void HideFile(const std::string& path);
