// The procedure engine's entry: one request, one procedure.
#include "app/win32/main_dialog.h"
#include "procedures/procedure_code.h"

bool CMainDialog::RunProcedure(int code, const std::string& fileName, const std::string& recipients,
                               int& conventional) {
    (void)fileName;
    (void)recipients;
    (void)conventional;
    switch (code) {
    default:
        // A code no procedure answers to: nothing happens.
        return false;
    }
}
