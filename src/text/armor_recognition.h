// Recognising PGP armor blocks in clipboard text, and putting indented marker lines back in
// the first column before a text goes to PGP.
#pragma once

#include <string>

#include "text/clipboard_kind.h"

// The markers are matched as case-sensitive substrings anywhere in the text, without the
// closing dashes, so a marker quoted inside a sentence still counts.
bool HasPublicKeyBlock(const std::string& text);
// Today's programs export secret keys in a "PGP PRIVATE KEY BLOCK".
bool HasPrivateKeyBlock(const std::string& text);
bool HasClearSignedMessage(const std::string& text);
bool HasEncryptedMessage(const std::string& text);

struct ClipboardClassification {
    ClipboardKind kind = ClipUnknown;
    bool keysOnClipboard = false; // a public or private key block, and keys are not ignored
    bool secretKeys = false;      // ... and the first of them is a private key block
};

// The first key block of the text (public or private, whichever starts first), from its
// "-----BEGIN" to the end of its "-----END" line and one character more; the whole text when it
// holds no key block. secret tells whether that block is a private one.
std::string FirstKeyBlock(const std::string& text, bool* secret = nullptr);
// The blocks a text's keys are added from: the first key block and, when that is a public one, the
// first private block after it (today's programs export a key pair as its public block followed
// by its private one, and the secret key must not be left out). secret tells whether a private
// block is among them.
std::string KeyBlocksToAdd(const std::string& text, bool* secret = nullptr);

// Classifies text that was read from the clipboard (the caller handles "no text format",
// ClipNoText, itself). Key blocks never change the kind: a text holding only a key block is
// ClipPlain with keysOnClipboard set. A block that begins but never ends is plain text. A clear
// signature is one whatever header lines ("Hash: SHA256") follow its first line.
ClipboardClassification ClassifyClipboardText(const std::string& text, bool ignoreKeys,
                                              bool ignoreSignatures);

// Removes the white space at the start of every line that holds "-----BEGIN" or "-----END".
// Text before a marker that is not white space, the line breaks and all other lines stay.
void CleanMarkerLines(std::string& text);
