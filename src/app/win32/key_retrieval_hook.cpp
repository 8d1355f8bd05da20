// Where "Retrieve key from server..." hands over the typed search text.
#include "app/win32/main_dialog.h"

void CMainDialog::StartKeyRetrieval(const std::string& search) { RetrieveKey(search); }
