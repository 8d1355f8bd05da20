/*
 * Joins PGP's options for file runs and derives the names of armored results. The command line
 * builders add no quotes and check nothing, so callers pass pieces that are ready for use. Both
 * armored name functions rest on WithoutExtension, which works on the text alone and never looks
 * at the disk.
 */
#include "procedures/file_command_lines.h"

std::string FileEncryptCommandLine(bool sign, bool conventional, bool armor, const std::string& file,
                                   const std::string& recipients, const std::string& signer) {
    // The letters are appended in a fixed order: signing and armor together give "-esa" or "-csa".
    std::string line = conventional ? "-c" : "-e";
    if (sign) line += "s";
    if (armor) line += "a";
    line += " " + file;
    if (!conventional) line += " " + recipients;
    if (sign) line += " -u " + signer;
    return line;
}

std::string FileSignCommandLine(const std::string& file, const std::string& signer) {
    return "-sb " + file + " -u " + signer;
}

std::string FileDecryptCommandLine(const std::string& file, bool restoreName) {
    return (restoreName ? "-p " : "") + file;
}

std::string FileCheckCommandLine(const std::string& signature, const std::string& signedFile) {
    return signature + " " + signedFile;
}

std::string WithoutExtension(const std::string& path) {
    std::size_t name = path.find_last_of("\\/:");
    name = name == std::string::npos ? 0 : name + 1;
    // In "C:\a.b\name" the last dot is at 4 and the name starts at 7, so the path is returned
    // whole.
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name) return path;
    return path.substr(0, dot);
}

std::vector<std::string> ArmoredResultNames(const std::string& path) {
    std::string base = WithoutExtension(path);
    return {base + ".asc", base + ".as1", base + ".a01"};
}

std::string ArmoredResultPattern(const std::string& path) { return WithoutExtension(path) + ".a??"; }

std::string EmptyFileMessage(const std::string& path) {
    return "This file is empty:\n" + path + "\nIt holds no PGP message, signature or key, so there is nothing to decrypt.";
}
