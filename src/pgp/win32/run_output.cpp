// What PGP printed in the last captured run: kept for the messages that follow the run, and read
// at once for a pass phrase PGP refused, which is then no longer held.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/win32/text_file.h"
#include "pgp/win32/whole_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/pgp_words.h"

void CMainDialog::NoteRunOutput() {
    LastPgpOutput.clear();
    if (OutputCaptured) {
        // Corvane's own file from now on, as every temporary file (a kept one must not pass for the user's).
        HideFile(kCaptureFileName);
        ReadWholeFile(kCaptureFileName, LastPgpOutput);
    }
    // Held and refused: the next run asks again instead of failing the same way.
    if (PassPhraseInRun && SaysBadPassPhrase(LastPgpOutput)) ForgetPassPhrase();
}

std::string CMainDialog::PgpWordsOfLastRun() const {
    if (OutputCaptured) return PgpWords(LastPgpOutput);
    return ConsoleVisible ? std::string(kConsoleRunWords) : std::string();
}
