// Identifiers of the key windows (key lists, user ID dialogs, groups).
#pragma once

// Dialogs
#define IDD_USER_ID            212
#define IDD_SIMPLE_USER_ID     229
#define IDD_GROUP              238
// The key ring windows share the user ID dialog's template but have help of their own.
#define IDH_KEY_RING_WINDOW    0x7001

// Key icons, in image list order
#define IDI_KEY_PUBLIC         214
#define IDI_KEY_DISABLED       215
#define IDI_KEY_REVOKED        216
#define IDI_KEY_SECRET         226
#define IDI_KEY_GROUP          239
#define IDI_KEY_MODERN_PUBLIC  243
#define IDI_KEY_MODERN_SECRET  244
#define IDI_KEY_EXPIRED        245

// Context menus of the key lists
#define IDM_KEY_PUBLIC         222
#define IDM_KEY_SECRET         228
#define IDM_KEY_NONE           241
#define IDM_KEY_GROUP          242

// Context menu commands
#define ID_KEY_ENABLE          32820
#define ID_KEY_DISABLE         32821
#define ID_KEY_REMOVE          32822
#define ID_KEY_SIGN            32823
#define ID_KEY_EDIT_TRUST      32824
#define ID_KEY_REVOKE          32826
#define ID_KEY_FINGERPRINT     32827
#define ID_KEY_SIGNATURES      32828
#define ID_GROUP_NEW           32834
#define ID_GROUP_EDIT          32835
#define ID_GROUP_DELETE        32836
#define ID_KEY_EDIT            32837
#define ID_KEY_NEW             32838
#define ID_KEY_EXTRACT         32840

// Controls
#define IDC_CONVENTIONAL       1035
#define IDC_USER_ID_LIST       1090
#define IDC_USER_ID_NO_RING    1123
#define IDC_USER_ID_COMBO      1092
#define IDC_ANOTHER            1093
#define IDC_GROUP_MEMBERS      1132
#define IDC_GROUP_LABEL        1133
#define IDC_GROUP_USER_IDS     1134
