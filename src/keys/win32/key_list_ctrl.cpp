/*
 * Runs a list view that holds no items itself: it asks for the text and image of a cell when it
 * draws one. The row contents sit in m_rows in the order they were added, and m_order maps a shown
 * position to a row there, so a sort rewrites m_order alone. RefreshCount tells the control about
 * a new number of rows. The control keeps selection and focus by position, so code that moves rows
 * captures, clears and sets them again. Mouse moves set hotRow, a right click turns it into
 * menuRow, and RunCommand acts on that row and may reload the list.
 */
#include "keys/win32/key_list_ctrl.h"

#include <windowsx.h>

#include <algorithm>
#include <new>

#include "app/win32/main_dialog.h"
#include "keys/group_record.h"
#include "keys/key_list_commands.h"
#include "keys/key_ring_reader.h"
#include "keys/win32/group_store.h"
#include "keys/win32/key_errors.h"
#include "keys/win32/key_tip_wnd.h"
#include "pgp/error_codes.h"
#include "resource.h"

// The portable tables and the resources must name the same menus and commands.
static_assert(kMenuPublicKey == IDM_KEY_PUBLIC && kMenuSecretKey == IDM_KEY_SECRET &&
              kMenuNoRow == IDM_KEY_NONE && kMenuGroup == IDM_KEY_GROUP, "key menu ids");
static_assert(kCmdKeyEnable == ID_KEY_ENABLE && kCmdKeyDisable == ID_KEY_DISABLE && kCmdKeyRemove == ID_KEY_REMOVE &&
              kCmdKeySign == ID_KEY_SIGN && kCmdKeyEditTrust == ID_KEY_EDIT_TRUST &&
              kCmdKeyRevoke == ID_KEY_REVOKE && kCmdKeyFingerprint == ID_KEY_FINGERPRINT &&
              kCmdKeySignatures == ID_KEY_SIGNATURES && kCmdNewGroup == ID_GROUP_NEW &&
              kCmdEditGroup == ID_GROUP_EDIT && kCmdDeleteGroup == ID_GROUP_DELETE && kCmdKeyEdit == ID_KEY_EDIT &&
              kCmdNewKey == ID_KEY_NEW && kCmdKeyExtract == ID_KEY_EXTRACT,
              "key command ids");

namespace {

// The states that TakeRowState reads from the control and AppendRow restores, so that they travel
// with a row to another list.
constexpr UINT kRowStateBits = LVIS_SELECTED | LVIS_FOCUSED;

// LVM_SETITEMSTATE changes just the bits in the mask: StateItem(0, LVIS_SELECTED) takes the
// selection off and leaves the focus where it is.
LVITEMA StateItem(UINT state, UINT mask) {
    LVITEMA item = {};
    item.stateMask = mask;
    item.state = state;
    return item;
}

} // namespace

// Shared by the lists of this class. When set, RunCommand calls it in place of the main dialog's
// RunProcedure.
CKeyListCtrl::ProcedureHook CKeyListCtrl::procedureHook = nullptr;

CKeyListCtrl::CKeyListCtrl() { m_lastPointer = POINT{0, 0}; }

// The image of the last drag is kept after the drop, so it is freed here unless OnBeginDrag has
// already replaced it.
CKeyListCtrl::~CKeyListCtrl() {
    if (m_tip) m_tip->Destroy();
    if (m_dragImage) ::ImageList_Destroy(m_dragImage);
}

// Returns null when the list cannot be created. Otherwise the caller owns the result and must
// destroy it, because SetImageList marks the list as shared and the control then leaves it alone.
HIMAGELIST CreateKeyImageList() {
    HIMAGELIST images = ::ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 8, 8);
    if (!images) return nullptr;
    // The place in this table is the image number. Rows store their KeyKind value as image, so the
    // order here has to follow the values of that enum.
    static const int kIcons[] = {IDI_KEY_PUBLIC,        IDI_KEY_DISABLED,      IDI_KEY_REVOKED,
                                 IDI_KEY_SECRET,        IDI_KEY_GROUP,         IDI_KEY_MODERN_PUBLIC,
                                 IDI_KEY_MODERN_SECRET, IDI_KEY_EXPIRED};
    for (int id : kIcons) {
        HICON icon = static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON,
                                                     16, 16, LR_DEFAULTCOLOR));
        ::ImageList_AddIcon(images, icon);
        // The image list holds its own copy of the picture, and an icon loaded without LR_SHARED
        // has to be destroyed by its loader.
        if (icon) ::DestroyIcon(icon);
    }
    return images;
}

// ---- set-up ----

