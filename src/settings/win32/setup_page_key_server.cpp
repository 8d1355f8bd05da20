// "Key server": host, port and commands of the HKP key server, or none at all.
#include "settings/win32/setup_sheet.h"

#include "keyserver/key_server_defaults.h"
#include "settings/options_rules.h"
#include "resource.h"

namespace {

// IDC_KS_NONE is left out on purpose: it must stay usable, or key servers could not be switched on
// again.
const int kServerControls[] = {IDC_KS_COMMANDS, IDC_KS_DEFAULTS, IDC_KS_INFO_FIRST, IDC_KS_HOST, IDC_KS_PORT};

void SetDefaults(SettingsRecord& values) {
    values.KeyServer = keyserver_defaults::kHost;
    values.KeyServerPort = keyserver_defaults::kPort;
    values.KeyServerExtract = keyserver_defaults::kExtractPath;
    values.KeyServerAdd = keyserver_defaults::kAddPath;
    values.KeyServerInfo = keyserver_defaults::kInfoPath;
    values.KeyServerAddTextField = keyserver_defaults::kAddTextField;
    // A fresh record has this flag set, so taking the defaults also puts the key server into use.
    values.NoKeyServers = 0;
    values.KeyInfoFirst = 1;
}

}  // namespace

CSetupPage8::CSetupPage8(SettingsRecord& values) : CSetupPage(IDD_OPTIONS_KEY_SERVER, values) {}

void CSetupPage8::DoDataExchange(CDataExchange& dx) {
    // Must come first when saving, since the test further down relies on the flag just read from
    // the box.
    dx.Check(IDC_KS_NONE, values.NoKeyServers);
    dx.Check(IDC_KS_INFO_FIRST, values.KeyInfoFirst);
    if (!dx.save) {
        dx.Text(IDC_KS_HOST, values.KeyServer);
        dx.Number(IDC_KS_PORT, values.KeyServerPort, 1, 65535);
        return;
    }
    // While no key server is used, host and port cannot be edited and are kept as they are.
    if (values.NoKeyServers) return;
    std::string host = GetItemText(IDC_KS_HOST);
    std::string problem = KeyServerFieldProblem(host);
    if (!problem.empty()) {
        // Returning here keeps a refused host out of the settings; the port is not looked at until
        // the host is accepted.
        dx.Fail(IDC_KS_HOST, problem);
        return;
    }
    values.KeyServer = host;
    dx.Number(IDC_KS_PORT, values.KeyServerPort, 1, 65535);
}

BOOL CSetupPage8::OnInitDialog() {
    // The record's own default for KeyServer is empty, so a user who never set a server sees the
    // standard one filled in.
    if (values.KeyServer.empty()) SetDefaults(values);
    CSetupPage::OnInitDialog();
    EnableServerControls();
    return TRUE;
}

void CSetupPage8::ApplyDefaults() {
    // The order matters: the values are set, then shown, and only then does EnableServerControls
    // read the box, which by now is unticked.
    SetDefaults(values);
    UpdateData(false);
    EnableServerControls();
}

void CSetupPage8::EnableServerControls() {
    // Reads the box and not values.NoKeyServers, which still holds the old state right after a
    // click.
    bool used = !IsChecked(IDC_KS_NONE);
    for (int id : kServerControls) EnableItem(id, used);
}

bool CSetupPage8::OnCommand(WORD id, WORD code, HWND control) {
    if (code != BN_CLICKED) return CSetupPage::OnCommand(id, code, control);
    switch (id) {
    case IDC_KS_DEFAULTS:
        ApplyDefaults();
        return true;
    case IDC_KS_NONE:
        EnableServerControls();
        return true;
    case IDC_KS_COMMANDS: {
        // The dialog works on copies of the four texts, so cancelling it changes nothing. After OK
        // they go straight into values, as DoDataExchange does not handle them.
        CKeyServerCommandsDialog commands(SheetWindow());
        commands.extract = values.KeyServerExtract;
        commands.add = values.KeyServerAdd;
        commands.field = values.KeyServerAddTextField;
        commands.info = values.KeyServerInfo;
        if (commands.DoModal() == IDOK) {
            values.KeyServerExtract = commands.extract;
            values.KeyServerAdd = commands.add;
            values.KeyServerAddTextField = commands.field;
            values.KeyServerInfo = commands.info;
        }
        return true;
    }
    default:
        return CSetupPage::OnCommand(id, code, control);
    }
}
