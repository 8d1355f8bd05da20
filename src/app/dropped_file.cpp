/*
 * Sorts a dropped path by its extension and cuts out its folder, working on the string alone
 * without touching the disk.
 */
#include "app/dropped_file.h"

#include <cctype>

std::string DropExtension(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

DropAction DropActionFor(const std::string& path) {
    std::string extension = DropExtension(path);
    // With "C:\a.b\file" the last dot is the folder's, so the extension is "b\file" and the
    // backslash gives it away.
    if (extension.find_first_of("\\/:*?\"<>|") != std::string::npos) return DropAction::InvalidName;
    // The cast matters: tolower is undefined for the negative values a char above 127 may have.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "pgp") return DropAction::Decrypt;
    if (extension == "asc") return DropAction::KeysOrDecrypt;
    if (extension == "gpg") return DropAction::ByFirstPacket;
    return DropAction::Encrypt;
}

std::string DropFolder(const std::string& path) {
    size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return std::string();
    std::string folder = path.substr(0, slash);
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return folder;
}
