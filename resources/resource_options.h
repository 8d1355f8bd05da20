// Identifiers of the options sheet and its pages. Pages are separate dialogs, so the same
// control number may appear on more than one of them.
#pragma once

// Pages, in tab order, and the key server commands dialog
#define IDD_OPTIONS_ENCRYPTION       150
// The tab order is the order of these lines, not of the numbers, which run 150, 149, 148, 106,
// 189. Sorting the list by number would lose it.
#define IDD_OPTIONS_DECRYPTION       149
#define IDD_OPTIONS_SIGNING          148
#define IDD_OPTIONS_DISPLAY          106
#define IDD_OPTIONS_PGP              189
#define IDD_OPTIONS_KEYS             190
#define IDD_OPTIONS_KEY_SERVER       232
#define IDD_OPTIONS_OTHER            188
#define IDD_KEY_SERVER_COMMANDS      234

// Encryption
#define IDC_ENC_ARMOR_FILES          1034
#define IDC_ENC_CONVENTIONAL         1035
#define IDC_ENC_COPY_ARMORED         1036
#define IDC_ENC_SHORT_NAMES          1038
#define IDC_ENC_WRAP                 1059
#define IDC_ENC_TO_DEFAULT_USER      1037
#define IDC_ENC_PAUSE                1032

// Decryption
#define IDC_DEC_RESTORE_NAME         1048
// 1034 is also IDC_ENC_ARMOR_FILES and IDC_DISP_SHOW_DOS. Look a control up through the window of
// its own page, since the number alone does not tell which option is meant.
#define IDC_DEC_QUOTE                1034
#define IDC_DEC_QUOTE_MARK           1068
#define IDC_DEC_PAUSE                1033
#define IDC_DEC_CLEAR_CLIPBOARD      1141
#define IDC_DEC_CLEAR_SECONDS        1142

// Signing
#define IDC_SIGN_WRAP                1049
#define IDC_SIGN_WRAP_COLUMN         1050
#define IDC_SIGN_ACTION              1071
#define IDC_SIGN_IGNORE              1039
#define IDC_SIGN_USE_COMMENT         1040
#define IDC_SIGN_COMMENT             1060
#define IDC_SIGN_REMOVE_LINES        1041

// Display
#define IDC_DISP_RUN_AT_STARTUP      1037
// Compare numbers before moving a control to another page: this one would meet
// IDC_ENC_CONVENTIONAL, also 1035, on the encryption page.
#define IDC_DISP_HIDE_ON_STARTUP     1035
#define IDC_DISP_SHOW_DOS            1034
#define IDC_DISP_REMEMBER_POSITION   1032
#define IDC_DISP_ON_TOP              1033
#define IDC_DISP_SIMPLE_USER_ID      1044
#define IDC_DISP_CLIPBOARD_VIEWER    1099
#define IDC_DISP_FIXED_FONT          1091

// PGP
#define IDC_PGP_PATH                 1082
#define IDC_PGP_BROWSE               1083
#define IDC_PGP_ZONE_NAME            1087
#define IDC_PGP_ZONE_OFFSET          1088
#define IDC_PGP_ZONE_EDIT            1084
#define IDC_PGP_TIMEOUT              1131

// Keys and key rings
#define IDC_KEYS_PUBRING             1076
#define IDC_KEYS_PUBRING_BROWSE      1078
#define IDC_KEYS_SECRING             1077
#define IDC_KEYS_SECRING_BROWSE      1079
#define IDC_KEYS_NAMES_ONLY          1046
// Shares 1040 with IDC_SIGN_USE_COMMENT on the signing page.
#define IDC_KEYS_IGNORE              1040
#define IDC_KEYS_USE_KEY_IDS         1100
#define IDC_KEYS_PRIMARY_ONLY        1101
#define IDC_KEYS_DEFAULT_USER        1086

// Key server
#define IDC_KS_HOST                  1106
#define IDC_KS_PORT                  1107
#define IDC_KS_COMMANDS              1112
#define IDC_KS_INFO_FIRST            1113
#define IDC_KS_DEFAULTS              1108
// Shares 1116 with IDC_KSC_INFO. The commands dialog is a window of its own, so each is found
// under its own parent.
#define IDC_KS_NONE                  1116

// Key server commands
#define IDC_KSC_EXTRACT              1114
#define IDC_KSC_ADD                  1115
#define IDC_KSC_FIELD                1117
#define IDC_KSC_INFO                 1116

// Other
#define IDC_OTHER_ON_PLAIN           1063
#define IDC_OTHER_HOT_KEY            1073
// Shares 1076 with IDC_KEYS_PUBRING, a different setting on the page for keys.
#define IDC_OTHER_USE_FOLDER         1076
#define IDC_OTHER_FOLDER             1074
#define IDC_OTHER_FOLDER_BROWSE      1075
#define IDC_OTHER_LEAVE_TEMP         1045
#define IDC_OTHER_SAVE_PASSPHRASE    1042
#define IDC_OTHER_SAVE_SETTINGS      1031
// The highest control number in this header. A new control can reuse a lower one only if its own
// page does not have it yet.
#define IDC_OTHER_SHOW_NOTICES       1160
