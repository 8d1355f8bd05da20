// One run of a procedure: the working copy of the clipboard and the pieces shared by the
// clipboard procedures (the keys question, writing m.tmp, the PGP step, wiping).
#pragma once

#include <string>

class CMainDialog;

namespace procedures {

struct ProcedureRun {
    std::string text;         // the clipboard text as it was at the start
    int kind = 0;             // its ClipboardKind
    std::string signer;       // DefaultUserID when available, else empty
    int* conventional = nullptr;
    bool inputWritten = false; // m.tmp holds this run's text and must not outlive a failure
};

// Keys on the clipboard: true when the procedure goes on (no keys, or the user said No).
bool KeysQuestionLetsGoOn(CMainDialog& d);

// Wipes m.tmp, m.txt and m.asc left by an earlier procedure; false when one stays. A file of
// those names that Corvane did not leave (it is not hidden) is the user's: it is named in a
// message and kept, and the procedure stops. (The runner does the same for the capture, and only
// for a run that writes it.)
bool ClearStaleOutputs(CMainDialog& d);
// Clears stale outputs, writes the text to m.tmp (tag as the name for messages) and hides it.
bool WriteInputFile(CMainDialog& d, ProcedureRun& run, const std::string& text, const std::string& tag);
// RunPgp on CommandLine; when it returns false, m.tmp is wiped.
bool RunPgpOnInput(CMainDialog& d, ProcedureRun& run, int kind, bool pause, bool capture, bool forceConsole);
// Wipes m.tmp and whatever PGP wrote (3 passes, whatever LeaveTempFiles says) and returns false:
// the failure exit of a procedure that wrote m.tmp.
bool FailAfterInput(CMainDialog& d, ProcedureRun& run);
// Reads the last run's capture (ReadResultFile's tags) and wipes it at once, before anything is
// shown: a report window may stay open for long, and while a drop is handled the capture lies in
// the user's folder. LeaveTempFiles keeps it.
bool ReadCapture(CMainDialog& d, const std::string& openTag, int readTag, bool readWrite, std::string& output);
// The open tag of a PGP output file: when PGP did not write it, what PGP said follows the tag.
std::string AfterRunTag(CMainDialog& d, const char* file, const std::string& tag);
// Wipes a temporary file at the successful end of a procedure, unless LeaveTempFiles keeps it.
void WipeAtEnd(CMainDialog& d, const char* name, int passes);
void WipeNow(CMainDialog& d, const char* name, int passes);
// The same for the last run's capture, when that run was captured.
void WipeCaptureNow(CMainDialog& d);
void WipeCaptureAtEnd(CMainDialog& d);

// WrapText (asking first for a long text) followed by CleanMarkerLines.
void WrapForPgp(CMainDialog& d, std::string& text, int column);

// Batch-line pieces; a refused text is shown to the user and gives false. QuotedPiece is a whole
// argument (a file name), QuotedValue the value after an option's "=" (a comment).
bool UserIdsPiece(CMainDialog& d, const std::string& ids, std::string& out);
bool QuotedPiece(CMainDialog& d, const std::string& text, std::string& out);
bool QuotedValue(CMainDialog& d, const std::string& text, std::string& out);
// Whether the options fit on one batch line; when not, says what to shorten. Checked before a
// procedure writes its first file (RunPgp checks again before proceed.bat).
bool LineFits(CMainDialog& d, int kind, const std::string& commandLine);

// The procedures of this subsystem.
bool EncryptClipboard(CMainDialog& d, ProcedureRun& run, bool sign);
bool DecryptClipboard(CMainDialog& d, ProcedureRun& run);
bool SignOrCheckClipboard(CMainDialog& d, ProcedureRun& run);
bool EmptyClipboardProcedure(CMainDialog& d);
bool ViewClipboardProcedure(CMainDialog& d);
bool GenerateKeyProcedure(CMainDialog& d);
bool KeyProcedure(CMainDialog& d, ProcedureRun& run, int code);  // the key commands on one user ID
bool AddKeyProcedure(CMainDialog& d);
// The file procedures: encrypt, encrypt and sign, or sign one file; decrypt one; check a detached
// signature (choosing both files).
bool EncryptOrSignFile(CMainDialog& d, ProcedureRun& run, int code, const std::string& fileName);
bool DecryptFile(CMainDialog& d, const std::string& fileName);
bool CheckFile(CMainDialog& d);

}  // namespace procedures
