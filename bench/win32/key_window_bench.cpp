// Every window that lists keys, under Wine, on synthetic public rings of 50,000, 200,000 and
// 1,000,000 keys: the public key ring window (command to first paint, memory a row, each column's
// sort in both directions, the pop-up with a row's full text), the recipient dialog (open, a
// typed character), the group editor with 30 members (open) and the simple user ID dialog (open,
// a typed character). Goals: window shown under 1 s, each sort under 0.5 s, under 170 bytes a
// row, the dialogs open under 1.5 s, the pop-up and typing at once; growth from the smallest to
// the largest ring no faster than n log n.
//   key_window_bench [--sizes 50000,200000,1000000]
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/win32/main_dialog.h"
#include "common/win32/registry_key.h"
#include "keys/group_record.h"
#include "keys/win32/group_dialog.h"
#include "resource.h"
#include "settings/settings_paths.h"

namespace {

// Measures the program's own key dialogs on generated rings and prints the figures beside their
// goals. For each size main writes a ring and a group of its key IDs, then opens the dialogs one
// after another. RunModal keeps the modal dialog on the main thread while a second thread finds it
// by title, waits until it is painted, works it with window messages and posts the cancel that
// ends it. The times go by name into a Figures object, and main looks them up by the names in
// kGoals for the closing table.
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

// The seed is set once and runs on from ring to ring, so a ring's content depends on the sizes
// written before it as well as on its own.
unsigned g_seed = 20261223;
unsigned Random() {
    // Unsigned overflow wraps, which this generator needs. The low bits of such a generator repeat
    // after short periods (the lowest just alternates), so the lowest eight are dropped before
    // callers take a remainder such as % 4.
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}

// Old-format packets as PGP 2.6 writes them: key, trust, user ID, user ID trust. Written in
// pieces, so that a million keys need no memory of their size. memberKeyIds gets the key IDs of
// 30 keys spread over the ring.
bool WriteRing(const std::string& path, int keys, std::vector<std::string>& memberKeyIds, size_t& bytes) {
    static const char* first[] = {"Alice", "bob", "Carol", "Dave", "eve", "Frank", "Grace", "Heidi",
                                  "Ivan", "judy", "Mallory", "Oscar", "Peggy", "Trent", "Victor", "Walter"};
    static const char* last[] = {"Admin", "Second", "Always", "Usually", "Unknown", "Revoked", "Large", "Smith",
                                 "Jones", "Miller", "Brown", "Wilson", "Taylor", "Clark", "Lewis", "Young"};
    static const unsigned bitsChoice[] = {512, 768, 1024, 2048};
    static const unsigned char trust[] = {0x87, 0x06, 0x05, 0x01, 0x02, 0x00, 0x20};
    HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    std::string ring;
    bytes = 0;
    bool ok = true;
    // A failed or short write makes ok false for good, and later calls then skip WriteFile. The
    // buffer is emptied either way, so memory stays bounded.
    auto flush = [&] {
        DWORD written = 0;
        ok = ok && ::WriteFile(f, ring.data(), static_cast<DWORD>(ring.size()), &written, nullptr) &&
             written == ring.size();
        bytes += ring.size();
        ring.clear();
    };
    memberKeyIds.clear();
    // For 50000 keys the step is 1666: members are keys 0, 1666 and so on to 48314. Key 49980
    // would be the 31st, which the size check below keeps out. With fewer than 30 keys the step is
    // 1 and each key becomes a member.
    int step = keys / 30 > 0 ? keys / 30 : 1;
    for (int i = 0; i < keys; ++i) {
        unsigned bits = bitsChoice[Random() % 4];
        size_t n = (bits + 7) / 8;
        // Version 3, four bytes of creation time, two of validity, algorithm 1 for RSA, then the
        // modulus length in bits, high byte first: 1024 becomes 4, 0.
        std::string body = {3, 0x5A, 0, 0, 1, 0, 0, 1, char(bits >> 8), char(bits & 0xFF)};
        std::string modulus(n, '\0');
        for (char& c : modulus) c = char(Random());
        // The bit counts are all multiples of 8, so the top bit of the first byte must be set for
        // the modulus to have its stated length.
        modulus[0] = char(0xC0 | (Random() & 0x3F));
        body += modulus;
        body += std::string{0, 5, 0x11};
        if (i % step == 0 && memberKeyIds.size() < 30) {
            char id[16];
            // The short ID of a version 3 RSA key is the last four bytes of its modulus: 12 34 56
            // 78 gives 0x12345678. It has to come from the bytes just written, or the group's
            // members would match no key in the ring.
            const unsigned char* tail = reinterpret_cast<const unsigned char*>(modulus.data()) + n - 4;
            std::snprintf(id, sizeof id, "0x%08lX",
                          static_cast<unsigned long>(tail[0]) << 24 | tail[1] << 16 | tail[2] << 8 | tail[3]);
            memberKeyIds.push_back(id);
        }
        ring += char(0x99);
        // Two length bytes, high one first, as tag 0x99 asks: a 2048-bit key has a body of 10 +
        // 256 + 3 = 269 bytes, written as 1, 13.
        ring += char(body.size() >> 8);
        ring += char(body.size() & 0xFF);
        ring += body;
        ring += std::string{char(0xB0), 1, char(trust[Random() % 7])};
        char uid[128];
        // Every thousandth user ID is too long for its column, so that its row has a pop-up.
        std::snprintf(uid, sizeof uid, "%s %s %u %s<user%d@example.org>", first[Random() % 16], last[Random() % 16],
                      Random() % 100000, i % 1000 == 0 ? "(signing key of the example department) " : "", i);
        ring += char(0xB4);
        // One byte is enough, since snprintf leaves at most 127 characters in uid.
        ring += char(std::strlen(uid));
        ring += uid;
        ring += std::string{char(0xB0), 1, 3};
        // Written out once the buffer passes 4 MiB; the flush after the loop takes the remainder.
        if (ring.size() > (1u << 22)) flush();
    }
    flush();
    ::CloseHandle(f);
    return ok;
}

// Puts the group where the group editor is to find it, under the current user's settings. The
// encoded data holds this one group alone. MeasureGroupEditor opens it by the same name, so the
// two must agree.
bool StoreGroup(const std::string& name, const std::vector<std::string>& keyIds) {
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true)) return false;
    GroupRecord group(name);
    group.SetMembers(JoinMemberKeyIds(keyIds));
    std::vector<unsigned char> data = EncodeGroups({group});
    return key.WriteBinary("Groups", data.data(), static_cast<DWORD>(data.size()));
}

