// Files dropped on the main window: decrypted, their keys added, or encrypted, by extension
// (and for today's ".gpg" files by their first packet).
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "app/dropped_file.h"
#include "app/first_packet.h"
#include "app/win32/main_dialog.h"
#include "common/win32/file_exists.h"
#include "common/win32/short_path.h"
#include "pgp/error_codes.h"
#include "pgp/win32/batch_refusal.h"
#include "pgp/win32/error_reporter.h"
#include "pgp/win32/whole_file.h"
#include "procedures/procedure_code.h"
#include "procedures/win32/procedure_run.h"
#include "text/armor_recognition.h"

namespace {

const char kInvalidName[] = "Invalid file name.\nFile extension is required.";

std::string CurrentDirectory() {
    char folder[MAX_PATH] = {};
    DWORD n = ::GetCurrentDirectoryA(sizeof folder, folder);
    return n > 0 && n < sizeof folder ? std::string(folder, n) : std::string();
}

// The dropped file's path; false when it is longer than a path may be (a cut path could name
// another file).
bool DroppedPath(HDROP drop, UINT index, std::string& path) {
    UINT length = ::DragQueryFileA(drop, index, nullptr, 0);
    std::vector<char> buffer(length + 1, '\0');
    ::DragQueryFileA(drop, index, buffer.data(), length + 1);
    path.assign(buffer.data());
    return length < MAX_PATH;
}

// The first bytes of the file, as many as there are up to what the classifier wants.
bool ReadFileStart(const std::string& path, std::string& head) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    head.resize(kFileStartBytes);
    DWORD got = 0;
    BOOL ok = ::ReadFile(file, &head[0], static_cast<DWORD>(head.size()), &got, nullptr);
    ::CloseHandle(file);
    head.resize(ok ? got : 0);
    return ok != FALSE;
}

}  // namespace

void CMainDialog::OnDropFiles(HDROP drop) {
    Recipients.clear();
    // Like a command: the taskbar icon must not start another one while a file is handled.
    int wasInCommand = InCommand;
    InCommand = 1;
    std::string before = CurrentDirectory();
    UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::string path;
        if (!DroppedPath(drop, i, path)) {
            ReportError(ERR_FILE_OPEN, path);
            continue;
        }
        ::SetCurrentDirectoryA(DropFolder(path).c_str());
        if (ShortFileNames) ToShortPath(path);
        bool goOn = HandleDroppedFile(path);
        if (!before.empty()) ::SetCurrentDirectoryA(before.c_str());
        if (!goOn) break;
    }
    if (!before.empty()) ::SetCurrentDirectoryA(before.c_str());
    ::DragFinish(drop);
    Recipients.clear();
    InCommand = wasInCommand;
    TakeUpHeldWork();
}

bool CMainDialog::HandleDroppedFile(const std::string& path) {
    DropAction action = DropActionFor(path);
    if (action == DropAction::InvalidName) {
        if (CErrorReporter::messageHook)
            CErrorReporter::messageHook(kInvalidName, kErrorCaption);
        else
            ::MessageBoxA(m_hWnd, kInvalidName, kErrorCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
        return false;
    }
    // A folder, or a file gone since the drop: nothing PGP could work on.
    if (!FileExists(path)) {
        ReportError(ERR_FILE_OPEN, path);
        return true;
    }
    int conventional = 0;
    switch (action) {
    case DropAction::Decrypt:
        return RunProcedure(PROC_FILE_DECRYPT, path, std::string(), conventional);
    case DropAction::KeysOrDecrypt: {
        std::string text;
        unsigned long readError = 0;
        switch (ReadWholeFile(path, text, &readError)) {
        case WholeFileResult::Ok:
            break;
        case WholeFileResult::OpenFailed:
            ReportError(ERR_FILE_OPEN, path);
            return true;
        case WholeFileResult::IoFailed:
            // Reported; the text read so far decides.
            ReportError(ERR_FILE_READ, FileErrorDetail(readError, 1));
            break;
        case WholeFileResult::OutOfMemory:
            ReportError(ERR_MEMORY);
            return false;
        }
        text.resize(std::char_traits<char>::length(text.c_str()));  // text ends at a NUL
        if (!IgnoreKeys && (HasPublicKeyBlock(text) || HasPrivateKeyBlock(text))) {
            // PGP is given the whole file: a private block after a public one is added as well.
            if (HasPrivateKeyBlock(text) && !SecretKeyAddConfirmed("in " + path)) return true;
            return AddDroppedKeys(path);
        }
        RunProcedure(PROC_FILE_DECRYPT, path, std::string(), conventional);
        return true;
    }
    case DropAction::ByFirstPacket: {
        std::string head;
        if (!ReadFileStart(path, head)) {
            ReportError(ERR_FILE_OPEN, path);
            return true;
        }
        FileStart start = ClassifyFileStart(head);
        if (!IgnoreKeys && (start == FileStart::PublicKey || start == FileStart::SecretKey)) {
            if (start == FileStart::SecretKey && !SecretKeyAddConfirmed("in " + path)) return true;
            return AddDroppedKeys(path);
        }
        if (start == FileStart::Neither) {
            ShowStopMessage(m_hWnd, "This file holds neither an OpenPGP message nor a key:\n" + path +
                                        "\nNothing was done with it.");
            return true;
        }
        RunProcedure(PROC_FILE_DECRYPT, path, std::string(), conventional);
        return true;
    }
    default:
        RunProcedure(PROC_FILE_ENCRYPT, path, std::string(), conventional);
        return true;
    }
}

bool CMainDialog::AddDroppedKeys(const std::string& path) {
    std::string quoted;
    if (!procedures::QuotedPiece(*this, path, quoted)) return false;
    CommandLine = "-ka " + quoted;
    // PGP adds the keys in a visible console and waits for a key press at its end.
    return RunPgp(RUN_INTERACTIVE, true, false, false);
}
