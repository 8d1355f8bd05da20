// Turning PGP's captured console output ("pres.txt") into the signature report shown to the
// user.
#pragma once

#include <optional>
#include <string>

// The two English PGP messages the report is cut by. The caller turns each into the fragment
// to search for in the user's language and passes the fragments in.
extern const char kFileHasSignatureMessage[];  // two blanks after the first full stop
extern const char kPlaintextFileNameMessage[]; // with PGP's placeholder

enum ReportMode {
    ReportCheck,    // a clear-signed message was checked
    ReportDecrypt,  // a message was decrypted; only a signature makes a report
    ReportDetached, // a detached signature was checked
};

struct ReportFragments {
    std::string fileHasSignature;  // starts the report of a decrypted message
    std::string plaintextFileName; // marks the last line that is not shown
};

// Lines are trimmed at both ends, except the last, which is kept as PGP wrote it unless it is
// the plaintext file name line (always kept for a detached signature). Blank lines stay. Empty
// result (nothing to show) only in ReportDecrypt when the output has no signature message;
// the other modes always give a report, possibly empty. An empty fragment matches nothing.
std::optional<std::string> CleanReport(const std::string& output, ReportMode mode,
                                       const ReportFragments& fragments);
