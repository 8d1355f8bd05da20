// The uninstall record that tells Brisolt what to remove, and the entry in the system's list of
// installed programs that starts it.
#include <windows.h>

#include "common/uninstall_record.h"
#include "setup/win32/install_dialog.h"

namespace {
const int kRecordPercent = 3;
const int kEntryPercent = 6;
}

void CInstallDialog::WriteUninstallRecord() {
    SetStatus("Setting up registry...");
    Advance(kRecordPercent);
    std::vector<RecordValue> values = UninstallRecordValues(m_destination);
    m_key.Open(HKEY_LOCAL_MACHINE, product::kRecordKey, true);
    for (size_t i = 0; i < values.size(); ++i) {
        // Progress after the carried files and after the help index, as the budget has it.
        if (i == kRecordFileValues || i == kRecordFileValues + 1) Advance(kRecordPercent);
        const RecordValue& v = values[i];
        if (v.isNumber)
            m_key.WriteDword(v.name, v.number);
        else
            m_key.WriteString(v.name, v.text);
    }
    m_key.Close();
    Advance(kRecordPercent);
    SetStatus("");
}

void CInstallDialog::WriteUninstallEntry() {
    SetStatus("Setting up uninstall information...");
    m_key.Open(HKEY_LOCAL_MACHINE, product::kUninstallEntryKey, true);
    m_key.WriteString("DisplayName", product::kDisplayName);
    m_key.WriteString("UninstallString", m_uninstallCommand);
    m_key.Close();
    Advance(kEntryPercent);
    SetStatus("");
}
