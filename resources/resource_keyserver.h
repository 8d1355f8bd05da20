// Resource numbers of the key server windows.
#pragma once

#define IDD_PROGRESS          236
#define IDC_PROGRESS_TEXT     1119
#define IDC_PROGRESS_BAR      1120
