// "Public key ring..." and "Private key ring..." in the real Corvane.exe on the PGP 2.6.3 rings:
// the rows and their icons, a header click, the context menu of a revoked key, and "Done".
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/gui_driver.h"

namespace {

constexpr WORD kPublicKeyRing = 32841;
constexpr WORD kPrivateKeyRing = 32842;
constexpr int kList = 1090;

using Strings = std::vector<std::string>;

// One text for each row, in row order, so that a whole column can be compared at once. A row with
// too few cells yields "" and is not left out, so index i of the result still belongs to row i.
Strings Column(const std::vector<Strings>& rows, size_t column) {
    Strings texts;
    for (const Strings& row : rows) texts.push_back(row.size() > column ? row[column] : "");
    return texts;
}

// Searches depth first, into submenus as well. A popup entry is no match even if its id fits, but
// its inner items are still looked at. The result points into the given vector and holds only
// while that vector stays unchanged; nullptr means that no command at any depth has the id.
const gui::MenuItem* FindItem(const std::vector<gui::MenuItem>& items, UINT id) {
    for (const gui::MenuItem& item : items) {
        if (item.id == id && !item.popup) return &item;
        if (const gui::MenuItem* inner = FindItem(item.items, id)) return inner;
    }
    return nullptr;
}

// The sort arrow of each column of the list's header (HDF_SORTUP, HDF_SORTDOWN or 0).
std::vector<int> SortArrows(HWND header) {
    std::vector<int> arrows;
    // HDM_GETITEMA takes a pointer, and Windows does not carry the structure behind it into
    // another process. So the HDITEMA is written into memory of the header's own process, filled
    // in there and read back.
    gui::RemoteBuffer remote(gui::PidOf(header), sizeof(HDITEMA));
    int count = static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        HDITEMA item = {};
        item.mask = HDI_FORMAT;
        remote.Write(&item, sizeof item);
        ::SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.Address()));
        remote.Read(&item, sizeof item);
        // The other format bits, such as the alignment, are masked off, so callers can compare
        // with HDF_SORTDOWN or 0 directly.
        arrows.push_back(item.fmt & (HDF_SORTUP | HDF_SORTDOWN));
    }
    return arrows;
}

// A cell of the list in screen coordinates.
bool SubItemRect(HWND list, int row, int column, RECT& screen) {
    gui::RemoteBuffer remote(gui::PidOf(list), sizeof(RECT));
    RECT r = {};
    // LVM_GETSUBITEMRECT takes its input from the same RECT it fills: top carries the column and
    // left the wanted part. For the Key ID cell top is 1.
    r.top = column;
    r.left = LVIR_BOUNDS;
    // Each step needs the one before it, and || stops at the first that fails; the caller's
    // rectangle is then left as it was.
    if (!remote.Write(&r, sizeof r) ||
        !::SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.Address())) ||
        !remote.Read(&r, sizeof r))
        return false;
    ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    // Inside its grid lines and text margins.
    ::InflateRect(&r, -2, -1);
    screen = r;
    return true;
}

// Gives each test a Corvane of its own on freshly made rings. Rings and PGP path must be in place
// before StartReady, since the process finds them through its settings. A failed ASSERT in SetUp
// skips the test body, but TearDown still runs.
class KeyRingWindows : public testing::Test {
protected:
    void SetUp() override {
        std::string rings = corvane::SampleRings();
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        pgp = corvane::PgpFolderWithRings(rings);
        corvane::SeedPgpPath(pgp);
        ASSERT_TRUE(app.StartReady());
    }
    // The process is closed before the wipe, so that nothing it still stores on its way out is
    // left for the next test.
    void TearDown() override {
        app.Close();
        corvane::WipeSettings();
    }
    HWND Open(WORD command, const char* title) {
        gui::PostCommand(app.Main(), command);
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = title;
        query.visibleOnly = true;
        return gui::WaitForWindow(query);
    }

    corvane::App app;
    std::string pgp;
};

