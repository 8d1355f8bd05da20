// Wiping on the main window: temporary files synchronously, user files on the wipe worker.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "wipe/win32/wipe_file.h"

// Works on the calling thread with no stop event, so it returns only after the last pass. The
// result tells of the deletion alone, and report silences only the deletion message.
bool CMainDialog::WipeFile(const std::string& path, int passes, bool deleteFile, bool report) {
    PrepareForWipe(path);
    OverwriteFile(path, passes, nullptr);  // a file that cannot be opened has been reported
    if (deleteFile && !::DeleteFileA(path.c_str())) {
        if (report) {
            std::string text = "File couldn't be deleted.\n" + path;
            ::MessageBoxA(m_hWnd, text.c_str(), "Corvane Error 005", MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
        }
        return false;
    }
    return true;
}

void CMainDialog::StartWipe(const std::string& fileList, int passes, bool deleteFiles) {
    // Either answer drops the new list: Yes only ends the running job. The worker may finish while
    // the question is open; StopWipeJob then finds nothing busy and returns.
    if (WipeJobBusy(wipeJob, WipeThread)) {
        int answer = ::MessageBoxA(m_hWnd, "Wiping already in progress. Do you\nwant to stop the current process?",
                                   "Corvane", MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND);
        if (answer == IDYES) {
            StopWipe();
            ::MessageBoxA(m_hWnd, "Wipe thread terminated\nby user.", "Corvane",
                          MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
        }
        return;
    }
    StartWipeJob(wipeJob, WipeThread, fileList, passes, deleteFiles);
}

void CMainDialog::StopWipe() { StopWipeJob(wipeJob, WipeThread); }
