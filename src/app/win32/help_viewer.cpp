// The help file beside Corvane.exe, opened by the viewer the shell has for it. A page of its
// own is asked for by topic name on the viewer's command line; the viewer is the one the shell
// names for help files, by its full path.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "app/help_topics.h"
#include "app/win32/main_dialog.h"
#include "ui/help_request.h"

namespace {

std::string HelpViewer() {
    char path[MAX_PATH] = {};
    DWORD size = sizeof path;
    if (::AssocQueryStringA(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, ".hlp", "open", path, &size) != S_OK) return "";
    std::string viewer(path);
    // Only a program named by its whole path: nothing is looked for in the current folder.
    if (viewer.size() < 3 || viewer[1] != ':' || viewer[2] != '\\') return "";
    if (::GetFileAttributesA(viewer.c_str()) == INVALID_FILE_ATTRIBUTES) return "";
    return viewer;
}

// The main window has no page of its own: its F1 opens the contents through its own key
// handling, which the help request that follows must not repeat.
void OpenDialogHelp(HWND window, UINT helpId) {
    const char* topic = HelpTopicFor(helpId);
    CMainDialog* main = MainDialog();
    if (topic && main) main->OpenHelp(topic, window);
}

}  // namespace

void CMainDialog::OpenHelp(const char* topic, HWND owner) {
    if (!owner) owner = m_hWnd;
    std::string help = ProgramFolder + "\\corvane.hlp";
    std::string viewer = topic ? HelpViewer() : std::string();
    if (viewer.empty()) {
        ::ShellExecuteA(owner, "open", help.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    std::string arguments = std::string("-i ") + topic + " \"" + help + "\"";
    ::ShellExecuteA(owner, "open", viewer.c_str(), arguments.c_str(), ProgramFolder.c_str(), SW_SHOWNORMAL);
}

void CMainDialog::InstallDialogHelp() { SetHelpRequestHandler(&OpenDialogHelp); }
