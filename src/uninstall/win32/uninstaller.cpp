/*
 * Removes a product by the record that its command line names in the registry. Run asks for
 * consent, reads the record, and works in a fixed order: files, their folder, registry entries,
 * the maker's key, and last the uninstaller itself. Each item is first checked against the
 * uninstall rules, and what they reject is collected in m_refused and shown near the end. The
 * flags m_restartNeeded, m_errors and m_removeSelf gather results on the way, and FinalMessage
 * picks its text from them.
 */
#include "uninstall/win32/uninstaller.h"

#include <windows.h>

#include "common/install_folder.h"
#include "common/path_text.h"
#include "common/uninstall_record.h"
#include "common/win32/file_exists.h"
#include "common/win32/registry_key.h"
#include "common/win32/restart_windows.h"
#include "uninstall/uninstall_rules.h"
#include "uninstall/win32/schedule_delete.h"

namespace {

const char kCaption[] = "Uninstall";
const size_t kKeyPathLimit = 255;
// Keeps the message box to a size that fits the screen.
const size_t kRefusedShown = 12;

HKEY RootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    default: return HKEY_LOCAL_MACHINE;
    }
}

// Takes GetWindowsDirectoryA or GetSystemDirectoryA as query. Both return 0 on failure and the
// needed size when the buffer is too small; either gives an empty string here.
std::string SystemFolder(UINT (WINAPI* query)(LPSTR, UINT)) {
    char buffer[MAX_PATH + 1] = {};
    UINT n = query(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(buffer, n) : std::string();
}

std::string OwnProgramPath() {
    char buffer[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // A path that was cut to fit returns the full MAX_PATH, so it is rejected and not used as if
    // complete.
    return n > 0 && n < MAX_PATH ? std::string(buffer, n) : std::string();
}

// Whether the installed programs' entry starts the uninstaller on this record, so that it is
// the product's own and not another program's.
bool EntryRunsRecord(const std::string& key, const std::string& recordKey) {
    CRegistryKey entry;
    std::string command;
    // A missing entry or command gives false, and the caller then refuses the entry.
    return entry.Open(HKEY_LOCAL_MACHINE, key, false) && entry.ReadString("UninstallString", command, "") &&
           RunsRecord(command, recordKey);
}

}  // namespace

int CUninstaller::Ask(const char* text, unsigned icon) {
    return ::MessageBoxA(nullptr, text, kCaption, icon | MB_SETFOREGROUND);
}

void CUninstaller::Run(const std::string& commandLine) {
    // Reset before the first question, so the results describe this run.
    m_restartNeeded = m_errors = m_removeSelf = m_isNt = false;
    if (Ask("Are you sure you want to uninstall\nthe selected application?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (commandLine.empty()) {
        Ask("Parameters required.", MB_OK | MB_ICONSTOP);
        return;
    }
    m_isNt = IsWindowsNt();
    m_windowsFolder = SystemFolder(::GetWindowsDirectoryA);
    m_systemFolder = SystemFolder(::GetSystemDirectoryA);

    // An empty key path would open the root key itself and read nothing: that is no record either.
    std::string recordKey = RecordKeyPath(commandLine);
    CRegistryKey record;
    if (recordKey.empty() || !record.Open(HKEY_LOCAL_MACHINE, recordKey, false)) {
        Ask("No uninstall information available.\nInvalid parameters.", MB_OK | MB_ICONSTOP);
        return;
    }
    DWORD files = 0, keys = 0;
    std::string makerKey, folder;
    record.ReadDword("files", files, 0);
    record.ReadDword("keys", keys, 0);
    record.ReadString("authorpath", makerKey, "");
    record.ReadString("path", folder, "");
    // Checked before the first removal, so the message can say that nothing was removed. A count
    // of 100 passes, 101 does not.
    if (!RecordCountsPlausible(files, keys)) {
        std::string text = "The uninstall information is damaged: it lists " + std::to_string(files) + " files and " +
                           std::to_string(keys) + " registry entries.\nNothing was removed.";
        Ask(text.c_str(), MB_OK | MB_ICONSTOP);
        return;
    }
    // Files go before their folder, because RemoveDirectoryA fails on a folder that still holds
    // something, such as a file left for the next start.
    for (DWORD i = 0; i < files; ++i) {
        std::string path;
        record.ReadString("file" + std::to_string(i), path, "");
        if (path.empty()) continue;
        if (IsRecordedProductFile(path, folder))
            RemoveRecordedFile(path);
        else
            m_refused.push_back(path);
    }
    // A drive root ("C:") or a share's root ("\\server\share") is never touched.
    if (folder.size() > 3 && !IsRootFolder(folder)) {
        if (IsRemovableFolder(folder, m_windowsFolder, m_systemFolder))
            ::RemoveDirectoryA(folder.c_str());   // only an empty folder goes; a failure is of no interest
        else
            m_refused.push_back(folder);
    }
    // Closed before the registry entries are removed, since the record's own key may be among
    // them.
    record.Close();

    RemoveKeyEntries(recordKey, keys);
    if (!makerKey.empty()) {
        if (IsMakerKey(makerKey))
            RemoveMakerKey(makerKey);
        else
            m_refused.push_back("HKEY_LOCAL_MACHINE\\" + makerKey);
    }
    // The running program cannot delete its own file, so this waits for the next start. The false
    // keeps it from asking for a restart on its own account.
    if (m_removeSelf) ScheduleDelete(OwnProgramPath(), false);
    TellRefused();
    FinalMessage();
}

void CUninstaller::RemoveKeyEntries(const std::string& recordKey, unsigned long keys) {
    // The record is opened again for each entry and let go before anything is deleted. An entry
    // that cannot be read because the record can no longer be opened is skipped.
    for (unsigned long i = 0; i < keys; ++i) {
        std::string n = std::to_string(i), rootName, key, value;
        {
            CRegistryKey record;
            if (!record.Open(HKEY_LOCAL_MACHINE, recordKey, false)) continue;
            record.ReadString("hkey" + n, rootName, "");
            record.ReadString("key" + n, key, "");
            record.ReadString("valid" + n, value, "");
        }
        RegistryRoot root = RootFromName(rootName);
        // Shortened before the check, so the key that is judged is the same one that is deleted.
        if (key.size() > kKeyPathLimit) key.resize(kKeyPathLimit);
        // The rules alone cannot tell whose entry in the installed programs' list this is, so such
        // an entry must also start the uninstaller on this record. Its command is read here,
        // before the key is deleted.
        if (!IsProductKeyEntry(root, key, value, recordKey) ||
            (IsInstalledProgramsEntry(root, key, value) && !EntryRunsRecord(key, recordKey))) {
            // A missing root name is shown as the local machine, which is how RootFromName takes
            // it.
            std::string shown = (rootName.empty() ? std::string("HKEY_LOCAL_MACHINE") : rootName) + "\\" + key;
            m_refused.push_back(value.empty() ? shown : shown + " (" + value + ")");
            continue;
        }
        // An empty value name stands for the whole key with what lies below it; otherwise just the
        // named value goes and the key stays.
        if (value.empty()) {
            CRegistryKey::DeleteKeyTree(RootKey(root), key);
        } else {
            CRegistryKey entry;
            if (entry.Open(RootKey(root), key, false)) entry.DeleteValue(value);
        }
    }
}

// Has to run after RemoveKeyEntries: the product's own subkeys must be gone for the maker's key to
// count as empty. The test for subkeys matters because DeleteKeyTree would take other products'
// keys along. The user's key is cleaned in passing; the machine's key alone decides about
// m_removeSelf.
void CUninstaller::RemoveMakerKey(const std::string& makerKey) {
    {
        CRegistryKey user;
        if (user.Open(HKEY_CURRENT_USER, makerKey, false) && user.HasNoSubkeys()) {
            user.Close();
            CRegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, makerKey);
        }
    }
    CRegistryKey machine;
    if (!machine.Open(HKEY_LOCAL_MACHINE, makerKey, false)) {
        // Without the maker's key no other product is registered, so the uninstaller can go too.
        m_removeSelf = true;
    } else if (machine.HasNoSubkeys()) {
        machine.Close();
        CRegistryKey::DeleteKeyTree(HKEY_LOCAL_MACHINE, makerKey);
        m_removeSelf = true;
    } else {
        m_removeSelf = false;   // another product of the maker still uses the uninstaller
    }
}

void CUninstaller::RemoveRecordedFile(const std::string& path) {
    if (path.empty() || !FileExists(path)) return;
    // A file that cannot be deleted now, for example because it is in use, is left for the next
    // start, and the true asks for a restart. One that is already gone counts as done.
    if (!::DeleteFileA(path.c_str())) ScheduleDelete(path, true);
}

void CUninstaller::ScheduleDelete(const std::string& path, bool setsRestart) {
    if (!ScheduleDeleteAtRestart(path, m_isNt, m_windowsFolder)) m_errors = true;
    // Once set, the flag stays: a later call with false, as for the uninstaller itself, does not
    // clear it.
    if (!m_restartNeeded) m_restartNeeded = setsRestart;
}

void CUninstaller::TellRefused() {
    if (m_refused.empty()) return;
    std::string text =
        "The uninstall information names files or registry entries\nthat were not installed with this "
        "product.\nThey were left alone:\n";
    // With 12 refused items all are listed; with 15 the first 12 and then "...".
    for (size_t i = 0; i < m_refused.size() && i < kRefusedShown; ++i) text += "\n" + m_refused[i];
    if (m_refused.size() > kRefusedShown) text += "\n...";
    Ask(text.c_str(), MB_OK | MB_ICONWARNING);
}

void CUninstaller::FinalMessage() {
    if (m_restartNeeded) {
        if (Ask("You will have to restart Windows to complete\nuninstall. Do you want to restart Windows\nnow?",
                MB_YESNO | MB_ICONQUESTION) == IDYES)
            RestartWindows();
        else
            Ask("Uninstall is complete after\nyou restart Windows.", MB_OK | MB_ICONINFORMATION);
    } else if (m_errors) {
        Ask("Errors have occurred during\nuninstall. Please try again.", MB_OK | MB_ICONSTOP);
    } else {
        std::string text = "Uninstall is complete.";
        // m_removeSelf is true here only if the maker's key was absent or had no subkeys left, so
        // this sentence is left out while another product still needs the uninstaller.
        if (m_removeSelf) text += " The uninstall program will\nbe removed the next time you restart Windows.";
        Ask(text.c_str(), MB_OK | MB_ICONINFORMATION);
    }
}