void CKeyListCtrl::InstallColumns() {
    HWND header = reinterpret_cast<HWND>(Send(LVM_GETHEADER));
    // Columns that are already there make a second call do nothing; inserting again would double
    // them.
    if (header && Header_GetItemCount(header) > 0) return;
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    // The user ID column gets what is left over: 200 is the sum of the other widths, 80 + 65 + 55,
    // and the thumb width leaves room for a vertical scroll bar. With a window of 500, edges of 2
    // and a thumb of 17 the result is 500 - 4 - 17 - 200 = 279.
    int first = (r.right - r.left) - 2 * ::GetSystemMetrics(SM_CXEDGE) - ::GetSystemMetrics(SM_CXHTHUMB) - 200;
    struct Column {
        const char* title;
        int width;
    };
    const Column columns[kKeyListColumns] = {{"User ID", first}, {"Key ID", 80}, {"Trust", 65}, {"Size", 55}};  // room for the sort arrow
    for (int i = 0; i < kKeyListColumns; ++i) {
        LVCOLUMNA c = {};
        c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        c.fmt = LVCFMT_LEFT;
        c.cx = columns[i].width;
        c.pszText = const_cast<char*>(columns[i].title);
        c.iSubItem = i;
        Send(LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
    // A click anywhere on a row selects it, so the highlight covers the whole row.
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

// Adds or removes the extra column behind the standard ones and settles the difference in width
// with the first column, so that the total stays about the same.
void CKeyListCtrl::ShowKindColumn(bool shown) {
    HWND header = reinterpret_cast<HWND>(Send(LVM_GETHEADER));
    if (!header) return;
    const int columns = Header_GetItemCount(header);
    // Nothing to do before InstallColumns has run, or when the column is already in the wanted
    // state.
    if (columns < kKeyListColumns || (columns > kKeyListColumns) == shown) return;
    const int first = static_cast<int>(Send(LVM_GETCOLUMNWIDTH, 0));
    if (shown) {
        LVCOLUMNA c = {};
        c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        c.fmt = LVCFMT_LEFT;
        c.cx = kKindColumnWidth;
        c.pszText = const_cast<char*>("Kind");
        c.iSubItem = kKindColumn;
        Send(LVM_INSERTCOLUMNA, static_cast<WPARAM>(kKindColumn), reinterpret_cast<LPARAM>(&c));
        // The first column gives up the room only if more than 60 pixels remain to it; a narrower
        // one keeps its width and the columns together grow wider.
        if (first > 60 + kKindColumnWidth) Send(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(first - kKindColumnWidth, 0));
    } else {
        // Read before the column is deleted, since KindColumnWidth gives 0 afterwards. The current
        // width is used because the user may have dragged it: a first column of 200 and a Kind
        // column of 70 leave a first column of 270.
        const int width = KindColumnWidth();
        Send(LVM_DELETECOLUMN, static_cast<WPARAM>(kKindColumn));
        Send(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(first + width, 0));
    }
}

// The width on screen now, or 0 while the column is not there.
int CKeyListCtrl::KindColumnWidth() const {
    HWND header = reinterpret_cast<HWND>(Send(LVM_GETHEADER));
    if (!header || Header_GetItemCount(header) <= kKeyListColumns) return 0;
    return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(kKindColumn)));
}

// With false the arrows are taken off the whole header; with true the column in sort.column gets
// one and the others lose theirs.
void CKeyListCtrl::ShowSortArrow(bool sorted) {
    HWND header = reinterpret_cast<HWND>(Send(LVM_GETHEADER));
    if (!header) return;
    // The arrow points the way the values grow down the list: text in the order A to Z is up;
    // trust and size in the same order put the highest first, which is down.
    bool up = sort.ascending == (SortKindForColumn(sort.column) == KeySortKind::Text);
    for (int i = 0; i < Header_GetItemCount(header); ++i) {
        HDITEMA item = {};
        item.mask = HDI_FORMAT;
        if (!Header_GetItem(header, i, &item)) continue;
        int format = item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN);
        if (sorted && i == sort.column) format |= up ? HDF_SORTUP : HDF_SORTDOWN;
        // Header items whose format stays the same are not written back, which spares their
        // redrawing.
        if (format == item.fmt) continue;
        item.fmt = format;
        Header_SetItem(header, i, &item);
    }
}

void CKeyListCtrl::SetImageList(HIMAGELIST images) {
    // The owner keeps the image list (one list may serve two controls).
    LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style | LVS_SHAREIMAGELISTS);
    Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

