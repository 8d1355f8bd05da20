// The four procedures on the clipboard text: encrypt, encrypt and sign, decrypt, and clear-sign
// or check. Each writes the text to m.tmp, runs PGP once and puts PGP's output on the clipboard.
#include <windows.h>

#include <new>

#include "app/win32/main_dialog.h"
#include "pgp/error_codes.h"
#include "pgp/win32/text_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/clipboard_done_text.h"
#include "procedures/procedure_code.h"
#include "procedures/report_cleanup.h"
#include "procedures/win32/procedure_run.h"
#include "text/armor_recognition.h"
#include "text/clipboard_kind.h"
#include "text/quote_text.h"
#include "text/signature_cleanup.h"

namespace procedures {

namespace {

constexpr int kEncryptedColumn = 75;

// The start all four share. false: stop (with the result in ended).
bool CommonStart(CMainDialog& d, ProcedureRun& run, bool& ended) {
    if (!KeysQuestionLetsGoOn(d)) {
        ended = false;
        return false;
    }
    if (run.kind == ClipNoText) {
        d.ReportError(ERR_NO_CLIPBOARD_TEXT);
        ended = true;
        return false;
    }
    return true;
}

// The result goes to the clipboard; a clipboard that refuses it fails the procedure, and then
// nothing of the run is kept.
bool PutResult(CMainDialog& d, ProcedureRun& run, const std::string& text, bool plainText = false) {
    if (d.PutClipboardText(text, plainText)) return true;
    return FailAfterInput(d, run);
}

int Column(uint32_t setting) { return setting > 0x7FFFFFFF ? 0 : static_cast<int>(setting); }

}  // namespace

bool EncryptClipboard(CMainDialog& d, ProcedureRun& run, bool sign) {
    bool ended = false;
    if (!CommonStart(d, run, ended)) return ended;

    int& conventional = *run.conventional;
    if (d.Recipients.empty()) {
        conventional = 1;  // offer the check box
        if (!d.AskUserIds(d.Recipients, true, true, "Recipient", &conventional, true)) return false;
    }
    if (sign && !d.DefaultUserAvailable) {
        if (!d.AskUserIds(run.signer, false, false, "Sender", nullptr, false)) return false;
    }

    std::string text = run.text;
    if (sign) {
        if (d.WrapSigned) WrapForPgp(d, text, Column(d.WrapChars));
    } else if (d.WrapEncrypted) {
        WrapForPgp(d, text, kEncryptedColumn);
    }

    std::string recipients, signer;
    if (!conventional && !UserIdsPiece(d, d.Recipients + d.DefaultUserSuffix(d.Recipients), recipients))
        return false;
    if (sign && !UserIdsPiece(d, run.signer, signer)) return false;
    const int kind = sign ? PROC_ENCRYPT_SIGN : PROC_ENCRYPT;
    std::string line = EncryptCommandLine(sign, conventional != 0, recipients, signer);
    if (!LineFits(d, kind, line)) return false;

    if (!WriteInputFile(d, run, text, "E1")) return false;
    d.CommandLine = line;
    if (sign) d.NameSigningKey(signer);
    // Conventional encryption: PGP asks for the pass phrase in its console.
    // Captured (when hidden) so that a failure can say what PGP said.
    if (!RunPgpOnInput(d, run, kind, d.PauseAfterEncrypt != 0, true,
                       conventional != 0))
        return false;

    std::string armored;
    if (!d.ReadResultFile(kArmorFile, AfterRunTag(d, kArmorFile, "E3"), 5, false, armored))
        return FailAfterInput(d, run);
    if (!PutResult(d, run, armored)) return false;
    WipeAtEnd(d, kInputFile, kPlainPasses);
    WipeAtEnd(d, kArmorFile, kArmorPasses);
    WipeCaptureAtEnd(d);
    d.NotifyDone(ClipboardDoneText(kind, conventional ? std::string() : d.KeyNames(d.Recipients, true)));
    return true;
}

bool DecryptClipboard(CMainDialog& d, ProcedureRun& run) {
    bool ended = false;
    if (!CommonStart(d, run, ended)) return ended;
    if (run.kind != ClipEncrypted) {
        d.ReportError(ERR_NO_ENCRYPTED_TEXT);
        return false;
    }
    // An indented or quoted armor block gets its marker lines back in the first column.
    std::string text = run.text;
    CleanMarkerLines(text);

    if (!WriteInputFile(d, run, text, "E4")) return false;
    d.CommandLine = DecryptCommandLine();
    d.NameKeyOfMessage(text);
    if (!RunPgpOnInput(d, run, PROC_DECRYPT, d.PauseAfterDecrypt != 0, true, false)) return false;
    HideFile(kDecryptedFile);

    // In a visible console the user has read PGP's messages already.
    if (d.OutputCaptured) {
        std::string output, report;
        if (!ReadCapture(d, "E14", 9, true, output)) return FailAfterInput(d, run);
        if (d.CleanReport(output, ReportDecrypt, report)) d.ShowSignatureReport(report, output);
    }

    std::string plain;
    if (!d.ReadResultFile(kDecryptedFile, AfterRunTag(d, kDecryptedFile, "E5"), 10, true, plain))
        return FailAfterInput(d, run);
    if (d.QuoteDecrypted) {
        try {
            QuoteText(plain, d.QuoteMark);
        } catch (const std::bad_alloc&) {
            d.ReportError(ERR_MEMORY);
            return FailAfterInput(d, run);
        }
    }
    if (!PutResult(d, run, plain, true)) return false;
    d.HoldDecryptedText(plain);
    WipeAtEnd(d, kInputFile, kPlainPasses);
    WipeAtEnd(d, kDecryptedFile, kPlainPasses);
    d.NotifyDone(ClipboardDoneText(PROC_DECRYPT, std::string()));
    return true;
}

namespace {

bool CheckClipboard(CMainDialog& d, ProcedureRun& run) {
    // The signed text goes to PGP exactly as it is: any change would break the signature.
    if (!WriteInputFile(d, run, run.text, "E6")) return false;
    d.CommandLine = CheckCommandLine();
    bool ran = d.ShowDosWindow ? RunPgpOnInput(d, run, RUN_INTERACTIVE, true, false, false)
                               : RunPgpOnInput(d, run, RUN_CAPTURED, false, true, false);
    if (!ran) return false;

    if (d.OutputCaptured) {
        std::string output, report;
        if (!ReadCapture(d, "E11", 6, false, output)) return FailAfterInput(d, run);
        d.CleanReport(output, ReportCheck, report);
        d.ShowSignatureReport(report, output);
    }

    HideFile(kArmorFile);
    if (d.SigAction == 1) {
        std::string message;
        if (!d.ReadResultFile(kArmorFile, AfterRunTag(d, kArmorFile, "E15"), 7, false, message))
            return FailAfterInput(d, run);
        if (!PutResult(d, run, message, true)) return false;
    }
    // m.asc holds the message as plain text here.
    WipeAtEnd(d, kInputFile, kPlainPasses);
    WipeAtEnd(d, kArmorFile, kPlainPasses);
    return true;
}

bool ClearSignClipboard(CMainDialog& d, ProcedureRun& run) {
    std::string text = run.text;
    if (d.WrapSigned) WrapForPgp(d, text, Column(d.WrapChars));

    std::string comment;
    if (d.UseComment && !QuotedValue(d, d.Comment, comment)) return false;
    // The default user comes from the registry: refused, if it must be, before m.tmp is written.
    std::string signerPiece;
    if (d.DefaultUserAvailable && !UserIdsPiece(d, run.signer, signerPiece)) return false;

    if (!WriteInputFile(d, run, text, "E7")) return false;

    if (!d.DefaultUserAvailable) {
        if (!d.AskUserIds(d.Recipients, false, false, "Sender", nullptr, false)) return FailAfterInput(d, run);
        if (!UserIdsPiece(d, d.Recipients, signerPiece)) return FailAfterInput(d, run);
    }

    d.CommandLine = ClearSignCommandLine(comment, signerPiece);
    d.NameSigningKey(signerPiece);
    if (!RunPgpOnInput(d, run, PROC_SIGN_OR_CHECK, false, true, false)) return false;

    std::string signedText;
    if (!d.ReadResultFile(kArmorFile, AfterRunTag(d, kArmorFile, "E8"), 8, false, signedText))
        return FailAfterInput(d, run);
    if (d.RemoveSignatureLines) CleanSignatureHeaders(signedText, d.UseComment != 0);
    if (!PutResult(d, run, signedText)) return false;
    WipeAtEnd(d, kInputFile, kPlainPasses);
    WipeAtEnd(d, kArmorFile, kArmorPasses);
    WipeCaptureAtEnd(d);
    d.NotifyDone(ClipboardDoneText(PROC_SIGN_OR_CHECK, d.KeyNames(signerPiece, false)));
    return true;
}

}  // namespace

bool SignOrCheckClipboard(CMainDialog& d, ProcedureRun& run) {
    bool ended = false;
    if (!CommonStart(d, run, ended)) return ended;
    // Plain text, and also text that holds an encrypted block, is clear-signed.
    if (run.kind == ClipSigned) return CheckClipboard(d, run);
    return ClearSignClipboard(d, run);
}

}  // namespace procedures
