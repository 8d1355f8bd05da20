// Adding the public keys of a text to the key ring: PGP adds them in its console.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/win32/batch_refusal.h"
#include "pgp/win32/text_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/procedure_code.h"
#include "text/armor_recognition.h"
#include "text/key_block_form.h"

namespace {

const char kKeyBegin[] = "-----BEGIN PGP PUBLIC KEY BLOCK";
const char kKeyEnd[] = "-----END PGP PUBLIC KEY BLOCK";

// From the first key block's start to its end line and one character more.
std::string KeyBlockOf(const std::string& text) {
    size_t begin = text.find(kKeyBegin);
    std::string block = begin == std::string::npos ? text : text.substr(begin);
    size_t end = block.find(kKeyEnd);
    if (end != std::string::npos && end + 35 < block.size()) block.resize(end + 35);
    return block;
}

}  // namespace

int CMainDialog::AddKeyFromText(const std::string& text, bool askFirst) {
    if (askFirst) {
        int answer = ::MessageBoxA(m_hWnd, "PGP public key was found on clipboard.\nDo you want to add it to your key ring?",
                                   "PGP key found", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SETFOREGROUND);
        if (answer == IDNO) return 1;
        if (answer != IDYES) return 0;
    }
    std::string block = KeyBlockOf(text);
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