// A changed style takes effect on the frame only after SWP_FRAMECHANGED. The same call carries
// SWP_SHOWWINDOW, so a hidden control becomes visible here.
void CKeyListCtrl::SetStyle(DWORD bits, bool on) {
    LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    style = on ? (style | static_cast<LONG_PTR>(bits)) : (style & ~static_cast<LONG_PTR>(bits));
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

// ---- rows ----

void CKeyListCtrl::Clear() {
    // Empties the tables but does not tell the control, which keeps its old count until
    // RefreshCount. Requests for rows that are gone are ignored meanwhile by OnGetDispInfo.
    m_rows.clear();
    m_order.clear();
    m_anyModern = false;
}

// Must run before m_rows.Append: if memory runs out it throws here, with neither table changed,
// and the later push_back needs no allocation. The capacity goes 0, 64, 160, 304: 64 + 32 + 64 =
// 160.
void CKeyListCtrl::ReserveOrderRoom() {
    // Room first, so that the two tables stay the same length; grown by halves, not by one.
    if (m_order.size() == m_order.capacity()) m_order.reserve(m_order.size() + m_order.size() / 2 + 64);
}

// The new row takes the last position. The control is not told, so the caller sends one
// RefreshCount after its last row instead of one for each.
void CKeyListCtrl::PushRow(const KeyListRow& row) {
    ReserveOrderRoom();
    m_rows.Append(row);
    m_order.push_back(static_cast<uint32_t>(m_rows.size() - 1));
}

// Takes an entry without building a KeyListRow first. It just notes in m_anyModern that a
// fingerprint ID was seen; Reload shows the column and sends the count once the reading is over.
void CKeyListCtrl::Add(const KeyRingEntry& entry) {
    ReserveOrderRoom();
    const std::string_view texts[kKeyListColumns] = {entry.userId, entry.keyId, entry.trust, entry.size};
    m_rows.Append(texts, static_cast<unsigned char>(entry.kind));
    m_order.push_back(static_cast<uint32_t>(m_rows.size() - 1));
    m_anyModern = m_anyModern || IsFingerprintId(entry.keyId);
}

// Turns a shown position into a row through m_order. Positions or columns out of range give an
// empty text, and so does kKindColumn, which is not stored. Use ItemText for a text that must
// outlast a change of the rows.
std::string_view CKeyListCtrl::Text(int row, int column) const {
    if (row < 0 || row >= Count() || column < 0 || column >= kKeyListColumns) return std::string_view();
    return m_rows.Text(m_order[static_cast<size_t>(row)], column);
}

std::string CKeyListCtrl::ItemText(int row, int column) const { return std::string(Text(row, column)); }

// The text as drawn, which can differ from the stored one: the Kind column is worked out from the
// key ID, and a fingerprint ID is shown in the form ShownKeyId gives. That form is placed in room,
// so room must live as long as the returned view.
std::string_view CKeyListCtrl::ShownText(int row, int column, std::string& room) const {
    if (column == kKindColumn) return row >= 0 && row < Count() ? KeyKindText(Text(row, 1)) : "";
    std::string_view text = Text(row, column);
    if (column != 1 || !IsFingerprintId(text)) return text;
    room = ShownKeyId(text);
    return room;
}

// Also serves as the kind of the row, which OnRightClick uses to choose the menu; -1 stands for no
// row.
int CKeyListCtrl::ItemImage(int row) const {
    return (row >= 0 && row < Count()) ? m_rows.Image(m_order[static_cast<size_t>(row)]) : -1;
}

// Has to follow a change in the number of rows, or the control goes on asking for the old ones.
// LVSICF_NOSCROLL keeps the scroll position. Without a window the rows just wait in the tables.
void CKeyListCtrl::RefreshCount() {
    if (!m_hWnd) return;
    Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(Count()), LVSICF_NOSCROLL);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CKeyListCtrl::AppendRow(const KeyListRow& row) {
    PushRow(row);
    // The first row with a fingerprint ID opens the Kind column; m_anyModern keeps later rows from
    // asking again.
    if (!m_anyModern && IsFingerprintId(row.texts[1])) {
        m_anyModern = true;
        ShowKindColumn(true);
    }
    int index = Count() - 1;
    RefreshCount();
    // Comes after RefreshCount, because the control cannot hold a state for a position beyond its
    // count.
    if (row.state & kRowStateBits) SelectRow(index, (row.state & LVIS_FOCUSED) != 0);
    return index;
}

void CKeyListCtrl::DeleteRow(int row) { DeleteRows({row}); }

// Takes shown positions in whatever order; duplicates and positions out of range are dropped
// first. The sorted list without duplicates is also what the binary search in moved relies on.
void CKeyListCtrl::DeleteRows(std::vector<int> rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= Count(); }), rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return;
    // The control keeps selection by position: carry it over the rows that move up.
    RowStates states = CaptureStates();
    // The old marks go while the positions still mean the old rows; otherwise they would stay in
    // place and highlight the rows that move up.
    ClearStates(states);
    // Marks are by row in m_rows, not by position, since that is how the row store removes them.
    std::vector<bool> gone(m_rows.size(), false);
    for (int r : rows) gone[m_order[static_cast<size_t>(r)]] = true;
    // Removing rows shifts the later ones down, so m_order needs their new numbers. With m_order
    // {2,0,1,3} and position 1 deleted, row 0 goes, rows 1, 2, 3 become 0, 1, 2, and m_order
    // becomes {1,0,2}.
    std::vector<uint32_t> renumbered(m_rows.size());
    size_t kept = 0;
    for (size_t k = 0; k < m_rows.size(); ++k)
        if (!gone[k]) renumbered[k] = static_cast<uint32_t>(kept++);
    m_rows.Remove(gone);
    size_t shown = 0;
    // Packs the table in place: shown cannot get ahead of the entry being read, so no unread entry
    // is overwritten.
    for (uint32_t k : m_order)
        if (!gone[k]) m_order[shown++] = renumbered[k];
    m_order.resize(shown);
    RefreshCount();
    // New position of an old one: the number of deleted positions before it is subtracted. With
    // rows {2,5}, position 7 becomes 5, 3 becomes 2, and 5 itself gives -1, which SelectRow
    // ignores.
    auto moved = [&](int position) {
        auto at = std::lower_bound(rows.begin(), rows.end(), position);
        if (at != rows.end() && *at == position) return -1;
        return position - static_cast<int>(at - rows.begin());
    };
    for (int p : states.selected) SelectRow(moved(p), false);
    if (states.focused >= 0) {
        int f = moved(states.focused);
        if (f >= 0) {
            // The focus is set by itself, as SelectRow would also select a row that had the focus
            // without being selected.
            LVITEMA item = StateItem(LVIS_FOCUSED, LVIS_FOCUSED);
            Send(LVM_SETITEMSTATE, static_cast<WPARAM>(f), reinterpret_cast<LPARAM>(&item));
        }
    }
    if (hotRow >= Count()) hotRow = -1;
}

// The row stays in this list; MoveRowTo deletes it once the target has it. The state is asked of
// the control, the one place that holds it.
KeyListRow CKeyListCtrl::TakeRowState(int row) const {
    KeyListRow r = Row(row);
    r.state = static_cast<unsigned char>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(row), kRowStateBits) & kRowStateBits);
    return r;
}

