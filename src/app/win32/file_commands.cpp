// The "File" commands of the main window: choose files, then one procedure per file or one wipe.
#include <windows.h>

#include <vector>

#include "app/file_selection.h"
#include "app/win32/main_dialog.h"
#include "app/win32/open_files_dialog.h"
#include "pgp/error_codes.h"
#include "procedures/procedure_code.h"
#include "resource.h"
#include "wipe/wipe_list.h"

namespace {

const char kAllFiles[] = "All Files (*.*)|*.*||";
const char kEncryptedFiles[] = "Encrypted Files (*.pgp, *.as*)|*.pgp; *.as*|All Files (*.*)|*.*||";

struct FileCommand {
    WORD command;
    int code;           // procedure per file; 0 for the wipe
    const char* filter;
    const char* title;
    bool recipients;    // asks once for the recipients of all files
};

const FileCommand kFileCommands[] = {
    {ID_FILE_ENCRYPT, PROC_FILE_ENCRYPT, kAllFiles, "Encrypt", true},
    {ID_FILE_ENCRYPT_SIGN, PROC_FILE_ENCRYPT_SIGN, kAllFiles, "Encrypt and sign", true},
    {ID_FILE_SIGN, PROC_FILE_SIGN, kAllFiles, "Sign", false},
    {ID_FILE_DECRYPT, PROC_FILE_DECRYPT, kEncryptedFiles, "Decrypt", false},
    {ID_FILE_WIPE, 0, kAllFiles, "Wipe and delete", false},
};

}  // namespace

bool CMainDialog::IsFileCommand(WORD id) {
    for (const FileCommand& c : kFileCommands)
        if (c.command == id) return true;
    return false;
}

void CMainDialog::RunFileCommand(WORD id) {
    const FileCommand* command = nullptr;
    for (const FileCommand& c : kFileCommands)
        if (c.command == id) command = &c;
    if (!command) return;

    std::vector<std::string> paths;
    // The dialog's button says what choosing does when that is not opening.
    const char* okLabel = id == ID_FILE_WIPE ? "&Wipe" : nullptr;
    switch (AskOpenFiles(m_hWnd, command->filter, command->title, paths, kFileNameBufferChars, okLabel)) {
    case OpenFilesResult::Chosen: break;
    case OpenFilesResult::NoMemory: ReportError(ERR_MEMORY); return;
    case OpenFilesResult::TooMany:
        ::MessageBoxA(m_hWnd, "Too many files selected.", kErrorCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
        return;
    case OpenFilesResult::Cancelled: return;
    }

    if (id == ID_FILE_WIPE) {
        std::string list = JoinWipeList(paths);
        if (list.empty()) return;
        // A running worker keeps its own count: StartWipe only asks whether to stop it then.
        if (wipeJob.finished) {
            // Nothing is overwritten before the user has agreed, once for all files.
            if (::MessageBoxA(m_hWnd, WipeConfirmText(paths).c_str(), "Wipe and delete",
                              MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_SETFOREGROUND) != IDYES)
                return;
            wipeJob.count = static_cast<int>(paths.size());
        }
        StartWipe(list, 3, true);
        return;
    }

    std::string recipients;
    int conventional = 0;
    if (command->recipients && !ConventionalEncryption) {
        if (!AskFileRecipients(recipients, conventional)) return;  // nothing is processed
    }
    for (const std::string& path : paths) {
        // Every file gets the choice made above, whatever a procedure did with its copy.
        int flag = conventional;
        RunProcedure(command->code, path, recipients, flag);  // a failing file does not stop the rest
    }
}