// Private bytes of this process.
double PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    using Query = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
    // Looked up by name in kernel32 on the first call and kept. If the function is absent
    // PrivateBytes returns 0, which makes the memory figure 0 as well.
    static Query query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
    if (!query || !query(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.PagefileUsage);
}

// GetUpdateRect returns zero when no part of the window is waiting to be painted. A hidden window
// never counts as painted.
bool Painted(HWND window) { return ::IsWindowVisible(window) && !::GetUpdateRect(window, nullptr, FALSE); }

// Waits until the windows have no part left to paint.
bool WaitPainted(std::initializer_list<HWND> windows) {
    // Each round sleeps at least 1 ms, so giving up takes two minutes or more. Callers ignore the
    // false result, but the time they record is then far beyond its goal.
    for (int i = 0; i < 120000; ++i) {
        bool all = true;
        // A null handle counts as painted, so a control that was not found does not hold up the
        // wait.
        for (HWND w : windows) all = all && (!w || Painted(w));
        if (all) return true;
        ::Sleep(1);
    }
    return false;
}

HWND HeaderOf(HWND list) { return reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0)); }

bool WaitListPainted(HWND dialog, HWND list) { return WaitPainted({dialog, list, HeaderOf(list)}); }

// #32770 is the window class of standard dialogs. The search goes by title among top-level
// windows, and both user ID dialogs are called "Recipient", so one must be gone before the next is
// opened.
HWND WaitForDialog(const char* title) {
    for (int i = 0; i < 120000; ++i) {
        HWND dialog = ::FindWindowA("#32770", title);
        if (dialog && ::IsWindowVisible(dialog)) return dialog;
        ::Sleep(1);
    }
    return nullptr;
}

