/*
 * Maps a key command's code to its PGP option, the ring to choose from and the way it runs, then
 * builds the command line from that entry. A caller looks up the form first, must handle null, and
 * passes the form on to KeyCommandLine.
 */
#include "procedures/key_command_lines.h"

#include "procedures/clipboard_command_lines.h"
#include "procedures/procedure_code.h"
#include "procedures/report_cleanup.h"

const KeyCommandForm* FindKeyCommand(int code) {
    using M = KeyRunMode;
    // The option alone does not identify a command: "-kd" and "-ke" each appear twice, differing
    // in ring and, for "-kd", in run mode. The table is static, so a returned pointer stays valid.
    static const KeyCommandForm table[] = {
        {PROC_KEY_EXTRACT, "-kxa", true, M::Extract},
        {PROC_KEY_REMOVE, "-kr", true, M::Console},
        {PROC_KEY_REVOKE, "-kd", false, M::Console},
        {PROC_KEY_DISABLE, "-kd", true, M::ConsoleNoPause},
        {PROC_KEY_SIGN, "-ks", true, M::Console},
        {PROC_KEY_EDIT_TRUST, "-ke", true, M::Console},
        {PROC_KEY_EDIT, "-ke", false, M::Console},
        {PROC_KEY_FINGERPRINT, "-kvc", true, M::Report},
        {PROC_KEY_SIGNATURES, "-kc", true, M::Report},
    };
    for (const KeyCommandForm& form : table)
        if (form.code == code) return &form;
    return nullptr;
}

std::string KeyCommandLine(const KeyCommandForm& form, const std::string& userIds, const std::string& signer) {
    std::string line = std::string(form.option) + " " + userIds;
    // A signer given for another command is ignored.
    if (form.code == PROC_KEY_SIGN && !signer.empty()) line += " -u " + signer;
    // The output file must follow the user IDs.
    if (form.mode == KeyRunMode::Extract) line += std::string(" ") + kArmorFile;
    return line;
}

bool NamesNoKey(const std::string& userIds) {
    for (char c : userIds)
        if (c != ' ' && c != '"') return false;
    // An empty text ends up here as well and names no key.
    return true;
}

std::string KeyReportText(const std::string& output) {
    // The detached signature report follows the same rule, and keeps its last line whatever it says.
    return CleanReport(output, ReportDetached, ReportFragments()).value_or(std::string());
}