TEST_F(KeyRingWindows, PublicRingRowsIconsSortAndTheRevokedKeysMenu) {
    HWND window = Open(kPublicKeyRing, "Public key ring");
    ASSERT_TRUE(window) << "no key ring window";
    HWND list = gui::Child(window, kList);
    // The window can be visible before its list is filled, so the rows are read only once all
    // eight are there.
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) == 8; }));
    std::vector<Strings> rows = gui::ReadListView(list);
    EXPECT_EQ(Column(rows, 1), (Strings{"0x25E49B99", "0xA1960445", "0x341669D1", "0x3F6A9CDD", "0x61538389",
                                        "0xF78CC57D", "0x40B7B329", "0x3C875345"}));
    EXPECT_EQ(rows[4], (Strings{"Dave Usually <dave@example.org>", "0x61538389", "Usually", "1024"}));
    std::vector<int> images;
    for (int i = 0; i < 8; ++i) images.push_back(gui::ListViewImage(list, i));
    EXPECT_EQ(images, (std::vector<int>{0, 2, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(gui::TextOf(gui::Child(window, IDCANCEL)), "Done");
    EXPECT_FALSE(gui::IsShown(gui::Child(window, IDOK)));

    // The first click on "Size" puts the largest key first.
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    // HDM_GETITEMRECT needs remote memory too. It answers in the header's client coordinates,
    // which are also what the mouse messages carry, so the middle of item 3 ("Size") can be used
    // as the click position unchanged.
    gui::RemoteBuffer rect(app.Pid(), sizeof(RECT));
    ::SendMessageA(header, HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(rect.Address()));
    RECT r = {};
    rect.Read(&r, sizeof r);
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(header, WM_LBUTTONUP, 0, at);
    rows = gui::ReadListView(list);
    // The order is by number: sorted downwards as text, "768" would come before "2048".
    EXPECT_EQ(Column(rows, 3), (Strings{"2048", "1024", "1024", "768", "768", "512", "512", "512"}));
    // Its header shows the order with an arrow (down: the largest first), and no other does.
    EXPECT_EQ(SortArrows(header), (std::vector<int>{0, 0, 0, HDF_SORTDOWN}));
    gui::SaveWindowShot(window, "key-ring-sorted-by-size");

    // The selection covers the whole row, not only the user ID.
    ASSERT_TRUE(gui::SelectListViewRow(list, 0));
    RECT keyIdCell = {};
    ASSERT_TRUE(SubItemRect(list, 0, 1, keyIdCell));
    DWORD highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    // GetSysColor gives 0x00BBGGRR while the screen pixels are compared as 0x00RRGGBB, so red and
    // blue change places: 0x00D77800 becomes 0x000078D7.
    DWORD wanted = (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
    EXPECT_TRUE(gui::WaitUntil([&] {
        std::vector<DWORD> pixels = gui::ScreenPixels(keyIdCell);
        // More than half is enough, because the letters of the key ID have another colour: of 1400
        // pixels at least 701 must match. An empty capture gives 0 > 0, which is false, so the
        // wait goes on.
        return std::count(pixels.begin(), pixels.end(), wanted) > static_cast<long>(pixels.size() / 2);
    })) << "the Key ID of the selected row is not highlighted";

    // The revoked key's menu greys the four items that cannot apply.
    int grace = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i][1] == "0xA1960445") grace = static_cast<int>(i);
    ASSERT_GE(grace, 0);
    HWND menu = gui::OpenRowMenu(list, grace);
    ASSERT_TRUE(menu) << "no context menu";
    std::vector<gui::MenuItem> items;
    ASSERT_TRUE(gui::ReadPopupMenu(menu, items));
    struct Expected {
        UINT id;
        const char* text;
        bool grayed;
    };
    const Expected expected[] = {{32820, "&Enable", true},     {32821, "&Disable", true},     {32840, "E&xtract", false},
                                 {32822, "&Remove", false},    {32823, "&Sign", true},        {32824, "Edit &trust", true},
                                 {32827, "&Fingerprint", false}, {32828, "S&ignatures", false}, {32838, "&New key...", false},
                                 {32834, "New &group...", false}};
    for (const Expected& e : expected) {
        const gui::MenuItem* item = FindItem(items, e.id);
        ASSERT_TRUE(item) << e.id;
        EXPECT_EQ(item->text, e.text);
        EXPECT_EQ(item->grayed, e.grayed) << e.text;
    }
    EXPECT_TRUE(gui::CloseMenus(app.Pid()));

    ASSERT_TRUE(gui::ClickChild(window, IDCANCEL));
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "Public key ring";
    EXPECT_TRUE(gui::WaitForNoWindow(query));
}

TEST_F(KeyRingWindows, PrivateRingListsTheSecretKeys) {
    HWND window = Open(kPrivateKeyRing, "Private key ring");
    ASSERT_TRUE(window) << "no key ring window";
    HWND list = gui::Child(window, kList);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) == 2; }));
    std::vector<Strings> rows = gui::ReadListView(list);
    // The two key IDs also stand in the public ring, but here the trust column reads "n/a" and the
    // icon is 3, which no row of the public list has.
    EXPECT_EQ(rows[0], (Strings{"Alice Admin <alice@example.org>", "0x40B7B329", "n/a", "1024"}));
    EXPECT_EQ(rows[1], (Strings{"Bob Second <bob@example.org>", "0x3C875345", "n/a", "512"}));
    EXPECT_EQ(gui::ListViewImage(list, 0), 3);
    EXPECT_EQ(gui::ListViewImage(list, 1), 3);
    ASSERT_TRUE(gui::ClickChild(window, IDCANCEL));
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "Private key ring";
    EXPECT_TRUE(gui::WaitForNoWindow(query));
}

}  // namespace