// The buffer's address can go into the message because the list belongs to this same process. It
// starts zeroed, so a row without text gives an empty string, and longer texts are cut at 511
// characters.
std::string Cell(HWND list, int row, int column) {
    char buffer[512] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

int Rows(HWND list) { return static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

double ClickHeaderAndWait(HWND dialog, HWND list, int column) {
    HWND header = HeaderOf(list);
    RECT r = {};
    ::SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    // The middle of the header item keeps clear of the dividers at its edges, where a press would
    // start resizing the column instead of sorting.
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    double start = Now();
    ::SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(header, WM_LBUTTONUP, 0, at);
    WaitListPainted(dialog, list);
    return Now() - start;
}

// The pointer comes to rest on the first visible row whose text the column cuts: time until
// the pop-up with its full text is shown.
double TipTime(HWND list) {
    int width = static_cast<int>(::SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0));
    int row = 0;
    // Looks through the first 40 rows for a text more than 8 pixels wider than the column.
    for (; row < 40; ++row) {
        std::string text = Cell(list, row, 0);
        if (::SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())) > width + 8) break;
    }
    ::SetForegroundWindow(::GetAncestor(list, GA_ROOT));
    RECT r = {};
    // LVM_GETITEMRECT reads from the left field which part of the row is wanted, then overwrites
    // the structure with that rectangle.
    r.left = LVIR_LABEL;
    ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    // A pointer that moved is needed; a few tries, in case the window was not yet active.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The clock starts anew with each attempt, so the second or so spent on a failed one is
        // not in the result.
        double start = Now();
        ::SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5 + attempt, (r.top + r.bottom) / 2));
        for (int i = 0; i < 1000; ++i) {
            HWND tip = ::FindWindowA("CorvaneKeyTip", nullptr);
            if (tip && Painted(tip)) return Now() - start;
            ::Sleep(1);
        }
        ::SetForegroundWindow(::GetAncestor(list, GA_ROOT));
    }
    // A negative value says that no pop-up came; the table in main counts it as a missed goal.
    return -1;
}

// One typed character, the call returning once the window has handled it; the slowest of the
// characters of text.
double TypeTime(HWND target, const char* text) {
    double slowest = 0;
    for (const char* c = text; *c; ++c) {
        double start = Now();
        ::SendMessageA(target, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*c)), 1);
        double spent = Now() - start;
        if (spent > slowest) slowest = spent;
    }
    return slowest;
}

// Runs a modal window on this thread while drive works it from another; the time from just
// before opening is passed to drive.
void RunModal(const std::function<void()>& open, const std::function<void(double)>& drive) {
    double openedAt = Now();
    std::thread driver([&] { drive(openedAt); });
    open();
    driver.join();
}

// Setting a name again replaces its value. A figure never set is simply absent, which main reports
// as -1 and as a missed goal.
struct Figures {
    std::map<std::string, double> values;
    std::vector<std::string> order;
    void Set(const std::string& name, double value) {
        if (!values.count(name)) order.push_back(name);
        values[name] = value;
    }
};

struct Goal {
    const char* figure;
    double limit;  // seconds, or bytes for the memory figure
};

// The figure texts are the lookup keys, so they must equal the names given to Set letter for
// letter. main takes a limit above 1.5 for the memory figure and formats and judges it that way,
// so a time goal above 1.5 s would be treated as bytes.
const Goal kGoals[] = {
    {"key window shown (s)", 1.0},          {"bytes a row (largest ring)", 170},
    {"sort User ID Z-A (s)", 0.5},          {"sort User ID A-Z (s)", 0.5},
    {"sort Key ID A-Z (s)", 0.5},           {"sort Key ID Z-A (s)", 0.5},
    {"sort Trust high first (s)", 0.5},     {"sort Trust low first (s)", 0.5},
    {"sort Size large first (s)", 0.5},     {"sort Size small first (s)", 0.5},
    {"row pop-up (s)", 0.1},                {"recipient dialog shown (s)", 1.5},
    {"recipient list, a typed key (s)", 0.1}, {"group editor shown, 30 members (s)", 1.5},
    {"simple dialog shown (s)", 1.5},       {"simple dialog, a typed key (s)", 0.1},
};

// Waits for the user ID dialog of that title to be painted with its list and sets the figure
// to the time since openedAt.
HWND WaitShown(const char* title, double openedAt, Figures& out, const char* figure, HWND& list) {
    HWND dialog = WaitForDialog(title);
    if (!dialog) return nullptr;
    // The caller's list handle is set here, so it is meaningful only when the function returns a
    // dialog.
    list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
    WaitListPainted(dialog, list);
    out.Set(figure, Now() - openedAt);
    return dialog;
}

