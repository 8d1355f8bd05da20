// The recipients of the "Encrypt..." and "Encrypt and sign..." file commands, asked once for all files.
#include "app/win32/main_dialog.h"

bool CMainDialog::AskFileRecipients(std::string& recipients, int& conventional) {
    conventional = 1;  // offer "Use conventional encryption"; the dialog says whether it was chosen
    return AskUserIds(recipients, true, true, "Recipient", &conventional, true);
}