bool CKeyListCtrl::IsSelected(int row) const {
    return row >= 0 && (Send(LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// The positions come in ascending order, as the search starts at -1 and continues from the last
// hit.
std::vector<int> CKeyListCtrl::SelectedRows() const {
    std::vector<int> rows;
    if (!m_hWnd || Send(LVM_GETSELECTEDCOUNT) == 0) return rows;
    int i = -1;
    while ((i = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0) {
        // The control may still have a larger count than the tables until RefreshCount; a position
        // beyond them would index outside m_order.
        if (i >= Count()) break;
        rows.push_back(i);
    }
    return rows;
}

// Adds the row to the selection without clearing the others. With focus false the mask leaves the
// focus alone. Positions out of range are ignored, so callers pass on the -1 of RowAtY or moved
// unchecked.
void CKeyListCtrl::SelectRow(int row, bool focus) {
    if (row < 0 || row >= Count()) return;
    UINT bits = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
    LVITEMA item = StateItem(bits, bits);
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The result holds positions, which are good just until rows move: DeleteRows recomputes them and
// SortItems turns them into row numbers.
CKeyListCtrl::RowStates CKeyListCtrl::CaptureStates() const {
    RowStates states;
    if (!m_hWnd) return states;
    states.selected = SelectedRows();
    int focused = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused >= 0 && focused < Count()) states.focused = focused;
    return states;
}

void CKeyListCtrl::ClearStates(const RowStates& states) {
    if (!m_hWnd) return;
    // Row by row when few are selected: the control visits every row for "all rows".
    if (states.selected.size() > 64) {
        // Item -1 addresses the whole list in one message. The mask covers the selection alone;
        // the focus sits on a single row and is removed below.
        LVITEMA none = StateItem(0, LVIS_SELECTED);
        Send(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    } else {
        for (int r : states.selected) {
            LVITEMA none = StateItem(0, LVIS_SELECTED);
            Send(LVM_SETITEMSTATE, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&none));
        }
    }
    if (states.focused >= 0) {
        LVITEMA none = StateItem(0, LVIS_FOCUSED);
        Send(LVM_SETITEMSTATE, static_cast<WPARAM>(states.focused), reinterpret_cast<LPARAM>(&none));
    }
}

// Computes the row from the height of the top one, since rows in a report view are equally high,
// so a point beside the text counts too. With top row 10 starting at y 20 and a height of 17, y 60
// gives 10 + 40 / 17 = 12. Above the rows or past the last one the answer is -1.
int CKeyListCtrl::RowAtY(int y) const {
    if (m_order.empty()) return -1;
    int top = static_cast<int>(Send(LVM_GETTOPINDEX));
    if (top < 0 || top >= Count()) top = 0;
    RECT r = {};
    r.left = LVIR_BOUNDS;
    if (!Send(LVM_GETITEMRECT, static_cast<WPARAM>(top), reinterpret_cast<LPARAM>(&r))) return -1;
    int height = r.bottom - r.top;
    if (height <= 0 || y < r.top) return -1;
    int row = top + (y - r.top) / height;
    return row < Count() ? row : -1;
}

// ---- reading ----

bool CKeyListCtrl::Reload() {
    // Selection is by position, so without this the marks would land on whatever keys take those
    // places after the reading.
    ClearStates(CaptureStates());
    bool ok;
    try {
        ok = ReadKeyRingIntoList(*this, keyRingPath, namesOnly, !primaryOnly);
    } catch (const std::bad_alloc&) {
        // A ring read halfway is dropped, and the steps below still run, so that the control's
        // count matches the empty tables.
        Clear();
        ReportKeyError(ERR_MEMORY);
        ok = false;
    }
    // Growth leaves up to a third of the order table unused; a large ring is worth giving that back.
    if (m_order.capacity() > m_order.size() + m_order.size() / 16 + 1024) {
        // With 16000 rows a capacity above 16000 + 1000 + 1024 = 18024 is given back. A failed
        // shrink leaves the table as it was, so it is not reported.
        try {
            m_order.shrink_to_fit();
        } catch (const std::bad_alloc&) {
        }
    }
    hotRow = -1;
    // Known only after the whole ring has been read; this also removes the column when the last
    // such key is gone.
    ShowKindColumn(m_anyModern);
    RefreshCount();
    ShowSortArrow(false);  // the rows are in the ring's order again
    return ok;
}

// Appends the groups behind the rows already there. A settings key that cannot be opened adds
// nothing and is not reported.
void CKeyListCtrl::AddGroups() {
    try {
        CRegistryKey key;
        if (!OpenGroupsKey(key)) return;
        std::vector<GroupRecord> groups = ReadGroups(key);
        key.Close();
        for (const GroupRecord& g : groups) {
            KeyListRow row;
            row.texts[0] = g.Name();
            // Just the name and the kind are filled in, so the key ID of a group row is empty. The
            // image is what later tells the menu code that this is a group.
            row.image = static_cast<unsigned char>(KeyKind::Group);
            PushRow(row);
        }
    } catch (const std::bad_alloc&) {
        // Groups added before memory ran out stay in the list, and the RefreshCount below makes
        // them visible.
        ReportKeyError(ERR_MEMORY);
    }
    RefreshCount();
}

// The groups come from the registry and not from the ring, so they are added even when the ring
// could not be read.
void CKeyListCtrl::ReloadRows() {
    Reload();
    if (groupsShown) AddGroups();
}

// Also brings back the parent window that RunCommand may have hidden for the procedure.
void CKeyListCtrl::ReloadAll() {
    ReloadRows();
    HWND parent = ParentWindow();
    if (parent && !::IsWindowVisible(parent)) ::ShowWindow(parent, SW_SHOW);
}

// Sorts the positions first to last, both included; last == -1 means up to the end. Returns false
// with the order unchanged for a column that is not stored, a bad range, fewer than two rows or
// too little memory.
bool CKeyListCtrl::SortItems(int column, bool ascending, int first, int last, KeySortKind kind) {
    HWND header = reinterpret_cast<HWND>(Send(LVM_GETHEADER));
    int columns = header ? Header_GetItemCount(header) : 0;
    int n = Count();
    if (column < 0 || column >= columns || column >= kKeyListColumns) return false;
    if (last == -1) last = n - 1;
    if (first < 0 || last >= n || last <= first) return false;
    RowStates states = CaptureStates();
    std::vector<uint32_t> selected;  // the rows, not their positions, which the sort changes
    for (int p : states.selected) selected.push_back(m_order[static_cast<size_t>(p)]);
    // UINT32_MAX stands for no focused row.
    uint32_t focused = states.focused >= 0 ? m_order[static_cast<size_t>(states.focused)] : UINT32_MAX;
    try {
        std::vector<std::string_view> texts;
        std::vector<uint32_t> ranks;
        if (first == 0 && last == n - 1) {
            // The rows in memory order, each ranked by its place, read front to back.
            texts.resize(static_cast<size_t>(n));
            ranks.resize(static_cast<size_t>(n));
            for (size_t k = 0; k < m_rows.size(); ++k) texts[k] = KeySortText(m_rows.Text(k, column), column);
            // The inverse of m_order: {2,0,1} gives ranks {1,2,0}, because row 0 is at position 1,
            // row 1 at 2 and row 2 at 0.
            for (size_t p = 0; p < m_order.size(); ++p) ranks[m_order[p]] = static_cast<uint32_t>(p);
            // Here the texts are indexed by row number, so the result can serve as m_order
            // directly. It is assigned after the ordering has succeeded; a bad_alloc leaves the
            // old order in force.
            m_order = OrderKeyTexts(texts, ranks, kind, ascending);
        } else {
            std::vector<uint32_t> part(m_order.begin() + first, m_order.begin() + last + 1);
            for (uint32_t k : part) texts.push_back(KeySortText(m_rows.Text(k, column), column));
            std::vector<uint32_t> order = OrderKeyTexts(texts, ranks, kind, ascending);
            // For a part of the list the result indexes part, not m_rows: part {7,3} with order
            // {1,0} writes rows 3, 7.
            for (size_t i = 0; i < order.size(); ++i) m_order[static_cast<size_t>(first) + i] = part[order[i]];
        }
    } catch (const std::bad_alloc&) {
        ReportKeyError(ERR_MEMORY);
        return false;
    }
    // Waits until the new order is in place, so the failure path above returns with the selection
    // untouched.
    ClearStates(states);
    if (!selected.empty() || focused != UINT32_MAX) {
        // One pass gives the new position of every row, which spares a search through m_order for
        // each selected one.
        std::vector<uint32_t> position(m_rows.size());
        for (size_t p = 0; p < m_order.size(); ++p) position[m_order[p]] = static_cast<uint32_t>(p);
        for (uint32_t k : selected) SelectRow(static_cast<int>(position[k]), false);
        if (focused != UINT32_MAX) {
            LVITEMA item = StateItem(LVIS_FOCUSED, LVIS_FOCUSED);
            Send(LVM_SETITEMSTATE, position[focused], reinterpret_cast<LPARAM>(&item));
        }
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return true;
}

// ---- messages ----

LRESULT CKeyListCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        // The header is a child of the list view, so its notifications arrive here. It may send
        // the wide or the ANSI code, and both are accepted.
        if (header && (header->code == HDN_ITEMCLICKA || header->code == HDN_ITEMCLICKW) &&
            header->hwndFrom == reinterpret_cast<HWND>(Send(LVM_GETHEADER))) {
            // The cast also serves the wide form: the item and button fields lie at the same place
            // in both structures.
            auto* item = reinterpret_cast<NMHEADERA*>(lp);
            OnHeaderClick(item->iItem, item->iButton);
        }
        break;
    }
    case WM_COMMAND:
        // Menu commands carry a zero lp, while a notification from a control has its window handle
        // there.
        if (lp == 0) {
            // A context-menu command; the base handling follows as for every command.
            RunCommand(LOWORD(wp));
        }
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (m_dragging) return 0;
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(wp, lp);
        // OnLButtonDown has already called the default handling in the middle of its own work;
        // falling through would run it twice.
        return 0;
    case WM_LBUTTONUP:
        // The control's own handling follows, so that it too knows the button is up.
        if (m_dragging) OnLButtonUp(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        break;
    case WM_CHAR:
        // A character used for the search is kept from the control, which would otherwise start
        // its own search as well.
        if (OnTypedChar(static_cast<unsigned char>(wp))) return 0;
        break;
    case WM_KILLFOCUS:
        // The pop-up stays when it is the window that receives the focus.
        if (!m_tip || reinterpret_cast<HWND>(wp) != m_tip->Handle()) HideTip();
        break;
    case WM_CAPTURECHANGED:
        // Another window has taken the capture, so the flag must not let ReleaseTipCapture believe
        // it is still held here.
        if (reinterpret_cast<HWND>(lp) != m_hWnd) m_captured = false;
        break;
    case WM_DESTROY:
        HideTip();
        if (m_tip) m_tip->Destroy();
        // A drag cut short by the end of the window is closed here, or its image would stay on the
        // desktop.
        if (m_dragging) {
            ::ImageList_DragLeave(::GetDesktopWindow());
            ::ImageList_EndDrag();
            m_dragging = false;
        }
        break;
    default:
        break;
    }
    return CallDefault(msg, wp, lp);
}

void CKeyListCtrl::OnDetached() {
    m_captured = false;
    m_dragging = false;
}

// Answers the notifications the list view sends to its parent. True means that result holds the
// answer; false leaves the notification to others.
bool CKeyListCtrl::OnReflectedNotify(NMHDR* header, LRESULT& result) {
    switch (header->code) {
    case LVN_GETDISPINFOA:
        OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOA*>(header));
        result = 0;
        return true;
    case LVN_GETDISPINFOW:
        OnGetDispInfoW(*reinterpret_cast<NMLVDISPINFOW*>(header));
        result = 0;
        return true;
    case LVN_ODFINDITEMA: {
        const auto& find = *reinterpret_cast<NMLVFINDITEMA*>(header);
        // A null text and an empty one both become an empty string, so the last argument tells
        // FindRow which it was.
        result = FindRow(find.lvfi.flags, find.lvfi.psz ? std::string(find.lvfi.psz) : std::string(), find.iStart,
                         find.lvfi.psz != nullptr);
        return true;
    }
    case LVN_ODFINDITEMW: {
        // Some list views ask in wide characters even of an ANSI owner.
        const auto& find = *reinterpret_cast<NMLVFINDITEMW*>(header);
        std::string wanted;
        if (find.lvfi.psz) {
            int n = ::WideCharToMultiByte(CP_ACP, 0, find.lvfi.psz, -1, nullptr, 0, nullptr, nullptr);
            if (n > 0) {
                // The length counts the closing zero because the input length is -1: "abc" gives n
                // = 4, the conversion writes four bytes, and the second resize drops the zero to
                // leave 3.
                wanted.resize(static_cast<size_t>(n));
                ::WideCharToMultiByte(CP_ACP, 0, find.lvfi.psz, -1, &wanted[0], n, nullptr, nullptr);
                wanted.resize(static_cast<size_t>(n - 1));
            }
        }
        result = FindRow(find.lvfi.flags, wanted, find.iStart, find.lvfi.psz != nullptr);
        return true;
    }
    case NM_RCLICK:
        OnRightClick();
        result = 0;
        return true;
    case LVN_BEGINDRAG:
        if (dragEnabled) OnBeginDrag(*reinterpret_cast<NMLISTVIEW*>(header));
        result = 0;
        return true;
    default:
        return false;
    }
}

// Called when the control needs a cell. Only the fields named in the mask are filled, and a
// position beyond the tables is left unanswered.
void CKeyListCtrl::OnGetDispInfo(NMLVDISPINFOA& info) {
    LVITEMA& item = info.item;
    if (item.iItem < 0 || item.iItem >= Count()) return;
    size_t k = m_order[static_cast<size_t>(item.iItem)];
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        std::string shownKeyId;
        std::string_view text = ShownText(item.iItem, item.iSubItem, shownKeyId);
        // One place is kept for the closing zero, which copy does not write: a buffer of 260 takes
        // at most 259 characters.
        size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
        text.copy(item.pszText, n);
        item.pszText[n] = '\0';
    }
    if (item.mask & LVIF_IMAGE) item.iImage = item.iSubItem == 0 ? m_rows.Image(k) : -1;
    if (item.mask & LVIF_PARAM) item.lParam = m_rows.Data(k);
    if (item.mask & LVIF_INDENT) item.iIndent = 0;
}

void CKeyListCtrl::OnGetDispInfoW(NMLVDISPINFOW& info) {
    LVITEMW& item = info.item;
    if (item.iItem < 0 || item.iItem >= Count()) return;
    size_t k = m_order[static_cast<size_t>(item.iItem)];
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        std::string shownKeyId;
        std::string_view text = ShownText(item.iItem, item.iSubItem, shownKeyId);
        // At most one character a byte: what does not fit is cut, as in the ANSI form.
        int room = item.cchTextMax - 1;
        // No more bytes go in than the buffer has characters, so the conversion cannot fail for
        // lack of room.
        int bytes = static_cast<int>(std::min(text.size(), static_cast<size_t>(room)));
        int n = bytes > 0 ? ::MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, item.pszText, room) : 0;
        // The conversion adds no zero, as its input length does not include one. An empty text or
        // a failed conversion gives an empty string.
        item.pszText[n > 0 ? n : 0] = L'\0';
    }
    if (item.mask & LVIF_IMAGE) item.iImage = item.iSubItem == 0 ? m_rows.Image(k) : -1;
    if (item.mask & LVIF_PARAM) item.lParam = m_rows.Data(k);
    if (item.mask & LVIF_INDENT) item.iIndent = 0;
}

