// The folder of PGP asked for at start-up: only a folder that holds pgp.exe is taken.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "common/path_text.h"
#include "common/win32/directory_dialog.h"
#include "pgp/win32/pgp_folder_check.h"

const char kPgpFolderPrompt[] = "Please select the location of PGP: the folder that holds pgp.exe.";

void CMainDialog::AskForPgpFolder() {
    for (;;) {
        std::string folder;
        CDirectoryDialog browser;
        if (!browser.Browse(folder, kPgpFolderPrompt)) {
            PGPPath.clear();
            return;
        }
        if (CheckChosenPgpFolder(nullptr, folder, ", or Cancel to start without PGP.")) {
            PGPPath = WithTrailingBackslash(folder);
            return;
        }
    }
}
