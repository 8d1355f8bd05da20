// "Install": the space and folder checks, writing the carried files, replacing files in use at
// the next start of Windows, and the final message.
#include <windows.h>

#include "common/install_folder.h"
#include "common/path_text.h"
#include "common/uninstall_record.h"
#include "common/win32/file_exists.h"
#include "common/win32/restart_windows.h"
#include "common/win32/short_path.h"
#include "resource_setup.h"
#include "setup/install_rules.h"
#include "setup/win32/install_dialog.h"

namespace {

const char kCaption[] = "Setup";
const char kErrorCaption[] = "Setup error";
const DWORD kStepPauseMs = 200;
const int kDestinationPercent = 5;
// Spent once for each carried file, whether it was written, failed or was put off to a restart.
const int kFilePercent = 14;

std::string Lower(std::string text) {
    // The buffer is changed in place and its length is passed, so no terminating null is needed.
    if (!text.empty()) ::CharLowerBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

std::string ModuleFolder() {
    char path[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that doesn't fit makes the call return the buffer size, so n equal to MAX_PATH counts
    // as failure and gives an empty folder, not a cut one.
    std::string folder(path, n < MAX_PATH ? n : 0);
    size_t slash = folder.rfind('\\');
    // The backslash is kept: "C:\Temp\Setup.exe" gives "C:\Temp\".
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

std::string WindowsFolder() {
    char path[MAX_PATH + 1] = {};
    UINT n = ::GetWindowsDirectoryA(path, MAX_PATH);
    // For a buffer that is too small the call returns the size it needs, so a value of MAX_PATH or
    // more must not be used as a length into path.
    return WithTrailingBackslash(std::string(path, n < MAX_PATH ? n : 0));
}

// The system's description of the last error, without its line break; "" when it has none.
std::string SystemErrorText(DWORD error) {
    char* text = nullptr;
    // The system allocates the text, which is why LocalFree follows. Inserts are ignored because
    // no arguments are supplied for placeholders such as %1.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string result = n && text ? std::string(text, n) : std::string();
    if (text) ::LocalFree(text);
    // System messages usually end in a line break, which would spoil the one-line status text.
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' '))
        result.pop_back();
    return result;
}

// The absolute form of a folder path (its trailing backslash kept); the path itself when the
// system cannot make one.
std::string FullPath(const std::string& path) {
    char buffer[MAX_PATH + 1] = {};
    DWORD n = ::GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
    // Zero means failure, and a value of MAX_PATH or more is the size needed rather than a length;
    // both fall back to the path as given.
    return n > 0 && n < MAX_PATH ? std::string(buffer, n) : path;
}

}  // namespace

// Runs the whole install on the dialog's own thread: checks first, then the files, the registry
// and the final message. The flags and the position are reset first because a refused attempt
// leaves the dialog open and the user can press Install again.
void CInstallDialog::Install() {
    m_restartNeeded = m_errors = m_isNt = false;
    m_position = 0;
    SetItemText(IDC_INSTALL_PERCENT, "0%");
    // The order matters: ReadDestination sets the drive root that CheckDiskSpace tests and the
    // folder that PrepareDestination enters or creates. The first one to fail stops the rest, so
    // no folder is created on a drive without enough space.
    if (!ReadDestination() || !CheckDiskSpace(kInstallBytesNeeded) || !PrepareDestination()) {
        ResetProgress();
        return;
    }
    // PrepareDestination may have made the destination the current directory; this moves the
    // process back to the folder Setup runs from.
    m_setupFolder = Lower(ModuleFolder());
    ::SetCurrentDirectoryA(m_setupFolder.c_str());
    m_isNt = IsWindowsNt();
    // Must be set before the files are installed: it is the target of some of them, and
    // ReplaceAtRestart builds the path of WININIT.INI from it.
    m_windowsFolder = WindowsFolder();
    m_uninstallCommand = UninstallCommandLine(m_windowsFolder);

    // An empty folder stands for m_destination, which InstallFile fills in.
    for (const CarriedFile& file : kCarriedFiles)
        InstallFile(file.resource, file.name, file.toWindowsFolder ? m_windowsFolder : std::string());
    WriteUninstallRecord();
    WriteUninstallEntry();
    // Advance cuts this to the remainder, so the bar ends at 100 whatever the steps before it
    // added up to.
    Advance(100);
    FinalMessage();
    EndDialog(IDOK);
}

// Shows one outcome: a pending restart is tested first, then errors, then plain success.
void CInstallDialog::FinalMessage() {
    if (m_restartNeeded) {
        if (Message("You will have to restart Windows to complete\ninstallation. Do you want to restart "
                    "Windows\nnow?",
                    kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
            RestartWindows();
        else
            Message("Installation is complete after\nyou restart Windows.", kCaption, MB_OK | MB_ICONINFORMATION);
    } else if (m_errors) {
        Message("Errors have occurred during installation.\nPlease try again.", kCaption, MB_OK | MB_ICONSTOP);
    } else {
        Message("Installation is complete.", kCaption, MB_OK | MB_ICONINFORMATION);
    }
}

bool CInstallDialog::CheckDiskSpace(unsigned long long bytesNeeded) {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!::GetDiskFreeSpaceA(m_driveRoot.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) {
        Message("Unable to verify the available disk space.", kErrorCaption, MB_OK | MB_ICONSTOP);
        m_errors = true;
        return false;
    }
    // The cast makes the product 64 bits wide. 64 sectors of 512 bytes with 200000 free clusters
    // are 6553600000 bytes, more than a DWORD can hold.
    unsigned long long freeBytes = static_cast<unsigned long long>(sectorsPerCluster) * bytesPerSector * freeClusters;
    if (!EnoughSpace(freeBytes, bytesNeeded)) {
        Message("Insufficient disk space available on drive '" + m_driveRoot + "'.\nPlease choose another location.",
                kErrorCaption, MB_OK | MB_ICONSTOP);
        m_errors = true;
        return false;
    }
    return true;
}

// Turns the edit's text into m_destination and m_driveRoot. On failure both members and the edit
// keep their values, so the user can correct what was typed.
bool CInstallDialog::ReadDestination() {
    std::string typed = GetItemText(IDC_INSTALL_DESTINATION);
    std::string folder = NormalisedFolder(typed);
    if (folder.empty()) {
        Message("Directory name required", kErrorCaption, MB_OK | MB_ICONSTOP);
        return false;
    }
    // The record must name the files as Brisolt will find them: the folder in the one form both
    // compare (a relative folder or "." and ".." steps resolved first), and the edit shows it.
    folder = NormalisedFolder(FullPath(WithTrailingBackslash(folder)));
    // Tested after the path is made absolute, since the length limit applies to the paths that get
    // recorded. The message quotes the text as typed, which the user will recognise.
    if (!UsableDestination(folder)) {
        Message("'" + typed + "' cannot be used as the destination.\nPlease choose another location.", kErrorCaption,
                MB_OK | MB_ICONSTOP);
        return false;
    }
    m_destination = WithTrailingBackslash(folder);
    m_driveRoot = DriveRootOf(m_destination);
    SetItemText(IDC_INSTALL_DESTINATION, m_destination);
    return true;
}

bool CInstallDialog::PrepareDestination() {
    SetStatus("Creating directory...");
    Advance(kDestinationPercent);
    // Entering the folder doubles as the test that it exists.
    if (!::SetCurrentDirectoryA(m_destination.c_str())) {
        if (Message("'" + m_destination + "' doesn't exist.\nDo you want to create this directory?", "Create directory",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        // CreateDirectory makes only the last folder of the path; when a parent is missing it
        // fails and the install stops here.
        if (!::CreateDirectoryA(m_destination.c_str(), nullptr)) {
            Message("There was an error creating " + m_destination + ".\nThe new directory was not created.",
                    kErrorCaption, MB_OK | MB_ICONSTOP);
            return false;
        }
    }
    Advance(kDestinationPercent);
    SetStatus("");
    return true;
}

// Installs one carried file. An empty fileName means the resource's own name. A failure is noted
// in m_errors and the remaining files are still tried.
void CInstallDialog::InstallFile(const std::string& resource, std::string fileName, std::string folder) {
    if (fileName.empty()) fileName = resource;
    if (folder.empty()) folder = m_destination;
    SetStatus("Installing files... " + fileName);
    ::Sleep(kStepPauseMs);
    switch (ExtractFile(resource, fileName, folder)) {
    case ExtractFailed:
        Advance(kFilePercent);
        SetStatus("");
        m_errors = true;
        break;
    case ExtractWritten:
        Advance(kFilePercent);
        SetStatus("");
        break;
    case ExtractInUse:
        SetStatus("File in use... " + fileName);
        // Advances the bar by the same kFilePercent itself, so this case has no Advance of its
        // own.
        ReplaceAtRestart(resource, fileName, folder);
        SetStatus("");
        break;
    }
}

CInstallDialog::ExtractResult CInstallDialog::ExtractFile(const std::string& resource, const std::string& fileName,
                                                          const std::string& folder) {
    std::string path = WithTrailingBackslash(folder) + fileName;
    // The old file is removed before the new one is written. A failed delete, whatever its cause,
    // is treated as a file in use.
    if (FileExists(path) && !::DeleteFileA(path.c_str())) return ExtractInUse;
    return WriteResourceToFile(path, resource);
}

CInstallDialog::ExtractResult CInstallDialog::WriteResourceToFile(const std::string& path,
                                                                  const std::string& resource) {
    SetStatus("Extracting files... " + path);
    DWORD error = ERROR_SUCCESS;
    bool written = false;
    HMODULE module = ResourceModule();
    // The files are carried as resources of the custom type "FILES". The pointer LockResource
    // returns belongs to the loaded module, so nothing is freed afterwards.
    HRSRC found = ::FindResourceA(module, resource.c_str(), "FILES");
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    DWORD size = found ? ::SizeofResource(module, found) : 0;
    if (!bytes) {
        error = ::GetLastError();
    } else {
        HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = ::GetLastError();
        } else {
            DWORD done = 0;
            // Fewer bytes on disk than the resource holds count as a failure too.
            written = ::WriteFile(file, bytes, size, &done, nullptr) && done == size;
            if (!written) error = ::GetLastError();
            // A failed close turns a success into a failure, but after a failed write the earlier
            // error code is kept.
            if (!::CloseHandle(file) && written) {
                written = false;
                error = ::GetLastError();
            }
        }
    }
    if (!written) {
        std::string text = error != ERROR_SUCCESS ? SystemErrorText(error) : std::string();
        SetStatus(text.empty() ? "Error extracting file." : text);
        m_errors = true;
    }
    ::Sleep(kStepPauseMs);
    return written ? ExtractWritten : ExtractFailed;
}

// Writes the new file beside the locked one under its tilde name and asks Windows to swap them at
// the next start. It relies on m_isNt and m_windowsFolder, which Install sets beforehand.
void CInstallDialog::ReplaceAtRestart(const std::string& resource, const std::string& fileName,
                                      const std::string& folder) {
    SetStatus("Installing shared files..." + fileName);
    ::Sleep(kStepPauseMs);
    std::string temporaryName = TildeName(fileName);
    ExtractFile(resource, temporaryName, folder);
    Advance(kFilePercent);
    std::string target = WithTrailingBackslash(folder) + fileName;
    std::string temporary = WithTrailingBackslash(folder) + temporaryName;
    bool scheduled;
    if (m_isNt) {
        // Windows records the move and carries it out at startup. A delayed move can't cross
        // volumes, which holds here because both names lie in the same folder.
        scheduled = ::MoveFileExA(temporary.c_str(), target.c_str(),
                                  MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
    } else {
        // Windows 9x handles the [rename] section of WININIT.INI before long file names are
        // available, so both paths must be short. Each line reads target=source, hence the target
        // as the key and the temporary file as the value.
        ToShortPath(target);
        ToShortPath(temporary);
        scheduled = ::WritePrivateProfileStringA("rename", target.c_str(), temporary.c_str(),
                                                 (m_windowsFolder + "WININIT.INI").c_str()) != 0;
    }
    // A replacement that could not be scheduled will not happen at a restart either.
    if (scheduled)
        m_restartNeeded = true;
    else
        m_errors = true;
}
