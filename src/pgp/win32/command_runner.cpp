// The single road to PGP: proceed.bat is written, run hidden under the time-out or in a visible
// console, and wiped. The held pass phrase reaches PGP only through PGPPASS in the environment of
// the process started, never through the batch file or a command line.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/batch_file.h"
#include "pgp/error_codes.h"
#include "pgp/secret_text.h"
#include "pgp/win32/batch_process.h"
#include "pgp/win32/batch_refusal.h"
#include "pgp/win32/pass_phrase_dialog.h"
#include "pgp/win32/scratch_folder.h"
#include "pgp/win32/text_file.h"
#include "resource.h"

namespace {

HMENU SystemMenuOf(CMainDialog& dialog) {
    if (dialog.SystemMenu) return dialog.SystemMenu;
    return dialog.Handle() ? ::GetSystemMenu(dialog.Handle(), FALSE) : nullptr;
}

// The console reads batch files in the OEM character set; Corvane's texts are ANSI. false when a
// character has no OEM form (PGP would be handed another name).
bool ToConsoleCharacters(const std::string& ansi, std::string& oem) {
    if (ansi.empty()) {
        oem.clear();
        return true;
    }
    int wide = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (wide <= 0) return false;
    std::wstring text(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &text[0], wide);
    BOOL lost = FALSE;
    int bytes = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), wide, nullptr, 0, nullptr, &lost);
    if (bytes <= 0 || lost) return false;
    oem.assign(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), wide, &oem[0], bytes, nullptr, nullptr);
    return true;
}

}  // namespace

// Windows stay usable during a run (a key ring window during its own Extract). A second run would
// rewrite proceed.bat while cmd still reads it, end the first one's busy state early and take the
// output files the first procedure reads next.
bool CMainDialog::RunRefused() {
    if (!PgpRunning) return false;
    RefusalBeep();
    return true;
}

bool CMainDialog::RunPgp(int kind, bool pause, bool capture, bool forceConsole) {
    // Before anything of the run in progress is touched (CommandLine stays as the caller left it).
    if (RunRefused()) return false;
    PgpExitCode = -1;
    // Until this run is under way, no capture is Corvane's to read or wipe.
    OutputCaptured = 0;
    LastRunCause = RunCause::None;
    // The subject named for this run only; a run nobody named needs an unnamed pass phrase.
    RunSubject = NextRunSubject;
    NextRunSubject = PassPhraseSubject();
    // A line break would start a batch line of its own.
    if (!IsSingleBatchLine(CommandLine)) {
        ShowBatchRefusal(m_hWnd, CommandLine);
        return false;
    }
    // By its full path: a pgp.bat, pgp.com or pgp.exe in the current folder (a dropped file's, a
    // browsed one) or on PATH must never run in PGP's place.
    const std::string program = PgpProgramText(PGPPath);
    if (program.empty()) {
        ShowStopMessage(m_hWnd, PgpFolderRefusalMessage(PGPPath));
        return false;
    }
    const bool asks = RunNeedsPassPhrase(kind) && SavePassPhrase;
    const PassPhraseSubject::Kind subject = RunSubject.kind;
    const bool keyed = asks && (subject == PassPhraseSubject::Key || subject == PassPhraseSubject::Unknown);
    // PGP reads the pass phrase of a conventional message only in its console.
    if (asks && subject == PassPhraseSubject::Conventional) forceConsole = true;
    // Nothing to ask: the message is not encrypted, or no key of the ring can read it.
    const bool nothingToAsk =
        asks && (subject == PassPhraseSubject::NotNeeded || subject == PassPhraseSubject::NoSecretKey);
    const std::string options = CommandLine;
    bool refused = false;
    for (;;) {
        PassPhraseInRun = 0;
        if (keyed) {
            std::string option;
            if (!GetPassPhraseOption(option, refused)) {
                ZeroText(RunPassPhrase);
                // A refused run's report goes with it: nothing of it is shown now.
                if (refused && OutputCaptured && ::GetFileAttributesA(kCaptureFileName) != INVALID_FILE_ATTRIBUTES)
                    WipeFile(kCaptureFileName, 3, true, true);
                LastRunCause = RunCause::None;
                return false;
            }
            CommandLine = options + option;
            PassPhraseInRun = RunPassPhrase.empty() ? 0 : 1;
        }
        RunPlan plan = PlanRun(kind, pause, capture, forceConsole, *this, PassPhraseInRun || nothingToAsk);
        // Only a run that writes the capture needs its name.
        if (plan.captured && !ClaimCaptureFile()) {
            PassPhraseInRun = 0;
            ZeroText(RunPassPhrase);
            return false;
        }
        ConsoleVisible = plan.visible ? 1 : 0;
        OutputCaptured = plan.captured ? 1 : 0;
        // A run handed no pass phrase does not take the one of Corvane's own environment either:
        // a key's pass phrase is never given to a conventional message.
        if (!RunOnce(program, plan, pause, kind, asks && !PassPhraseInRun)) {
            PassPhraseInRun = 0;
            ZeroText(RunPassPhrase);
            return false;
        }
        ZeroText(RunPassPhrase);
        // Refused: the dialog comes back once, saying so, before anything is reported.
        if (keyed && !refused && LastRunCause == RunCause::WrongPassPhrase && OutputCaptured) {
            refused = true;
            continue;
        }
        break;
    }
    PassPhraseInRun = 0;
    CommandLine.clear();
    return true;
}