void MeasureKeyWindow(CMainDialog& main, int keys, Figures& out) {
    // Read before the window opens, so that the difference is what the open window and its rows
    // added. It is divided by the rows before the pop-up and the sorts run, which keeps their
    // memory out: 150,000,000 bytes over 1,000,000 rows are 150 a row.
    double before = PrivateBytes();
    RunModal([&] { main.ShowKeyRingWindow(true); },
             [&](double openedAt) {
                 HWND list = nullptr;
                 HWND dialog = WaitShown("Public key ring", openedAt, out, "key window shown (s)", list);
                 if (!dialog) return;
                 int rows = Rows(list);
                 out.Set("bytes a row (largest ring)", (PrivateBytes() - before) / (rows > 0 ? rows : 1));
                 if (rows < keys) std::printf("  only %d rows of %d\n", rows, keys);
                 out.Set("row pop-up (s)", TipTime(list));
                 // A new column starts ascending; the list starts on column 0 ascending.
                 const char* names[] = {"User ID Z-A", "User ID A-Z", "Key ID A-Z",       "Key ID Z-A",
                                        "Trust high first", "Trust low first", "Size large first", "Size small first"};
                 for (int column = 0; column < 4; ++column) {
                     for (int click = 0; click < 2; ++click) {
                         double t = ClickHeaderAndWait(dialog, list, column);
                         // Two names for each column, in click order: column 2, first click, is
                         // index 4, "Trust high first". Changing the list's first sort direction
                         // would put times under the wrong names.
                         std::string name = names[column * 2 + click];
                         out.Set("sort " + name + " (s)", t);
                         // The end rows are printed, after the time is taken, to let a reader see
                         // that the order really changed.
                         std::printf("  %-18s first \"%s\", last \"%s\"\n", name.c_str(), Cell(list, 0, column).c_str(),
                                     Cell(list, rows - 1, column).c_str());
                     }
                 }
                 ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
             });
}

void MeasureRecipientDialog(CMainDialog& main, Figures& out) {
    // Chooses the dialog with the list; MeasureSimpleDialog sets 1 for the one with the combo box.
    // It must be set before AskUserIds opens anything.
    main.SimpleUserIdDialog = 0;
    std::string result;
    int conventional = 0;
    RunModal([&] { main.AskUserIds(result, true, true, "Recipient", &conventional, true); },
             [&](double openedAt) {
                 HWND list = nullptr;
                 HWND dialog = WaitShown("Recipient", openedAt, out, "recipient dialog shown (s)", list);
                 if (!dialog) return;
                 out.Set("recipient list, a typed key (s)", TypeTime(list, "walter"));
                 // Starting from -1 searches the whole list for the focused row, which shows where
                 // the typed characters led.
                 int focused = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
                 std::printf("  recipient list: \"walter\" typed, at \"%s\"\n", Cell(list, focused, 0).c_str());
                 ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
             });
}

void MeasureGroupEditor(CMainDialog& main, Figures& out) {
    CGroupDialog editor;
    editor.name = "Bench group";
    editor.keyRingPath = main.Pubring;
    RunModal([&] { editor.DoModal(); },
             [&](double openedAt) {
                 HWND dialog = WaitForDialog("Edit group");
                 if (!dialog) return;
                 HWND members = ::GetDlgItem(dialog, IDC_GROUP_MEMBERS);
                 HWND ids = ::GetDlgItem(dialog, IDC_GROUP_USER_IDS);
                 // Both lists and their headers must be painted before the time is taken, since
                 // the editor shows the members beside the ring's user IDs.
                 WaitPainted({dialog, members, ids, HeaderOf(members), HeaderOf(ids)});
                 out.Set("group editor shown, 30 members (s)", Now() - openedAt);
                 if (Rows(members) != 30) std::printf("  the group editor shows %d members\n", Rows(members));
                 ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
             });
}

