// The environment handed to the batch interpreter: Corvane's own, with PGPPASS set to the held
// pass phrase, so that the pass phrase never has to appear in proceed.bat or on a command line,
// and TMP and TEMP naming a scratch folder of Corvane's own, so that whatever PGP leaves behind
// can be wiped.
#pragma once

#include <string>
#include <vector>

extern const char kPassPhraseVariable[];  // "PGPPASS"

struct EnvironmentSetting {
    const char* name;
    const std::string* value;  // not copied: a pass phrase must not get copies of its own; null: removed
};

// parentBlock: "NAME=value\0...NAME=value\0\0" (a null pointer counts as empty). The result has
// the same form: every entry of the parent except those named in settings (any case), then the
// settings in their order. The caller zeroes the result (ZeroText) once the process has started.
std::vector<char> BuildChildEnvironment(const char* parentBlock, const std::vector<EnvironmentSetting>& settings);
// The same with PGPPASS=passPhrase alone.
std::vector<char> BuildChildEnvironment(const char* parentBlock, const std::string& passPhrase);
