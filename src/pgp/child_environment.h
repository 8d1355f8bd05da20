// The environment handed to the batch interpreter: Corvane's own, with PGPPASS set to the held
// pass phrase, so that the pass phrase never has to appear in proceed.bat or on a command line.
#pragma once

#include <string>
#include <vector>

extern const char kPassPhraseVariable[];  // "PGPPASS"

// parentBlock: "NAME=value\0...NAME=value\0\0" (a null pointer counts as empty). The result has
// the same form: every entry of the parent except PGPPASS (any case), then PGPPASS=passPhrase.
// The caller zeroes the result (ZeroText) once the process has been started.
std::vector<char> BuildChildEnvironment(const char* parentBlock, const std::string& passPhrase);
