// The sizes of the resizable windows, stored beside the main window's position: the width in the
// low word of a number, the height in the high word (0: the window's own size).
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "common/win32/registry_key.h"

namespace {

struct SizeValue {
    const char* name;
    SIZE CMainDialog::*size;
};

const SizeValue kSizes[] = {
    {"ResultsSize", &CMainDialog::ResultsSize},
    {"KeyRingSize", &CMainDialog::KeyRingSize},
    {"UserIdSize", &CMainDialog::UserIdSize},
};

}  // namespace

void CMainDialog::LoadWindowSizes(CRegistryKey& key) {
    for (const SizeValue& v : kSizes) {
        DWORD packed = 0;
        key.ReadDword(v.name, packed, 0);
        (this->*v.size).cx = LOWORD(packed);
        (this->*v.size).cy = HIWORD(packed);
    }
}

void CMainDialog::SaveWindowSizes(CRegistryKey& key) {
    for (const SizeValue& v : kSizes) {
        const SIZE& s = this->*v.size;
        if (s.cx <= 0 || s.cy <= 0 || s.cx > 0xFFFF || s.cy > 0xFFFF) continue;
        key.WriteDword(v.name, MAKELONG(s.cx, s.cy));
    }
}