bool CMainDialog::RunOnce(const std::string& program, const RunPlan& plan, bool pause, int kind,
                          bool withoutPassPhrase) {
    std::string pgpLine = BuildPgpLine(program, CommandLine, plan), oemLine, text;
    if (!ToConsoleCharacters(pgpLine, oemLine) ||
        !ToConsoleCharacters(BuildBatchText(EnvironmentBlock, pgpLine, pause), text)) {
        ShowBatchRefusal(m_hWnd, CommandLine);
        return false;
    }
    // cmd would cut a longer line and run the rest as a command of its own.
    if (oemLine.size() > kBatchLineMax) {
        ShowStopMessage(m_hWnd, BatchLineTooLongMessage(oemLine.size(), kind));
        return false;
    }
    std::string batchPath = BatchFilePath(DefaultFolder, ProgramFolder);
    if (IsForeignFile(batchPath)) {
        ShowForeignFileRefusal(m_hWnd, batchPath);
        return false;
    }
    if (!WriteTextFile(batchPath, kBatchFileName, text)) return false;
    HideFile(batchPath);
    StartAndWait(batchPath, ConsoleVisible != 0, withoutPassPhrase);
    NoteRunOutput();
    WipeFile(batchPath, 3, true, true);
    return true;
}

bool CMainDialog::NeedsVisibleConsole(int kind, bool pause) {
    const std::string id = RunSubject.kind == PassPhraseSubject::Key ? RunSubject.keyId : std::string();
    bool visible = ::NeedsVisibleConsole(kind, pause, *this, PassPhrases.Find(id) != nullptr);
    ConsoleVisible = visible ? 1 : 0;
    return visible;
}

void CMainDialog::StartAndWait(const std::string& batchPath, bool visible, bool withoutPassPhrase) {
    PgpRunning = 1;
    TaskbarIcon.SetIcon(IDI_TASKBAR_BUSY);
    ShowRunState(true);
    BatchRun run;
    run.batchPath = batchPath;
    run.visible = visible;
    run.timeoutMs = EffectivePgpTimeOut(PGPTimeOut);
    run.passPhrase = PassPhraseInRun && !RunPassPhrase.empty() ? &RunPassPhrase : nullptr;
    run.noPassPhrase = withoutPassPhrase;
    // Without a folder of its own PGP keeps its scratch files in the user's TEMP, as before.
    CScratchFolder scratch;
    if (scratch.Create()) run.scratchFolder = scratch.Path();
    DWORD error = 0, exitCode = 0;
    bool closed = false;
    run.consoleClosed = &closed;
    BatchOutcome outcome = RunBatchFile(run, &error, &exitCode);
    ConsoleClosedByUser = closed;
    PgpExitCode = outcome == BatchOutcome::Ended ? static_cast<long>(exitCode) : -1;
    if (outcome == BatchOutcome::NotStarted) {
        ::SetLastError(error);
        ReportError(ERR_EXECUTE, std::string());
    }
    // A PGP that was ended, or failed, leaves its scratch files (perhaps the plain text) behind.
    for (const std::string& file : scratch.Files()) WipeFile(file, 3, true, true);
    scratch.Remove();
    TaskbarIcon.SetIcon(IDI_TASKBAR_IDLE);
    HoldHotKeysPressedDuringRun();
    PgpRunning = 0;
    ShowRunState(false);
}

bool CMainDialog::WriteTextFile(const std::string& path, const std::string& nameForMessages,
                                const std::string& text) {
    return WriteTextFileReported(path, nameForMessages, text, ErrorReporter);
}

bool CMainDialog::GetPassPhraseOption(std::string& option, bool refusedBefore) {
    // The pass phrase goes to PGP in PGPPASS, so the option text handed back stays empty.
    option.clear();
    ZeroText(RunPassPhrase);
    RunPassPhraseFromEnvironment = false;
    // Each key has its own; runs whose key Corvane could not tell share an unnamed one.
    const std::string id = RunSubject.kind == PassPhraseSubject::Key ? RunSubject.keyId : std::string();
    if (!refusedBefore) {
        if (const std::string* held = PassPhrases.Find(id)) {
            RunPassPhrase.reserve(held->size());
            RunPassPhrase.assign(*held);
            return true;
        }
        if (!PassPhrases.EnvironmentRefused(id) && PassPhraseFromEnvironment(RunPassPhrase)) {
            RunPassPhraseFromEnvironment = true;
            PassPhrases.Hold(id, RunPassPhrase);
            AddResetPassPhraseItem(SystemMenuOf(*this));
            return true;
        }
    }
    CPassPhraseDialog dialog(m_hWnd);
    dialog.Prompt = PassPhrasePrompt(RunSubject, refusedBefore);
    INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        RunPassPhrase.reserve(dialog.PassPhrase.size());
        RunPassPhrase.assign(dialog.PassPhrase);
        // An empty entry holds nothing: the next run asks again, so no reset item for it.
        if (!RunPassPhrase.empty()) {
            PassPhrases.Hold(id, RunPassPhrase);
            AddResetPassPhraseItem(SystemMenuOf(*this));
        }
        return true;
    }
    return dialog.Cancelled == 0;
}

void CMainDialog::ForgetPassPhrase() {
    PassPhrases.Clear();
    ZeroText(RunPassPhrase);
    RemoveResetPassPhraseItem(SystemMenuOf(*this));
}

void CMainDialog::ClearPassPhraseMemory() {
    PassPhrases.Clear();
    ZeroText(RunPassPhrase);
}
