// The procedures on one file of the user's: PGP reads it and writes its output next to it; Corvane
// builds the options, copies an armored result to the clipboard and shows PGP's signature report.
#include <windows.h>

#include <vector>

#include "app/win32/main_dialog.h"
#include "app/win32/open_files_dialog.h"
#include "app/win32/results_dialog.h"
#include "common/win32/short_path.h"
#include "pgp/error_codes.h"
#include "pgp/win32/batch_refusal.h"
#include "pgp/win32/whole_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/file_command_lines.h"
#include "procedures/output_exists.h"
#include "procedures/pgp_words.h"
#include "procedures/procedure_code.h"
#include "procedures/report_cleanup.h"
#include "procedures/win32/output_aside.h"
#include "procedures/win32/procedure_run.h"
#include "procedures/win32/written_files_watch.h"
#include "procedures/written_files.h"

namespace procedures {

namespace {

const char kDecryptFailedCaption[] = "Decrypt file";
constexpr size_t kMessageStartBytes = 256 * 1024;

// The text after the sentence that says why the run failed, when Corvane can tell.
std::string LedByCause(CMainDialog& d, const std::string& text) {
    std::string cause = d.LastRunCauseSentence();
    return cause.empty() ? text : cause + "\n\n" + text;
}

// When a file was last written; zero when there is no such file.
ULONGLONG WrittenAt(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime | 1;
}

struct ArmoredResult {
    std::vector<std::string> names;
    std::vector<ULONGLONG> before;
};

ArmoredResult BeforeTheRun(const std::string& file) {
    ArmoredResult r;
    r.names = ArmoredResultNames(file);
    for (const std::string& name : r.names) r.before.push_back(WrittenAt(name));
    return r;
}

// The armored output of this run onto the clipboard. A file of that name that the run did not
// write (PGP refused to replace it) is not this run's result.
bool CopyArmoredResult(CMainDialog& d, const std::string& file, const ArmoredResult& r) {
    for (size_t i = 0; i < r.names.size(); ++i) {
        ULONGLONG now = WrittenAt(r.names[i]);
        if (now == 0 || now == r.before[i]) continue;
        std::string text;
        if (!d.ReadResultFile(r.names[i], ArmoredResultPattern(file), 2, false, text, false)) return false;
        d.PutClipboardText(text);
        return true;
    }
    d.ReportError(ERR_FILE_OPEN, WithPgpWords(ArmoredResultPattern(file), d.PgpWordsOfLastRun()));
    return false;
}

// A decryption PGP refused: the window says so in its first line, beside a stop sign, with what
// PGP said below it.
void ShowNotDecrypted(CMainDialog& d, const std::string& output) {
    CResultsDialog dialog(d.Handle());
    dialog.fixedFont = d.FixedFontResults != 0;
    dialog.copyAllowed = false;
    dialog.caption = kDecryptFailedCaption;
    dialog.headline = NotDecryptedHeadline(d.LastRunCauseSentence(), output);
    dialog.headlineIcon = IDI_HAND;
    dialog.text = WithoutContradictions(FailureOutputText(output), d.LastRunCause);
    dialog.rememberedSize = &d.ResultsSize;
    dialog.DoModal();
}

// The captured report of a decryption or a check, shown as the mode says once the capture is gone.
// A decryption that failed without a signature report shows what PGP said and fails.
bool ShowCapturedReport(CMainDialog& d, const char* openTag, int readTag, bool readWrite, int mode) {
    if (!d.OutputCaptured) return true;
    std::string output, report;
    if (!ReadCapture(d, openTag, readTag, readWrite, output)) return false;
    bool failed = false;
    if (d.CleanReport(output, mode, report) || mode != ReportDecrypt) {
        d.ShowSignatureReport(report, output);
    } else if (FileDecryptionFailed(d.PgpExitCode, output,
                                    d.PgpMessageFragment(kPlaintextFileNameMessage, d.PgpLanguage()))) {
        ShowNotDecrypted(d, output);
        failed = true;
    }
    return !failed;
}

// After the run, beside the taskbar icon: what was written, or that nothing was and why. A notice
// rather than a message box, so that a command on many files is not stopped at each one. false:
// nothing was written (the procedure has still ended normally).
bool ReportOutcome(CMainDialog& d, int code, const std::string& fileName, const WrittenFilesWatch& watch) {
    std::vector<std::string> written = watch.Written();
    if (written.empty()) {
        if (d.ToldConsoleClosed()) return false;
        d.NotifyDone(LedByCause(d, NothingWrittenText(code, fileName, d.PgpWordsOfLastRun())), true);
        return false;
    }
    d.NotifyDone(FileDoneText(code, fileName, written));
    return true;
}

// A file name is a whole argument: QuotedPiece refuses one PGP would take for an option.
bool QuotedFile(CMainDialog& d, std::string path, std::string& piece) {
    if (d.ShortFileNames) ToShortPath(path);
    return QuotedPiece(d, path, piece);
}

}  // namespace

bool EncryptOrSignFile(CMainDialog& d, ProcedureRun& run, int code, const std::string& fileName) {
    bool encrypt = code != PROC_FILE_SIGN;
    bool sign = code != PROC_FILE_ENCRYPT;
    int& flag = *run.conventional;
    if (encrypt && d.Recipients.empty() && flag == 0 && !d.ConventionalEncryption) {
        flag = 1;  // offer the check box
        if (!d.AskUserIds(d.Recipients, true, true, "Recipient", &flag, true)) return false;
    }
    if (sign && !d.DefaultUserAvailable) {
        if (!d.AskUserIds(run.signer, false, false, "Sender", nullptr, false)) return false;
    }
    bool conventional = encrypt && (d.ConventionalEncryption || flag != 0);

    std::string path = fileName;
    if (d.ShortFileNames) ToShortPath(path);
    std::string file, recipients, signer;
    if (!QuotedPiece(d, path, file)) return false;
    if (encrypt && !conventional && !UserIdsPiece(d, d.Recipients + d.DefaultUserSuffix(d.Recipients), recipients))
        return false;
    if (sign && !UserIdsPiece(d, run.signer, signer)) return false;

    WrittenFilesWatch watch(path);
    // An output of that name already there: the user decides before PGP runs.
    OutputAside aside;
    if (!aside.Prepare(d.Handle(), PredictedOutputName(code, path, d.ArmorFiles != 0, false))) return false;
    bool copy = encrypt && d.ArmorFiles && d.CopyArmoredFiles;
    ArmoredResult armored;
    if (copy) armored = BeforeTheRun(path);
    d.CommandLine = encrypt ? FileEncryptCommandLine(sign, conventional, d.ArmorFiles != 0, file, recipients, signer)
                            : FileSignCommandLine(file, signer);
    // Conventional encryption, chosen in the dialog or by the setting, has PGP ask for the pass
    // phrase in its console. A hidden run is captured, so that a failure can say what PGP said.
    if (sign) d.NameSigningKey(signer);
    bool ran = encrypt ? d.RunPgp(code, d.PauseAfterEncrypt != 0, true, conventional)
                       : d.RunPgp(PROC_FILE_SIGN, false, true, flag != 0);
    if (!ran) {
        d.CommandLine.clear();
        return false;
    }
    WipeCaptureAtEnd(d);
    // Without an armored result to copy, the copy's own error (with PGP's words) tells it.
    if (copy && !CopyArmoredResult(d, path, armored)) return false;
    aside.Settle();
    ReportOutcome(d, code, fileName, watch);
    return true;
}

namespace {

bool RunDecryption(CMainDialog& d, const std::string& fileName, const std::string& file) {
    d.CommandLine = FileDecryptCommandLine(file, d.RestoreFileName != 0);
    // The session key packets lie at the start of the message.
    d.NameKeyOfMessage(ReadFileStart(fileName, kMessageStartBytes));
    if (d.RunPgp(PROC_FILE_DECRYPT, d.PauseAfterDecrypt != 0, true, false)) return true;
    d.CommandLine.clear();
    return false;
}

}  // namespace

bool DecryptFile(CMainDialog& d, const std::string& fileName) {
    // PGP would only say it found no PGP data, in a window, after a run in the user's folder.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (::GetFileAttributesExA(fileName.c_str(), GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeLow == 0 && data.nFileSizeHigh == 0) {
        ShowStopMessage(d.Handle(), EmptyFileMessage(fileName));
        return false;
    }
    std::string file, path = fileName;
    if (d.ShortFileNames) ToShortPath(path);
    if (!QuotedPiece(d, path, file)) return false;
    WrittenFilesWatch watch(fileName);
    OutputAside aside;
    if (!aside.Prepare(d.Handle(), PredictedOutputName(PROC_FILE_DECRYPT, path, false, d.RestoreFileName != 0)))
        return false;
    if (!RunDecryption(d, fileName, file)) return false;
    // The name stored in the message is known only now: PGP refused to replace that file. The
    // user decides, and PGP runs once more.
    std::string refused = d.OutputCaptured && !aside.Active() ? RefusedOutputName(d.LastPgpOutput) : std::string();
    if (!refused.empty() && RefusedNameIsBeside(refused, path) &&
        ::GetFileAttributesA(refused.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (!aside.Prepare(d.Handle(), refused)) {
            WipeCaptureNow(d);
            return false;
        }
        if (!RunDecryption(d, fileName, file)) return false;
    }
    if (!ShowCapturedReport(d, "E18", 4, true, ReportDecrypt)) return false;
    aside.Settle();
    ReportOutcome(d, PROC_FILE_DECRYPT, fileName, watch);
    return true;
}

bool CheckFile(CMainDialog& d) {
    std::string signature, signedFile;
    if (!AskOpenFile(d.Handle(), "Signature Files (*.sig)|*.sig|All Files (*.*)|*.*||",
                     "Select signature certificate file", std::string(), signature))
        return true;
    std::string guess = WithoutExtension(signature);
    if (guess == signature) guess.clear();
    if (!AskOpenFile(d.Handle(), "All Files (*.*)|*.*||", "Select signed file", guess, signedFile)) return true;

    std::string first, second;
    if (!QuotedFile(d, signature, first) || !QuotedFile(d, signedFile, second)) return false;
    d.CommandLine = FileCheckCommandLine(first, second);
    bool ran = d.ShowDosWindow ? d.RunPgp(RUN_INTERACTIVE, true, false, false) : d.RunPgp(RUN_CAPTURED, false, true, false);
    if (!ran) {
        d.CommandLine.clear();
        return false;
    }
    return ShowCapturedReport(d, "E17", 3, false, ReportDetached);
}

}  // namespace procedures
