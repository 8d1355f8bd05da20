// Sending one of the user's public keys to the key server: PGP extracts it, the worker posts it.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "keyserver/key_block_text.h"

void CMainDialog::SendKey() {
    if (KeyServerBusy()) return;
    if (!AskUserIds(Recipients, true, false, "Send key to server", nullptr, false)) return;
    std::string keyText;
    if (!ExtractKeyText(Recipients, keyText)) return;
    KeyServerJob& job = keyServerJob;
    job.pathTemplate = KeyServerAdd;
    job.listingTemplate.clear();
    job.formField = KeyServerAddTextField;
    job.listingFirst = false;
    job.sending = true;
    job.port = static_cast<int>(KeyServerPort);
    job.host = KeyServer;
    job.search.clear();
    job.text = keyserver::CutToKeyBlock(keyText);
    job.mainWindow = m_hWnd;
    lstrcpynA(job.title, "Sending key...", sizeof job.title);
    job.detail[0] = 0;
    StartKeyServerWorker();
}
