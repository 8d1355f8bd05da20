// The file a captured run's output goes to, made ready before the run: a stale one of Corvane's
// is wiped, a user's file of its name is kept and the run refused, and a folder where nothing can
// be written is said in words before PGP is started (cmd would start nothing and leave no output).
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/batch_file.h"
#include "pgp/win32/batch_refusal.h"
#include "pgp/win32/error_reporter.h"

namespace {

std::string CurrentFolder() {
    char folder[MAX_PATH] = {};
    DWORD n = ::GetCurrentDirectoryA(sizeof folder, folder);
    return n > 0 && n < sizeof folder ? std::string(folder, n) : std::string(".");
}

}  // namespace

bool CMainDialog::ClaimCaptureFile() {
    if (IsForeignFile(kCaptureFileName)) {
        ShowForeignFileRefusal(m_hWnd, kCaptureFileName);
        return false;
    }
    // Kept by an earlier run (LeaveTempFiles): it would be read as this run's output.
    if (::GetFileAttributesA(kCaptureFileName) != INVALID_FILE_ATTRIBUTES &&
        !WipeFile(kCaptureFileName, 3, true, true))
        return false;
    HANDLE probe = ::CreateFileA(kCaptureFileName, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        ShowStopMessage(m_hWnd, FolderNotWritableMessage(CurrentFolder(), SystemErrorText(::GetLastError())));
        return false;
    }
    ::CloseHandle(probe);
    return true;
}