// Searches the user ID column, by its start with LVFI_PARTIAL and otherwise as a whole, ignoring
// case. With 5 rows and from 3 it visits 3, 4 and, with LVFI_WRAP, then 0, 1, 2. A start out of
// range becomes 0; -1 means not found.
int CKeyListCtrl::FindRow(UINT flags, const std::string& wanted, int from, bool hasText) const {
    // Typing the start of a user ID moves to it, as in a list that holds its own items.
    if (!(flags & (LVFI_STRING | LVFI_PARTIAL)) || !hasText || m_order.empty()) return -1;
    bool partial = (flags & LVFI_PARTIAL) != 0;
    int n = Count();
    int start = (from >= 0 && from < n) ? from : 0;
    int steps = (flags & LVFI_WRAP) ? n : n - start;
    for (int k = 0; k < steps; ++k) {
        int i = (start + k) % n;
        std::string_view text = Text(i, 0);
        if (partial ? StartsWithNoCase(text, wanted) : CompareTextNoCase(text, wanted) == 0) return i;
    }
    return -1;
}

bool CKeyListCtrl::OnTypedChar(unsigned char ch) {
    // The list view's own search deselects row by row through the whole list on some systems,
    // which a million rows make slow; the search and the new selection are done here instead.
    DWORD now = ::GetTickCount();
    // Unsigned subtraction gives the right pause even when the tick count has wrapped round to
    // zero in between.
    if (now - m_typedAt > kTypingPauseMs) m_typed.clear();
    // Control characters and a space that starts no search go to the control, which has its own
    // use for them.
    if (ch < 0x20 || (ch == ' ' && m_typed.empty()) || m_order.empty()) return false;
    m_typedAt = now;
    bool fresh = m_typed.empty();
    m_typed += static_cast<char>(ch);
    int focused = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    // A new search starts after the current row, so the same letter again moves on to the next.
    int from = focused < 0 ? 0 : (fresh ? focused + 1 : focused);
    // The remainder brings a start after the last row back to the top: with the focus on row 9 of
    // 10, a new search starts at 10 % 10 = 0.
    int row = FindRow(LVFI_PARTIAL | LVFI_WRAP, m_typed, from % Count(), true);
    // The character is used up and stays in the search text though nothing matched; selection and
    // focus do not change.
    if (row < 0) return true;
    ClearStates(CaptureStates());
    SelectRow(row, true);
    // Makes the found row the anchor from which a Shift selection extends.
    Send(LVM_SETSELECTIONMARK, 0, row);
    Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    return true;
}

