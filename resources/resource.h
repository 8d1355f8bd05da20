// Resource and command identifiers of Corvane. Subsystems with many identifiers of their own keep
// them in resource_<subsystem>.h, included at the end.
#pragma once

// Dialogs
#define IDD_MAIN              102
#define IDD_PASSPHRASE        147
#define IDD_RESULTS           186
#define IDD_ABOUT             187
#define IDD_CLIPBOARD_EDITOR  231
#define IDD_TEXT_INPUT        235
#define IDD_OUTPUT_EXISTS     250

// Menus
#define IDM_POPUP             103
#define IDM_TASKBAR           185

// Strings
#define IDS_OPTIONS_CAPTION   112

// Icons and bitmaps
#define IDI_MAIN              128
#define IDI_TASKBAR_BUSY      181
#define IDI_TASKBAR_IDLE      182
#define IDB_TOOLBAR           151
// Windows looks up a resource by type as well as number, so this bitmap can share 189 with the
// dialog IDD_OPTIONS_PGP. Two bitmaps or two dialogs cannot share one.
#define IDB_ABOUT             189

// System menu and taskbar commands
#define ID_TASKBAR_SHOW       117
// Windows uses the low four bits of a WM_SYSCOMMAND code itself. Masked with 0xFFF0, the numbers
// 117, 118, 120 and 121 of this group all become 112, so a handler has to compare them unmasked.
#define ID_TASKBAR_EXIT       118
#define IDM_RESET_PASSPHRASE  120
#define IDM_HELP              121

// Commands
#define ID_KEY_GENERATE       32778
#define ID_EMPTY_CLIPBOARD    32780
#define ID_VIEW_CLIPBOARD     32784
#define ID_ENCRYPT            32785
#define ID_ENCRYPT_SIGN       32786
#define ID_DECRYPT            32787
#define ID_SIGN_OR_CHECK      32788
#define ID_OPTIONS            32791
#define ID_FILE_ENCRYPT       32794
#define ID_FILE_DECRYPT       32795
#define ID_ABOUT              32796
#define ID_FILE_WIPE          32803
#define ID_KEY_ADD            32804
// The gaps around this block are used by resource_keys.h, whose context menu commands lie within
// 32820 to 32828 and 32834 to 32840. Compare both headers before giving out a new number.
#define ID_FILE_ENCRYPT_SIGN  32829
#define ID_FILE_SIGN          32830
#define ID_FILE_CHECK         32831
#define ID_KEY_RETRIEVE       32832
#define ID_KEY_SEND           32833
#define ID_PUBLIC_KEY_RING    32841
#define ID_PRIVATE_KEY_RING   32842
#define ID_HELP_INDEX         57670

// Controls
#define IDC_TOOLBAR           1
#define IDC_PASSPHRASE_EDIT   1044
#define IDC_PASSPHRASE_NOSAVE 1067
#define IDC_PASSPHRASE_PROMPT 1150
#define IDC_EXISTS_TEXT       1151
#define IDC_EXISTS_REPLACE    1152
#define IDC_EXISTS_KEEP_BOTH  1153
#define IDC_EXISTS_ICON       1154
#define IDC_RESULTS_EDIT      1064
#define IDC_RESULTS_COPY      1065
#define IDC_RESULTS_ICON      1121
#define IDC_RESULTS_VERDICT   1122
#define IDC_EDITOR_EDIT       1097
// Equal to the standard button number IDABORT, so the two cannot be told apart within one dialog.
#define IDC_EDITOR_REFRESH    3
#define IDC_TEXT_INPUT_EDIT   1118
#define IDC_TEXT_INPUT_LABEL  1119
#define IDC_ABOUT_PICTURE     1120

#include "resource_keys.h"
#include "resource_options.h"
