// The PGP options of the file procedures and the names under which PGP leaves its armored output.
// File pieces are the quoted file names, already fit for the batch line.
#pragma once

#include <string>
#include <vector>

// "-e"/"-es" ("a" when armored) + " " + file + " " + recipients (with the default user suffix),
// signing adding " -u " + signer; conventionally "-c"/"-cs" + ["a"] + " " + file [+ " -u " + signer].
std::string FileEncryptCommandLine(bool sign, bool conventional, bool armor, const std::string& file,
                                   const std::string& recipients, const std::string& signer);
std::string FileSignCommandLine(const std::string& file, const std::string& signer);  // "-sb file -u signer"
std::string FileDecryptCommandLine(const std::string& file, bool restoreName);        // ["-p "] + file
std::string FileCheckCommandLine(const std::string& signature, const std::string& signedFile);

// Said instead of running PGP on a file of no bytes, which holds nothing to decrypt.
std::string EmptyFileMessage(const std::string& path);

// The path without the extension of its last component: "C:\a.b\name.txt" -> "C:\a.b\name";
// a name without a dot stays whole. A dot in a folder name is not an extension.
std::string WithoutExtension(const std::string& path);

// Where PGP puts the armored result of the file: base name + ".asc", ".as1", ".a01", in that order.
std::vector<std::string> ArmoredResultNames(const std::string& path);
// The name the message gives for a missing armored result: base name + ".a??".
std::string ArmoredResultPattern(const std::string& path);
