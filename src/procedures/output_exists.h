// A file procedure's output that already exists: which name PGP will write, the question put to
// the user before PGP runs, and the free name under which "Keep both" puts the new output.
#pragma once

#include <functional>
#include <string>

// The file PGP writes for the procedure (code) on the file: the name without its extension and
// ".asc" (armored), ".pgp" or ".sig"; for a decryption the name without its extension (".out"
// added to a name without one). "" when it cannot be told before the run: a decryption that
// restores the name stored in the message.
std::string PredictedOutputName(int code, const std::string& file, bool armor, bool restoreName);

// The file PGP in batch mode refused to replace ("Output file 'x' already exists."), "" when none.
std::string RefusedOutputName(const std::string& pgpOutput);

// Whether that refused name is one Corvane may move aside: a plain file name (in the current
// folder) or a name in the folder of the file PGP was given, never anywhere else.
bool RefusedNameIsBeside(const std::string& refused, const std::string& file);

// "C:\a\report (2).txt": the first name with " (n)" before the extension that taken says is free;
// "" when none up to a limit is.
std::string NextFreeName(const std::string& path, const std::function<bool(const std::string&)>& taken);

// Where the existing file waits while PGP runs (it is put back afterwards unless it was replaced).
std::string KeptAsideName(const std::string& path);

// The question: the file's name, its folder, and the name the new one would get.
std::string OutputExistsText(const std::string& path, const std::string& freeName);
