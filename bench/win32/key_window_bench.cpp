// The public key ring window on a synthetic ring of 50,000 keys, under Wine: time from the
// command to the first paint that shows the rows, and the time of a sort by "User ID" (header
// click to repaint). Goals: under 1.5 s to show, under 1 s to sort.
//   key_window_bench [--keys N] [--ring PATH]
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/win32/main_dialog.h"
#include "resource.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

unsigned g_seed = 20261223;
unsigned Random() {
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}

// Old-format packets as PGP 2.6 writes them: key, trust, user ID, user ID trust.
std::string MakeRing(int keys) {
    static const char* first[] = {"Alice", "bob", "Carol", "Dave", "eve", "Frank", "Grace", "Heidi",
                                  "Ivan", "judy", "Mallory", "Oscar", "Peggy", "Trent", "Victor", "Walter"};
    static const char* last[] = {"Admin", "Second", "Always", "Usually", "Unknown", "Revoked", "Large", "Smith",
                                 "Jones", "Miller", "Brown", "Wilson", "Taylor", "Clark", "Lewis", "Young"};
    static const unsigned bitsChoice[] = {512, 768, 1024, 2048};
    static const unsigned char trust[] = {0x87, 0x06, 0x05, 0x01, 0x02, 0x00, 0x20};
    std::string ring;
    ring.reserve(static_cast<size_t>(keys) * 220);
    for (int i = 0; i < keys; ++i) {
        unsigned bits = bitsChoice[Random() % 4];
        size_t n = (bits + 7) / 8;
        std::string body = {3, 0x5A, 0, 0, 1, 0, 0, 1, char(bits >> 8), char(bits & 0xFF)};
        std::string modulus(n, '\0');
        for (char& c : modulus) c = char(Random());
        modulus[0] = char(0xC0 | (Random() & 0x3F));
        body += modulus;
        body += std::string{0, 5, 0x11};
        ring += char(0x99);
        ring += char(body.size() >> 8);
        ring += char(body.size() & 0xFF);
        ring += body;
        ring += std::string{char(0xB0), 1, char(trust[Random() % 7])};
        char uid[128];
        std::snprintf(uid, sizeof uid, "%s %s %u <user%d@example.org>", first[Random() % 16], last[Random() % 16],
                      Random() % 100000, i);
        ring += char(0xB4);
        ring += char(std::strlen(uid));
        ring += uid;
        ring += std::string{char(0xB0), 1, 3};
    }
    return ring;
}

bool WriteRing(const std::string& path, const std::string& bytes) {
    HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    ::CloseHandle(f);
    return ok;
}

bool Painted(HWND window) { return ::IsWindowVisible(window) && !::GetUpdateRect(window, nullptr, FALSE); }

// Waits until the dialog, the list and its header have no part left to paint.
bool WaitPainted(HWND dialog, HWND list) {
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    for (int i = 0; i < 60000; ++i) {
        if (Painted(dialog) && Painted(list) && (!header || Painted(header))) return true;
        ::Sleep(1);
    }
    return false;
}

std::string Cell(HWND list, int row, int column) {
    char buffer[512] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

double ClickHeaderAndWait(HWND dialog, HWND list, int column) {
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT r = {};
    ::SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    double start = Now();
    ::SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(header, WM_LBUTTONUP, 0, at);
    WaitPainted(dialog, list);
    return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    int keys = 50000;
    std::string ring;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--keys") == 0) keys = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--ring") == 0) ring = argv[i + 1];
    }
    if (ring.empty()) {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(sizeof temp, temp);
        ring = std::string(temp) + "corvane_bench_pubring.pgp";
        std::string bytes = MakeRing(keys);
        if (!WriteRing(ring, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", ring.c_str());
            return 1;
        }
        std::printf("ring: %d keys, %zu bytes, %s\n", keys, bytes.size(), ring.c_str());
    }

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    CMainDialog main;  // its settings and operations only; no main window
    main.Pubring = ring;
    main.PrimaryUserIdsOnly = 1;
    main.ReadOnlyNames = 0;

    std::atomic<double> commandAt{0.0};
    int status = 0;
    std::thread driver([&] {
        HWND dialog = nullptr;
        for (int i = 0; i < 60000 && !dialog; ++i) {
            dialog = ::FindWindowA("#32770", "Public key ring");
            if (!dialog || !::IsWindowVisible(dialog)) {
                dialog = nullptr;
                ::Sleep(1);
            }
        }
        if (!dialog) {
            std::fprintf(stderr, "the window did not appear\n");
            status = 1;
            return;
        }
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
        WaitPainted(dialog, list);
        double shown = Now() - commandAt.load();
        int rows = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        std::printf("show:  %.3f s from the command to the first paint, %d rows (goal < 1.5 s)\n", shown, rows);
        if (rows != keys) status = 1;

        double down = ClickHeaderAndWait(dialog, list, 0);
        std::string top = Cell(list, 0, 0), bottom = Cell(list, rows - 1, 0);
        double up = ClickHeaderAndWait(dialog, list, 0);
        std::printf("sort:  %.3f s by \"User ID\" Z to A (\"%s\" ... \"%s\"), %.3f s A to Z (goal < 1 s)\n", down,
                    top.c_str(), bottom.c_str(), up);
        std::printf("       first row now \"%s\"\n", Cell(list, 0, 0).c_str());
        double trust = ClickHeaderAndWait(dialog, list, 2);
        std::string firstTrust = Cell(list, 0, 2);
        double size = ClickHeaderAndWait(dialog, list, 3);
        std::string firstSize = Cell(list, 0, 3);
        std::printf("other: %.3f s by \"Trust\" (first \"%s\"), %.3f s by \"Size\" (first \"%s\")\n", trust,
                    firstTrust.c_str(), size, firstSize.c_str());
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    commandAt = Now();
    main.ShowKeyRingWindow(true);
    driver.join();
    return status;
}