void CKeyListCtrl::OnHeaderClick(int column, int button) {
    if (button != 0) return;  // left button only
    sort.Click(column);
    // A list with fewer than two rows has nothing to sort but still shows the arrow. If a longer
    // one could not be sorted, the arrow stays as it was, in step with the rows.
    if (SortItems(sort.column, sort.ascending, 0, -1, SortKindForColumn(column)) || Count() < 2) ShowSortArrow(true);
}

// ---- context menus and commands ----

void CKeyListCtrl::OnRightClick() {
    // A list without menus just selects the row at the last known mouse position.
    if (!contextMenus) {
        ReleaseTipCapture();
        SelectRow(RowAtY(m_lastPointer.y), true);
        return;
    }
    ReleaseTipCapture();
    HideTip();
    int row = -1;
    // hotRow dates from the last mouse move, and the list may have scrolled or changed since. It
    // counts only if the pointer still lies within its bounds; otherwise the menu for no row is
    // used.
    if (hotRow >= 0 && hotRow < Count()) {
        RECT bounds = {};
        bounds.left = LVIR_BOUNDS;
        if (Send(LVM_GETITEMRECT, static_cast<WPARAM>(hotRow), reinterpret_cast<LPARAM>(&bounds)) &&
            ::PtInRect(&bounds, m_lastPointer))
            row = hotRow;
    }
    KeyMenuChoice choice = ChooseKeyMenu(row >= 0 ? ItemImage(row) : -1, groupsShown);
    HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(choice.menu));
    if (!menu) return;
    HMENU popup = ::GetSubMenu(menu, 0);
    if (popup) {
        for (int id : choice.greyed) ::EnableMenuItem(popup, static_cast<UINT>(id), MF_BYCOMMAND | MF_GRAYED);
        // Kept for RunCommand, which runs when the choice in the menu arrives as WM_COMMAND.
        menuRow = row;
        ::SetForegroundWindow(::GetAncestor(m_hWnd, GA_ROOT));
        POINT at;
        ::GetCursorPos(&at);
        ::TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
        // Together with SetForegroundWindow above, the usual step that lets a pop-up menu close
        // properly when the user clicks elsewhere.
        Send(WM_NULL);
    }
    ::DestroyMenu(menu);  // takes its pop-up with it
}

