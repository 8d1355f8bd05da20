// Adding the keys of a text to the key ring: PGP adds them in its console.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/win32/batch_refusal.h"
#include "pgp/win32/text_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/procedure_code.h"
#include "text/armor_recognition.h"
#include "text/key_block_form.h"

namespace {

const char kKeyFoundCaption[] = "PGP key found";

}  // namespace

bool CMainDialog::SecretKeyAddConfirmed(const std::string& where) {
    std::string text = "PGP private key was found " + where +
                       ".\nIt holds a secret key: anyone with a copy of it can read your messages and sign in your "
                       "name.\nKeep it to yourself, and remove the copy once it is added.\n"
                       "Do you want to add it to your key ring?";
    return ::MessageBoxA(m_hWnd, text.c_str(), kKeyFoundCaption, MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND) == IDYES;
}

int CMainDialog::AddKeyFromText(const std::string& text, bool askFirst) {
    bool secret = false;
    std::string block = KeyBlocksToAdd(text, &secret);
    if (secret) {
        // Asked whether or not the command asked for it: a secret key is worth a second thought.
        if (!SecretKeyAddConfirmed("on clipboard")) return askFirst ? 1 : 0;
    } else if (askFirst) {
        int answer = ::MessageBoxA(m_hWnd, "PGP public key was found on clipboard.\nDo you want to add it to your key ring?",
                                   kKeyFoundCaption, MB_YESNOCANCEL | MB_ICONQUESTION | MB_SETFOREGROUND);
        if (answer == IDNO) return 1;
        if (answer != IDYES) return 0;
    }
    CleanMarkerLines(block);
    // Key servers shorten the packet headers; PGP 2.6 finds no key in that form.
    block = KeyBlockInPgp26Form(block);
    if (IsForeignFile(kInputFile)) {
        ShowForeignFileRefusal(m_hWnd, kInputFile);
        return 0;
    }
    if (!WriteTextFile(kInputFile, "E10", block)) {
        if (::GetFileAttributesA(kInputFile) != INVALID_FILE_ATTRIBUTES) WipeFile(kInputFile, 1, true, true);
        return 0;
    }
    HideFile(kInputFile);
    CommandLine = std::string("-ka ") + kInputFile;
    bool ran = RunPgp(RUN_INTERACTIVE, true, false, false);
    if (!ran) CommandLine.clear();
    if (!ran || !LeaveTempFiles) WipeFile(kInputFile, 1, true, true);
    if (ran) ReloadKeyRingWindows();
    return 0;
}
