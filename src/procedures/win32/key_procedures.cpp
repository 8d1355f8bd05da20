// The key ring commands: PGP's key options run in a console where PGP asks its own questions,
// or hidden with the listing or the extracted key read back.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/win32/batch_refusal.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/clipboard_done_text.h"
#include "procedures/key_command_lines.h"
#include "procedures/procedure_code.h"
#include "procedures/win32/procedure_run.h"
#include "text/clipboard_kind.h"

namespace procedures {

namespace {

// The user ID of the command: the one given, else one chosen from the command's ring.
bool KeyUserId(CMainDialog& d, const KeyCommandForm& form, std::string& piece) {
    std::string ids = d.Recipients;
    if (NamesNoKey(ids)) {
        ids.clear();
        if (!d.AskUserIds(ids, form.publicRing, false, "", nullptr, false)) return false;
        if (NamesNoKey(ids)) return false;
        d.Recipients = ids;
    }
    return UserIdsPiece(d, ids, piece);
}

bool ExtractKeyProcedure(CMainDialog& d, ProcedureRun& run, const std::string& userIds) {
    std::string keyText;
    if (d.ExtractKeyText(userIds, keyText)) {
        if (d.PutClipboardText(keyText)) d.NotifyDone(ClipboardDoneText(PROC_KEY_EXTRACT, d.KeyNames(userIds, true)));
        return true;
    }
    // The clipboard gets its text back; a clipboard that held no text is left as it is.
    if (run.kind != ClipNoText) d.PutClipboardText(run.text);
    return false;
}

}  // namespace

bool KeyProcedure(CMainDialog& d, ProcedureRun& run, int code) {
    const KeyCommandForm* form = FindKeyCommand(code);
    if (!form) return false;
    std::string userIds;
    if (!KeyUserId(d, *form, userIds)) return false;
    if (form->mode == KeyRunMode::Extract) return ExtractKeyProcedure(d, run, d.Recipients);

    std::string signer;
    if (code == PROC_KEY_SIGN) {
        const std::string certifier = d.CertifyingKey(userIds);
        if (!certifier.empty() && !UserIdsPiece(d, certifier, signer)) return false;
    }
    std::string line = KeyCommandLine(*form, userIds, signer);
    if (form->mode == KeyRunMode::Report && !d.ShowDosWindow) {
        if (code == PROC_KEY_FINGERPRINT) return d.ShowKeyReport(line, "Key fingerprint", "E12", 11);
        return d.ShowKeyReport(line, "Key signatures", "E13", 12);
    }
    d.CommandLine = line;
    bool ran = d.RunPgp(RUN_INTERACTIVE, form->mode != KeyRunMode::ConsoleNoPause, false, false);
    if (!ran) d.CommandLine.clear();
    // PGP's answer is not judged here: the key windows read the ring again.
    return ran;
}

bool AddKeyProcedure(CMainDialog& d) {
    if (d.KeysOnClipboard) {
        d.AddKeyFromText(d.ClipboardText, false);
        return true;
    }
    ShowStopMessage(d.Handle(), "No keys were found\non clipboard.");
    return true;
}

}  // namespace procedures