// Looks the command up in the portable table. Procedure 0 marks the group commands, which are done
// in this class; the others go to the hook or the main window, followed by the step the table
// names.
void CKeyListCtrl::RunCommand(WORD id) {
    const KeyListCommand* command = FindKeyListCommand(id);
    if (!command) return;
    if (menuRow >= Count()) menuRow = -1;  // rows went away since the menu was opened
    if (command->needsRow && menuRow == -1) return;
    if (command->procedure == 0) {
        if (id == kCmdNewGroup) {
            ReleaseTipCapture();
            HideTip();
            NewGroup();
        } else if (id == kCmdEditGroup) {
            EditGroup();
        } else if (id == kCmdDeleteGroup) {
            DeleteGroup();
        }
        return;
    }
    ReleaseTipCapture();
    HideTip();
    CMainDialog* main = MainDialog();
    // Refused before the window hides or reads its ring: this window's own Extract may be running.
    if (main && main->RunRefused()) return;
    // The procedure gets the key by its stored ID, cut to 255 characters, and not by the shown
    // form. Without a row an empty ID is quoted.
    std::string userIds = QuotedKeyId(menuRow >= 0 ? ItemText(menuRow, 1).substr(0, 255) : std::string());
    HWND parent = ParentWindow();
    // Reload and ShowParent bring the window back afterwards; the Nothing case does not, so a
    // table entry that hides the parent needs one of the other two.
    if (command->hideParent && parent) ::ShowWindow(parent, SW_HIDE);
    // The outcome is not looked at: the ring is read again whatever the procedure did.
    if (procedureHook) {
        procedureHook(command->procedure, userIds, parent);
    } else if (main) {
        int conventional = 0;
        main->RunProcedure(command->procedure, std::string(), userIds, conventional);
    }
    switch (command->after) {
    case KeyCommandAfter::Reload:
        ReloadAll();
        break;
    case KeyCommandAfter::ShowParent:
        if (parent && !::IsWindowVisible(parent)) ::ShowWindow(parent, SW_SHOW);
        break;
    case KeyCommandAfter::Nothing:
        break;
    }
}

// ---- pop-up with the full text ----

bool CKeyListCtrl::GetTipRect(int row, RECT& rect) {
    rect = RECT{};
    rect.left = LVIR_LABEL;
    if (row < 0 || row >= Count() ||
        !Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)))
        return false;
    std::string_view text = Text(row, 0);
    HDC dc = ::GetDC(m_hWnd);
    // Without a device context the text cannot be measured; the plain label rectangle then makes
    // UpdateTip show no pop-up.
    if (!dc) return true;
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT)));
    SIZE extent = {};
    ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // The 4 extra pixels match DrawTipRow, which starts the text 2 pixels in. A label from 20 to
    // 120 with a text 200 wide ends at 224.
    rect.right = std::max<LONG>(rect.right, rect.left + extent.cx + 4);
    return true;
}

void CKeyListCtrl::UpdateTip(int row) {
    if (!m_tip) {
        m_tip.reset(new (std::nothrow) CKeyTipWnd(*this));
        if (!m_tip || !m_tip->Create()) return;
    }
    if (row < 0 || row >= Count()) {
        HideTip();
        return;
    }
    RECT want, label = {};
    label.left = LVIR_LABEL;
    if (!GetTipRect(row, want) ||
        !Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label)) ||
        label.right - label.left >= want.right - want.left) {
        HideTip();
        return;
    }
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&want), 2);
    int screen = ::GetSystemMetrics(SM_CXFULLSCREEN);
    // Moved left to fit the screen: at a width of 1000, 900 to 1100 becomes 800 to 1000. The left
    // edge is checked second, so a text wider than the screen shows its beginning.
    if (want.right > screen) ::OffsetRect(&want, screen - want.right, 0);
    if (want.left < 0) ::OffsetRect(&want, -want.left, 0);
    m_tip->ShowAt(want, row);
    // With the capture held, moves outside the list still arrive here; OnMouseMove then finds no
    // row and hides the pop-up.
    CaptureForTip();
}

void CKeyListCtrl::HideTip() {
    if (m_tip) m_tip->HideTip();
    ReleaseTipCapture();
}

// m_captured stands for a capture taken for the pop-up. During a drag the capture belongs to the
// drag and is not touched.
void CKeyListCtrl::CaptureForTip() {
    if (m_captured || m_dragging) return;
    ::SetCapture(m_hWnd);
    m_captured = true;
}

void CKeyListCtrl::ReleaseTipCapture() {
    if (!m_captured) return;
    m_captured = false;
    // The capture may have passed to another window, which must not lose it.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// Paints the pop-up to look like the row beneath it, with the list's font, colours and selection
// state.
void CKeyListCtrl::DrawTipRow(HDC dc, const RECT& rect, int row) {
    if (row < 0 || row >= Count()) return;
    HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT)));
    UINT state = static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(row), kRowStateBits));
    COLORREF text, back;
    if (state & LVIS_SELECTED) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
    } else {
        text = static_cast<COLORREF>(Send(LVM_GETTEXTCOLOR));
        back = static_cast<COLORREF>(Send(LVM_GETTEXTBKCOLOR));
        // The text background may be unset; then the list's background is used and, failing that
        // too, the system window colour.
        if (back == CLR_NONE || back == CLR_DEFAULT) back = static_cast<COLORREF>(Send(LVM_GETBKCOLOR));
        if (back == CLR_NONE || back == CLR_DEFAULT) back = ::GetSysColor(COLOR_WINDOW);
        if (text == CLR_DEFAULT) text = ::GetSysColor(COLOR_WINDOWTEXT);
    }
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
    if (state & LVIS_FOCUSED)
        ::DrawFocusRect(dc, &rect);
    else
        ::FrameRect(dc, &rect, ::GetSysColorBrush(COLOR_WINDOWFRAME));
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc, &tm);
    std::string_view s = Text(row, 0).substr(0, 1024);
    // Centres the text: a rectangle 17 high with a font height of 13 puts it 2 pixels below the
    // top.
    int y = rect.top + ((rect.bottom - rect.top) - (tm.tmHeight + tm.tmExternalLeading)) / 2;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, text);
    ::TextOutA(dc, rect.left + 2, y, s.data(), static_cast<int>(s.size()));
    ::SelectObject(dc, oldFont);
}

