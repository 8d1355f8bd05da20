// Every request arrives here as a command id: toolbar, menus, taskbar menu and hot key.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "procedures/procedure_code.h"
#include "resource.h"

namespace {

// Commands that are one call of the procedure engine with no file and no recipients.
struct ProcedureCommand {
    WORD command;
    ProcedureCode code;
};

const ProcedureCommand kProcedureCommands[] = {
    {ID_KEY_GENERATE, PROC_KEY_GENERATE},     {ID_EMPTY_CLIPBOARD, PROC_EMPTY_CLIPBOARD},
    {ID_VIEW_CLIPBOARD, PROC_VIEW_CLIPBOARD}, {ID_ENCRYPT, PROC_ENCRYPT},
    {ID_ENCRYPT_SIGN, PROC_ENCRYPT_SIGN},     {ID_DECRYPT, PROC_DECRYPT},
    {ID_SIGN_OR_CHECK, PROC_SIGN_OR_CHECK},   {ID_KEY_ADD, PROC_KEY_ADD},
    {ID_FILE_CHECK, PROC_FILE_CHECK},
};

}  // namespace

void CMainDialog::DispatchCommand(WORD id) {
    // Menus and keys of other windows reach here too while PGP runs.
    LRESULT ignored = 0;
    if (RefusedDuringRun(WM_COMMAND, id, 0, ignored)) return;
    int wasInCommand = InCommand;
    InCommand = 1;
    bool done = false;
    for (const ProcedureCommand& p : kProcedureCommands) {
        if (p.command == id) {
            int conventional = 0;
            RunProcedure(p.code, std::string(), std::string(), conventional);
            done = true;
            break;
        }
    }
    if (!done) {
        switch (id) {
        case ID_TASKBAR_SHOW: Show(SW_SHOWNORMAL); break;
        case ID_TASKBAR_EXIT: Post(WM_CLOSE); break;
        case ID_OPTIONS: ShowOptions(); break;
        case ID_HELP_INDEX: OpenHelp(); break;
        default: OnOtherCommand(id); break;
        }
    }
    Recipients.clear();
    InCommand = wasInCommand;
    TakeUpHeldWork();
}
