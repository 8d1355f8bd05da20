// The steps the clipboard procedures share: the keys question, m.tmp, the PGP step, wiping.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/win32/batch_refusal.h"
#include "pgp/win32/text_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/pgp_words.h"
#include "procedures/win32/procedure_run.h"
#include "text/armor_recognition.h"
#include "text/word_wrap.h"

namespace procedures {

bool KeysQuestionLetsGoOn(CMainDialog& d) {
    if (!d.KeysOnClipboard) return true;
    return d.AddKeyFromText(d.ClipboardText, true) == 1;
}

namespace {

// The fixed names a procedure writes: m.tmp and PGP's outputs, all of which may hold plain text.
// The capture is the runner's: it claims that name only for a run that writes it.
const char* const kOutputFiles[] = {kDecryptedFile, kArmorFile};
const char* const kFixedFiles[] = {kInputFile, kDecryptedFile, kArmorFile};

}  // namespace

bool ClearStaleOutputs(CMainDialog& d) {
    // Files kept by an earlier procedure (LeaveTempFiles) would be read as this run's result,
    // and PGP in batch mode refuses to overwrite them.
    for (const char* name : kFixedFiles) {
        if (IsForeignFile(name)) {
            ShowForeignFileRefusal(d.Handle(), name);
            return false;
        }
    }
    for (const char* name : kFixedFiles) {
        if (::GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) continue;
        if (!d.WipeFile(name, kPlainPasses, true, true)) return false;
    }
    return true;
}

bool WriteInputFile(CMainDialog& d, ProcedureRun& run, const std::string& text, const std::string& tag) {
    if (!ClearStaleOutputs(d)) return false;
    // From here on a failure must not leave the text behind, even half written.
    run.inputWritten = true;
    if (!d.WriteTextFile(kInputFile, tag, text)) return FailAfterInput(d, run);
    HideFile(kInputFile);
    return true;
}

bool RunPgpOnInput(CMainDialog& d, ProcedureRun& run, int kind, bool pause, bool capture, bool forceConsole) {
    if (d.RunPgp(kind, pause, capture, forceConsole)) return true;
    // A run that did not happen keeps its options; the next procedure builds its own.
    d.CommandLine.clear();
    return FailAfterInput(d, run);
}

bool FailAfterInput(CMainDialog& d, ProcedureRun& run) {
    if (run.inputWritten) {
        // A failed run keeps nothing: what PGP wrote before the failure may be the plain text.
        WipeNow(d, kInputFile, kPlainPasses);
        for (const char* name : kOutputFiles) WipeNow(d, name, kPlainPasses);
        WipeCaptureNow(d);
    }
    run.inputWritten = false;
    return false;
}

void WipeNow(CMainDialog& d, const char* name, int passes) {
    // A file PGP did not write has nothing to wipe and nothing to report.
    if (::GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) return;
    d.WipeFile(name, passes, true, true);
}

bool ReadCapture(CMainDialog& d, const std::string& openTag, int readTag, bool readWrite, std::string& output) {
    bool read = d.ReadResultFile(kCaptureFileName, openTag, readTag, readWrite, output);
    if (read)
        WipeCaptureAtEnd(d);
    else
        WipeCaptureNow(d);
    return read;
}

void WipeCaptureNow(CMainDialog& d) {
    // Only a captured run claimed the name: a user's file of that name is never touched.
    if (d.OutputCaptured && !IsForeignFile(kCaptureFileName)) WipeNow(d, kCaptureFileName, kPlainPasses);
}

void WipeCaptureAtEnd(CMainDialog& d) {
    if (!d.LeaveTempFiles) WipeCaptureNow(d);
}

std::string AfterRunTag(CMainDialog& d, const char* file, const std::string& tag) {
    if (::GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES) return tag;
    return WithPgpWords(tag, d.PgpWordsOfLastRun());
}

void WipeAtEnd(CMainDialog& d, const char* name, int passes) {
    if (!d.LeaveTempFiles) WipeNow(d, name, passes);
}

void WrapForPgp(CMainDialog& d, std::string& text, int column) {
    if (WrapApplies(text, column)) {
        bool wrap = true;
        if (WrapNeedsConfirmation(text, column))
            wrap = ::MessageBoxA(d.Handle(), kWrapConfirmQuestion, "Corvane Warning",
                                 MB_YESNO | MB_ICONEXCLAMATION | MB_SETFOREGROUND) == IDYES;
        if (wrap) WrapText(text, column);
    }
    CleanMarkerLines(text);
}

}  // namespace procedures
