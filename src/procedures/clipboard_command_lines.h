// The PGP options of the clipboard procedures and the temporary files they travel through.
// File names are relative: PGP runs in Corvane's current directory.
#pragma once

#include <string>

#include "pgp/batch_file.h"  // kCaptureFileName: PGP's captured console output

extern const char kInputFile[];      // "m.tmp": the text handed to PGP
extern const char kDecryptedFile[];  // "m.txt": PGP's decrypted text
extern const char kArmorFile[];      // "m.asc": armored or clear-signed output, or a checked message

// Overwrite passes: plain text three times, armored output once.
constexpr int kPlainPasses = 3;
constexpr int kArmorPasses = 1;

// User IDs as AskUserIds gives them (quoted pieces and bare key IDs separated by blanks), made
// fit for the batch line: each quoted piece quoted again with QuoteArgumentForBatch, bare pieces
// kept. Refuses (false) a text with a quote that does not close a whole piece, a quoted piece that
// QuoteArgumentForBatch refuses (PGP would take one that begins with "+" or "-" for an option), or
// a bare piece that is not a key ID: whatever stands outside quotes would reach cmd as a command.
// refused, when given, receives the piece that was refused (the whole text for a stray quote).
bool UserIdsForBatch(const std::string& ids, std::string& out, std::string* refused = nullptr);

// "-eat m.tmp <recipients>", "-east m.tmp <recipients> -u <signer>", or with conventional
// "-cat m.tmp" / "-cast m.tmp -u <signer>". The pieces must already be fit for the batch line;
// recipients includes the default-user suffix.
std::string EncryptCommandLine(bool sign, bool conventional, const std::string& recipients,
                               const std::string& signer);
std::string DecryptCommandLine();  // "m.tmp -o m.txt"
std::string CheckCommandLine();    // "m.tmp -o m.asc"
// "-sta m.tmp" [+ " +comment=" + quotedComment] + " -u " + signer. quotedComment carries its quotes.
std::string ClearSignCommandLine(const std::string& quotedComment, const std::string& signer);
