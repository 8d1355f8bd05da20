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

// The engine's form of a stored file name ("my%20letter.txt") back to the name itself.
std::string UnescapeEngineName(const std::string& name);
// A name that opens a file of that name in a folder: not empty, no folder or drive part, no
// device name (CON, AUX, COM1...), nothing Windows would change.
bool IsPlainFileName(const std::string& name);
// What a decryption writes: -o when given; else the input without its extension; with -p (or
// for an input without extension) the stored name beside the input, when it is a plain file
// name, else that default (an input without extension gets ".out").
std::string DecryptOutputName(const std::string& input, const std::string& output, bool keepName,
                              const std::string& storedName);
