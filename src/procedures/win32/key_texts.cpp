// The two key runs whose output Corvane reads back: the extracted key block and the key listing.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/key_command_lines.h"
#include "procedures/procedure_code.h"
#include "procedures/win32/procedure_run.h"

bool CMainDialog::ExtractKeyText(const std::string& userId, std::string& keyText) {
    keyText.clear();
    std::string ids;
    if (NamesNoKey(userId) || !procedures::UserIdsPiece(*this, userId, ids)) return false;
    // A key block left by an earlier run would be taken for this one's.
    if (!procedures::ClearStaleOutputs(*this)) return false;
    CommandLine = KeyCommandLine(*FindKeyCommand(PROC_KEY_EXTRACT), ids, std::string());
    // Captured (when hidden) so that a failure can say what PGP said.
    if (!RunPgp(RUN_KEY_EXTRACT, false, true, false)) {
        CommandLine.clear();
        return false;
    }
    if (!ReadResultFile(kArmorFile, procedures::AfterRunTag(*this, kArmorFile, "E9"), 13, false, keyText)) {
        procedures::WipeNow(*this, kArmorFile, kArmorPasses);
        procedures::WipeCaptureNow(*this);
        return false;
    }
    procedures::WipeAtEnd(*this, kArmorFile, kArmorPasses);
    procedures::WipeCaptureAtEnd(*this);
    return true;
}

bool CMainDialog::ShowKeyReport(const std::string& arguments, const std::string& title, const std::string& openTag,
                                int readTag) {
    if (!procedures::ClearStaleOutputs(*this)) return false;
    CommandLine = arguments;
    if (!RunPgp(RUN_CAPTURED, false, true, false)) {
        CommandLine.clear();
        return false;
    }
    std::string output;
    if (!procedures::ReadCapture(*this, openTag, readTag, false, output)) return false;
    ShowResults(KeyReportText(output), title, true, false);
    return true;
}
