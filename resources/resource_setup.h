// Resource and control identifiers of Setup.exe and brisolt.exe.
#pragma once

#define IDD_INSTALL             102
#define IDI_SETUP               128

#define IDC_INSTALL_BROWSE      1002
#define IDC_INSTALL_STATUS      1004
#define IDC_INSTALL_DESTINATION 1005
#define IDC_INSTALL_PROGRESS    1007
#define IDC_INSTALL_NOTICE      1008
#define IDC_INSTALL_PERCENT     1009
