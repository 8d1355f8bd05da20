// What happens to a file dropped on the main window, decided from its path alone.
#pragma once

#include <string>

enum class DropAction {
    InvalidName,     // the extension holds a character no file name may hold: the drop ends
    Decrypt,         // ".pgp"
    KeysOrDecrypt,   // ".asc": keys are added, anything else is decrypted
    ByFirstPacket,   // ".gpg": today's programs' messages and keys; its first packet decides
    Encrypt,         // every other extension
};

// The text after the last "." of the path; the whole path when it has no ".".
std::string DropExtension(const std::string& path);

// The extension is compared without regard to case. A path without a "." in its file name
// yields an extension holding a backslash (or the whole path), so it is an invalid name.
DropAction DropActionFor(const std::string& path);

// The folder the dropped file's procedure works in: the path cut before its last backslash.
// A file in a drive's root gives that root with its backslash ("C:\"), since "C:" alone would
// name the drive's current folder instead.
std::string DropFolder(const std::string& path);
