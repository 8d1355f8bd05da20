// What PGP printed in the last captured run: kept for the messages that follow the run, and read
// at once for why it failed: a refused pass phrase (which is then no longer held), a message for
// keys the ring holds no secret key of, or a console the user closed.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/win32/pass_phrase_dialog.h"
#include "pgp/win32/text_file.h"
#include "pgp/win32/whole_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/pgp_words.h"

namespace {

// What a console process ends with when its window is closed under it.
constexpr long kClosedConsoleExit = static_cast<long>(0xC000013AUL);

}  // namespace

void CMainDialog::NoteRunOutput() {
    LastPgpOutput.clear();
    LastRunCause = RunCause::None;
    if (OutputCaptured) {
        // Corvane's own file from now on, as every temporary file (a kept one must not pass for the user's).
        HideFile(kCaptureFileName);
        ReadWholeFile(kCaptureFileName, LastPgpOutput);
    }
    if (PassPhraseInRun && SaysBadPassPhrase(LastPgpOutput)) {
        // Held and refused: forgotten at once, so that the next run asks instead of failing the same way.
        LastRunCause = RunCause::WrongPassPhrase;
        const std::string id = RunSubject.kind == PassPhraseSubject::Key ? RunSubject.keyId : std::string();
        if (RunPassPhraseFromEnvironment) PassPhrases.MarkEnvironmentRefused(id);
        PassPhrases.Forget(id);
        if (PassPhrases.Empty()) {
            HMENU menu = SystemMenu ? SystemMenu : (m_hWnd ? ::GetSystemMenu(m_hWnd, FALSE) : nullptr);
            RemoveResetPassPhraseItem(menu);
        }
    } else if (ConsoleVisible && (ConsoleClosedByUser || PgpExitCode == kClosedConsoleExit)) {
        LastRunCause = RunCause::ConsoleClosed;
    } else if (RunSubject.kind == PassPhraseSubject::NoSecretKey) {
        LastRunCause = RunCause::NoSecretKey;
    }
}

std::string CMainDialog::PgpWordsOfLastRun() const {
    if (OutputCaptured) return WithoutContradictions(PgpWords(LastPgpOutput), LastRunCause);
    if (LastRunCause == RunCause::ConsoleClosed) return std::string();
    return ConsoleVisible ? std::string(kConsoleRunWords) : std::string();
}

std::string CMainDialog::LastRunCauseSentence() const { return CauseSentence(LastRunCause, RunSubject); }

bool CMainDialog::ToldConsoleClosed() {
    if (LastRunCause != RunCause::ConsoleClosed) return false;
    LastRunCause = RunCause::None;
    ::MessageBoxA(m_hWnd, (CauseSentence(RunCause::ConsoleClosed, RunSubject) + "\nNothing was done.").c_str(),
                  "Corvane", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return true;
}
