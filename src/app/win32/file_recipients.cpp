// The recipients of the "Encrypt..." and "Encrypt and sign..." file commands, asked once for all files.
#include "app/win32/main_dialog.h"

bool CMainDialog::AskFileRecipients(std::string& recipients, int& conventional) {
    // Public key ring, several user IDs, groups, and the conventional-encryption check box.
    conventional = 1;
    return AskUserIds(recipients, true, true, "Recipient", &conventional, true);
}