namespace {

RECT WindowRect(HWND window) {
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    return rect;
}

TEST_F(KeyRingWindows, WindowGrowsWithItsListKeepsItsLeastSizeAndIsRememberedAcrossStarts) {
    HWND window = Open(32841, "Public key ring");
    ASSERT_TRUE(window);
    HWND list = gui::Child(window, 1090);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; }));
    // The settings were wiped, so this is the size the window is made with; it serves below as the
    // lower limit.
    RECT least = WindowRect(window), listBefore = WindowRect(list);

    // Dragged bigger: the list takes the room; dragged smaller than it was made: it stays.
    ::SetWindowPos(window, nullptr, 0, 0, least.right - least.left + 200, least.bottom - least.top + 120,
                   SWP_NOMOVE | SWP_NOZORDER);
    RECT listAfter = {};
    EXPECT_TRUE(gui::WaitUntil([&] {
        listAfter = WindowRect(list);
        return listAfter.right - listAfter.left == listBefore.right - listBefore.left + 200 &&
               listAfter.bottom - listAfter.top == listBefore.bottom - listBefore.top + 120;
    }));
    gui::SaveWindowShot(window, "key-ring-window-resized");
    RECT grown = WindowRect(window);
    ::SetWindowPos(window, nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
    RECT shrunk = WindowRect(window);
    EXPECT_GE(shrunk.right - shrunk.left, least.right - least.left);
    EXPECT_GE(shrunk.bottom - shrunk.top, least.bottom - least.top);
    ::SetWindowPos(window, nullptr, 0, 0, grown.right - grown.left, grown.bottom - grown.top, SWP_NOMOVE | SWP_NOZORDER);
    // The window was just put back to its grown size, so the size that is remembered differs from
    // the one it is made with.
    gui::ClickChild(window, IDCANCEL);
    ASSERT_TRUE(gui::WaitUntil([window] { return !::IsWindow(window); }));

    ASSERT_TRUE(app.Close());
    DWORD stored = 0;
    ASSERT_TRUE(gui::reg::ReadDword(corvane::kSettingsKey, "KeyRingSize", stored));
    // One DWORD holds both sizes, the width in the low word and the height in the high word: 600
    // by 400 is 400 * 65536 + 600 = 26215000.
    EXPECT_EQ(LOWORD(stored), grown.right - grown.left);
    EXPECT_EQ(HIWORD(stored), grown.bottom - grown.top);
    ASSERT_TRUE(app.StartReady());
    window = Open(32841, "Public key ring");
    ASSERT_TRUE(window);
    RECT again = WindowRect(window);
    EXPECT_EQ(again.right - again.left, grown.right - grown.left);
    EXPECT_EQ(again.bottom - again.top, grown.bottom - grown.top);
    gui::ClickChild(window, IDCANCEL);
    EXPECT_TRUE(gui::WaitUntil([window] { return !::IsWindow(window); }));
}

}  // namespace
