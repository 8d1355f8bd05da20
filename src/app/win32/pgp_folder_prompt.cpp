// The folder of PGP asked for at start-up: only a folder that holds pgp.exe is taken.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "common/path_text.h"
#include "common/win32/directory_dialog.h"
#include "common/win32/file_exists.h"

const char kPgpFolderPrompt[] = "Please select the location of PGP: the folder that holds pgp.exe.";

// Repeats until a suitable folder is chosen or the user cancels. PGPPath ends up either empty or
// with a trailing backslash, which OnInitDialog relies on when it appends "pgp.exe" directly.
void CMainDialog::AskForPgpFolder() {
    for (;;) {
        std::string folder;
        CDirectoryDialog browser;
        if (!browser.Browse(folder, kPgpFolderPrompt)) {
            // Cancelling also drops a stored path whose pgp.exe was not found.
            PGPPath.clear();
            return;
        }
        if (FileExists(WithTrailingBackslash(folder) + "pgp.exe")) {
            PGPPath = WithTrailingBackslash(folder);
            return;
        }
        std::string message = "There is no pgp.exe in\n" + folder +
                              "\n\nPlease choose the folder that holds pgp.exe, or Cancel to start without PGP.";
        ::MessageBoxA(nullptr, message.c_str(), "Corvane", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    }
}
