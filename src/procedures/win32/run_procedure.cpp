// The procedure engine's entry: one request, one procedure.
#include <windows.h>

#include <new>

#include "app/win32/main_dialog.h"
#include "pgp/error_codes.h"
#include "procedures/procedure_code.h"
#include "procedures/win32/procedure_run.h"

namespace {

// Work held during the procedure (a downloaded key, a hot key) is taken up when the outermost
// one ends.
class ProcedureScope {
public:
    explicit ProcedureScope(CMainDialog& d) : m_d(d) { ++m_d.ProcedureDepth; }
    ~ProcedureScope() {
        if (--m_d.ProcedureDepth != 0) return;
        // What the procedure's runs found out ends with it.
        m_d.LastRunCause = RunCause::None;
        m_d.NextRunSubject = PassPhraseSubject();
        m_d.ReleaseLargeClipboardText();
        m_d.TakeUpHeldWork();
    }
    ProcedureScope(const ProcedureScope&) = delete;
    ProcedureScope& operator=(const ProcedureScope&) = delete;

private:
    CMainDialog& m_d;
};

}  // namespace

bool CMainDialog::RunProcedure(int code, const std::string& fileName, const std::string& recipients,
                               int& conventional) {
    // A procedure would write and wipe the files the run in progress works on before its own run.
    if (RunRefused()) return false;
    ProcedureScope scope(*this);
    // Whatever the code, a procedure starts from a valid clipboard cache.
    if (!EnsureClipboardText()) return false;

    procedures::ProcedureRun run;
    bool ended = false;
    try {
        run.text = ClipboardText;
        run.kind = ClipboardClass;
        Recipients = recipients;
        if (DefaultUserAvailable) run.signer = DefaultUserID;
        run.conventional = &conventional;

        switch (code) {
        case PROC_ENCRYPT: ended = procedures::EncryptClipboard(*this, run, false); break;
        case PROC_ENCRYPT_SIGN: ended = procedures::EncryptClipboard(*this, run, true); break;
        case PROC_DECRYPT: ended = procedures::DecryptClipboard(*this, run); break;
        case PROC_SIGN_OR_CHECK: ended = procedures::SignOrCheckClipboard(*this, run); break;
        case PROC_EMPTY_CLIPBOARD: ended = procedures::EmptyClipboardProcedure(*this); break;
        case PROC_VIEW_CLIPBOARD: ended = procedures::ViewClipboardProcedure(*this); break;
        case PROC_KEY_GENERATE: ended = procedures::GenerateKeyProcedure(*this); break;
        case PROC_FILE_ENCRYPT: case PROC_FILE_ENCRYPT_SIGN: case PROC_FILE_SIGN:
            ended = procedures::EncryptOrSignFile(*this, run, code, fileName);
            break;
        case PROC_FILE_DECRYPT: ended = procedures::DecryptFile(*this, fileName); break;
        case PROC_FILE_CHECK: ended = procedures::CheckFile(*this); break;
        case PROC_KEY_ADD: ended = procedures::AddKeyProcedure(*this); break;
        case PROC_KEY_EXTRACT: case PROC_KEY_REMOVE: case PROC_KEY_REVOKE: case PROC_KEY_DISABLE:
        case PROC_KEY_SIGN: case PROC_KEY_EDIT_TRUST: case PROC_KEY_EDIT: case PROC_KEY_FINGERPRINT:
        case PROC_KEY_SIGNATURES:
            ended = procedures::KeyProcedure(*this, run, code);
            break;
        default:
            // A code no procedure answers to: nothing happens, and nothing is claimed.
            return false;
        }
    } catch (const std::bad_alloc&) {
        ReportError(ERR_MEMORY);
        procedures::FailAfterInput(*this, run);
        return false;
    }
    if (!ended) return false;
    Recipients.clear();
    return true;
}