// Walks from the active window up through parents and owners, so an active dialog owned by this
// window counts too. If no window of this thread is active the answer is false.
bool CKeyListCtrl::TopLevelIsActive() const {
    HWND root = ::GetAncestor(m_hWnd, GA_ROOT);
    for (HWND h = ::GetActiveWindow(); h; h = ::GetParent(h))
        if (h == root) return true;
    return false;
}

// ---- mouse ----

void CKeyListCtrl::OnMouseMove(WPARAM keys, POINT point) {
    (void)keys;
    if (m_dragging) {
        POINT screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        ::ImageList_DragMove(screen.x, screen.y);
        ::ImageList_DragShowNolock(FALSE);
        // The drag image is hidden while a list under the pointer repaints, because painting
        // beneath it would leave traces.
        m_dropTarget = ::WindowFromPoint(screen);
        if (auto* target = dynamic_cast<CKeyListCtrl*>(FromHandle(m_dropTarget))) ::UpdateWindow(target->Handle());
        ::ImageList_DragShowNolock(TRUE);
        return;
    }
    // Windows also sends this message when the pointer has not moved, for instance after a window
    // appears under it; acting on that would update the pop-up again and again.
    if (point.x == m_lastPointer.x && point.y == m_lastPointer.y) return;
    // Leaves before the position is stored, so the first move after activation is still seen as a
    // change.
    if (!TopLevelIsActive()) return;
    m_lastPointer = point;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    hotRow = ::PtInRect(&client, point) ? RowAtY(point.y) : -1;
    // Scrolls a row that is partly visible fully into view before its rectangle is used for the
    // pop-up.
    if (hotRow >= 0) Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(hotRow), FALSE);
    UpdateTip(hotRow);
}

void CKeyListCtrl::OnLButtonDown(WPARAM keys, LPARAM lp) {
    // The control tracks the button with a capture of its own, so the one for the pop-up is given
    // up first and taken again afterwards.
    ReleaseTipCapture();
    CallDefault(WM_LBUTTONDOWN, keys, lp);
    // The default handling may already have begun a drag, which hides the pop-up and owns the
    // capture. Otherwise the pop-up is redrawn, since the click changes its colours.
    if (m_tip && m_tip->Visible() && !m_dragging) {
        ::InvalidateRect(m_tip->Handle(), nullptr, FALSE);
        CaptureForTip();
    }
    // A click anywhere along a row selects it, not only on its first column.
    SelectRow(RowAtY(GET_Y_LPARAM(lp)), true);
}

void CKeyListCtrl::OnBeginDrag(const NMLISTVIEW& info) {
    ReleaseTipCapture();
    HideTip();
    // Kept until the button goes up, when OnLButtonUp moves this row.
    m_dragRow = info.iItem;
    if (m_dragImage) {
        ::ImageList_Destroy(m_dragImage);
        m_dragImage = nullptr;
    }
    POINT origin = {0, 0};
    m_dragImage = reinterpret_cast<HIMAGELIST>(
        Send(LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(m_dragRow), reinterpret_cast<LPARAM>(&origin)));
    POINT at = info.ptAction;
    ::ClientToScreen(m_hWnd, &at);  // the desktop window takes screen coordinates
    // A drag without an image still works; there is just nothing to see moving.
    if (m_dragImage) {
        ::ImageList_BeginDrag(m_dragImage, 0, 8, 8);
        ::ImageList_DragEnter(::GetDesktopWindow(), at.x, at.y);
    }
    m_dragging = true;
    m_dropTarget = m_hWnd;
    ::SetCapture(m_hWnd);
}

void CKeyListCtrl::OnLButtonUp(POINT point) {
    // Cleared before the capture is released and before the row moves, so that messages sent
    // meanwhile are not taken for part of the drag.
    m_dragging = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (m_dragImage) {
        ::ImageList_DragLeave(::GetDesktopWindow());
        ::ImageList_EndDrag();
    }
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    HWND under = ::WindowFromPoint(screen);
    auto* target = dynamic_cast<CKeyListCtrl*>(FromHandle(under));
    // The cast gives null over a window that is not such a list. A drop there or on the list
    // itself changes nothing.
    if (target && target != this) MoveRowTo(*target, m_dragRow);
}

// Tells whether one more row may come in: maxItems limits the number of rows, with -1 for no
// limit, and maxKeyIdText the key ID texts taken together, with a negative value for no limit.
bool CKeyListCtrl::Takes(std::string_view keyId) const {
    if (maxItems != -1 && Count() >= maxItems) return false;
    if (maxKeyIdText < 0) return true;
    std::vector<std::string_view> held;
    for (int row = 0; row < Count(); ++row) held.push_back(Text(row, 1));
    return MemberKeyIdsFit(held, keyId, static_cast<size_t>(maxKeyIdText));
}

// Moves one row with its selection and focus; select forces the selection on. False means that
// nothing moved.
bool CKeyListCtrl::MoveRowTo(CKeyListCtrl& target, int row, bool select) {
    if (&target == this || row < 0 || row >= Count()) return false;
    if (!target.Takes(Text(row, 1))) return false;
    KeyListRow moved = TakeRowState(row);
    if (select) moved.state |= LVIS_SELECTED;
    int at = target.AppendRow(moved);
    target.Send(LVM_REDRAWITEMS, static_cast<WPARAM>(at), static_cast<LPARAM>(at));
    ::UpdateWindow(target.Handle());
    // Deleted last, so the row is still here if adding it to the target fails.
    DeleteRow(row);
    return true;
}

// Moves rows in the given order and returns how many went. Selection does not travel with them.
// The list must not name a position twice: the target would get two copies for one row deleted
// here.
int CKeyListCtrl::MoveRowsTo(CKeyListCtrl& target, const std::vector<int>& rows) {
    if (&target == this) return 0;
    std::vector<int> moved;
    for (int row : rows) {
        if (row < 0 || row >= Count()) continue;
        // Stops at the first row the target refuses, so what has moved is the front part of the
        // list.
        if (!target.Takes(Text(row, 1))) break;
        target.PushRow(Row(row));
        moved.push_back(row);
    }
    target.RefreshCount();
    // The rows leave in one go at the end; deleting inside the loop would shift the positions
    // still to come.
    DeleteRows(moved);
    return static_cast<int>(moved.size());
}