void MeasureSimpleDialog(CMainDialog& main, Figures& out) {
    main.SimpleUserIdDialog = 1;
    std::string result;
    RunModal([&] { main.AskUserIds(result, true, true, "Recipient", nullptr, true); },
             [&](double openedAt) {
                 HWND dialog = WaitForDialog("Recipient");
                 if (!dialog) return;
                 HWND combo = ::GetDlgItem(dialog, IDC_USER_ID_COMBO);
                 WaitPainted({dialog, combo});
                 out.Set("simple dialog shown (s)", Now() - openedAt);
                 // The characters go to the edit field inside the combo box, the window that would
                 // receive them from a real keyboard.
                 HWND edit = ::FindWindowExA(combo, nullptr, "Edit", nullptr);
                 out.Set("simple dialog, a typed key (s)", TypeTime(edit, "walter l"));
                 char typed[64] = {};
                 ::GetWindowTextA(edit, typed, sizeof typed);
                 std::printf("  simple dialog: %d entries listed for \"%s\"\n",
                             static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0)), typed);
                 ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
             });
    main.SimpleUserIdDialog = 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {50000, 200000, 1000000};
    // Arguments are read in pairs of option and value. An unknown option is skipped with its
    // value, and a single argument left at the end is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes") == 0 || std::strcmp(argv[i], "--keys") == 0) {
            sizes.clear();
            // atoi stops at the comma and the pointer then moves past it, so "50000,200000" gives
            // two sizes.
            for (const char* p = argv[i + 1]; *p;) {
                sizes.push_back(std::atoi(p));
                while (*p && *p != ',') ++p;
                if (*p == ',') ++p;
            }
        }
    }
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    char temp[MAX_PATH] = {};
    ::GetTempPathA(sizeof temp, temp);
    std::string ring = std::string(temp) + "corvane_bench_pubring.pgp";

    std::vector<Figures> all;
    for (int keys : sizes) {
        std::vector<std::string> members;
        size_t bytes = 0;
        // The order matters: WriteRing fills members with the key IDs that StoreGroup saves.
        if (!WriteRing(ring, keys, members, bytes) || !StoreGroup("Bench group", members)) {
            std::fprintf(stderr, "cannot write the ring or the group\n");
            return 1;
        }
        std::printf("ring: %d keys, %zu bytes\n", keys, bytes);
        std::fflush(stdout);
        CMainDialog main;  // its settings and operations only; no main window
        main.Pubring = ring;
        main.PrimaryUserIdsOnly = 1;
        main.ReadOnlyNames = 0;
        main.UseKeyIds = 1;
        Figures figures;
        MeasureKeyWindow(main, keys, figures);
        MeasureRecipientDialog(main, figures);
        MeasureGroupEditor(main, figures);
        MeasureSimpleDialog(main, figures);
        all.push_back(figures);
    }
    ::DeleteFileA(ring.c_str());

    std::printf("\n%-36s", "figure");
    for (int keys : sizes) std::printf(" %10d", keys);
    std::printf("   goal    growth (n log n)\n");
    bool allMet = true;
    for (const Goal& goal : kGoals) {
        std::printf("%-36s", goal.figure);
        bool met = true;
        for (size_t k = 0; k < all.size(); ++k) {
            auto it = all[k].values.find(goal.figure);
            double v = it == all[k].values.end() ? -1 : it->second;
            // Memory a row is a goal of the largest ring: fixed costs weigh on the small ones.
            bool counts = goal.limit <= 1.5 || k + 1 == all.size();
            // A missing or negative value fails for every ring size, even where the limit itself
            // is not applied. For the memory figure the limit applies to the last size alone.
            met = met && v >= 0 && (!counts || v < goal.limit);
            std::printf(goal.limit > 1.5 ? " %10.1f" : " %10.3f", v);
        }
        std::printf("  %5s%s", goal.limit > 1.5 ? std::to_string(int(goal.limit)).c_str() :
                                                  (std::to_string(goal.limit).substr(0, 4)).c_str(),
                    met ? "  " : " !");
        // First and last mean the order given with --sizes, so the sizes should ascend for the
        // growth to run from the smallest ring to the largest.
        if (sizes.size() > 1 && goal.limit <= 1.5) {
            double a = all.front().values[goal.figure], b = all.back().values[goal.figure];
            double n0 = sizes.front(), n1 = sizes.back();
            // From 50,000 to 1,000,000 keys this is 20 times the ratio of the logarithms, 1.277,
            // or about 25.5: a sort of 0.01 s may grow to about 0.255 s. A figure that is zero or
            // missing for the first size prints 0.0 and gets no mark.
            double nlogn = (n1 * std::log(n1)) / (n0 * std::log(n0));
            std::printf("  %6.1f (%.1f)%s", a > 0 ? b / a : 0.0, nlogn, a > 0 && b / a > nlogn ? " !" : "");
        }
        std::printf("\n");
        allMet = allMet && met;
    }
    std::printf("%s\n", allMet ? "every figure at its goal" : "figures marked ! miss their goal");
    // Missed goals show only in the table; the exit code is 0 once all sizes have been measured.
    return 0;
}
