// PGP's DOS naming of the files it writes.
#pragma once

#include <string>

// The path without the extension of its last component ("C:\a.b\c" keeps its dots).
std::string NameStem(const std::string& path);
bool HasExtension(const std::string& path);
std::string FileNamePart(const std::string& path);
std::string FolderPart(const std::string& path);  // with its trailing separator, or empty

// The output of an encryption or signature: -o when given (with the default extension added
// when it has none), else the input's base name with ".asc" (armored), ".sig" (a detached
// binary signature) or ".pgp".
std::string CryptOutputName(const std::string& input, const std::string& output, bool armor, bool detached);
