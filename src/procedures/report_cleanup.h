// Turning PGP's captured console output (kCaptureFileName) into the signature report shown to the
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

// Whether a captured file decryption that made no signature report failed, judged by PGP's exit
// code: 0 succeeded; 1 is also what PGP gives for every message without a good signature (an
// unsigned one among them), so it failed only when PGP named no plaintext file in its output;
// anything else (2 and up, a crash) failed. -1 (no exit code: ended after its time-out, or not
// started) is not judged here.
bool FileDecryptionFailed(long exitCode, const std::string& output, const std::string& plaintextFragment);
// PGP's output as shown after a failure: every line trimmed, beeps and other control characters
// dropped, PGP's usage hints left out, blank lines at both ends gone, CR LF line ends.
std::string FailureOutputText(const std::string& output);
// The first line of that window: "Not decrypted: " and the cause when Corvane knows it, else
// PGP's last word on it.
std::string NotDecryptedHeadline(const std::string& cause, const std::string& output);
