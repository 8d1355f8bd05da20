// The list of keys shown everywhere in Corvane: user ID dialog, key ring windows and the group
// editor. A report-mode list view taken over from its dialog. Its rows live here (the control
// is virtual, LVS_OWNERDATA, so a million keys show and sort at once); the control keeps only
// the selection and focus, which sorting and moving carry along with the rows. The rows stay
// where the reader put them; the order shown is a table of row numbers, which a sort rewrites.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keys/key_list_sort.h"
#include "keys/key_ring_entry.h"
#include "keys/key_row_table.h"
#include "ui/subclass_window.h"

class CKeyTipWnd;

class CKeyListCtrl : public CSubclassWindow, public KeyRingSink {
public:
    CKeyListCtrl();
    ~CKeyListCtrl() override;

    std::string keyRingPath;
    bool namesOnly = false;
    bool primaryOnly = true;   // Reload reads every user ID when false
    bool contextMenus = true;  // a right click only selects when false
    bool dragEnabled = false;
    bool groupsShown = true;   // groups are listed; "New group..." is offered
    int maxItems = -1;         // a drop is refused once the list holds this many rows; -1 no limit
    int maxKeyIdText = -1;     // ... or once the rows' key IDs, one blank between, would pass this length

    int menuRow = -1;          // the row the open or last context menu applies to
    int hotRow = -1;           // the row under the mouse pointer
    KeySortState sort;

    // The four columns "User ID", "Key ID", "Trust", "Size"; the first gets what the others leave.
    void InstallColumns();
    // The fifth column, "Kind", shown while the list holds one of today's keys: it is taken from
    // the first column's room and given back when it goes.
    static constexpr int kKindColumn = kKeyListColumns;
    static constexpr int kKindColumnWidth = 55;
    void ShowKindColumn(bool shown);
    // The width of the columns after "Size" (0 when there are none).
    int KindColumnWidth() const;
    // The arrow in the header of the column the rows are sorted by; none when they are not.
    void ShowSortArrow(bool sorted);
    void SetImageList(HIMAGELIST images);

    // Re-reads the key ring into the list in file order; the reader's message row on failure.
    bool Reload();
    // One row per stored recipient group after the key rows.
    void AddGroups();
    bool SortItems(int column, bool ascending, int first, int last, KeySortKind kind);
    // Sets or clears window style bits and re-applies the frame.
    void SetStyle(DWORD bits, bool on);
    // The row's label rectangle, widened to hold its whole column 0 text.
    virtual bool GetTipRect(int row, RECT& rect);

    // ---- rows ----
    int Count() const { return static_cast<int>(m_order.size()); }
    // The text of a shown row's column, valid until the rows change; empty outside the table.
    std::string_view Text(int row, int column) const;
    // A copy of a shown row, state bits 0.
    KeyListRow Row(int row) const { return m_rows.Get(m_order[static_cast<size_t>(row)]); }
    std::string ItemText(int row, int column) const;
    // The text the control shows: a fingerprint's short key ID in column 1 (made in room).
    std::string_view ShownText(int row, int column, std::string& room) const;
    int ItemImage(int row) const;
    // Appends a row (its selection and focus bits included) and returns its index.
    int AppendRow(const KeyListRow& row);
    void DeleteRow(int row);
    // Deletes several rows at once (shown positions, any order); the rest keep their order.
    void DeleteRows(std::vector<int> rows);
    // A copy of the row with the control's current selection and focus bits.
    KeyListRow TakeRowState(int row) const;
    bool IsSelected(int row) const;
    std::vector<int> SelectedRows() const;
    void SelectRow(int row, bool focus);
    // The row whose band holds client y (any x), or -1.
    int RowAtY(int y) const;

    // Whether a row with that key ID may be added (maxItems, maxKeyIdText).
    bool Takes(std::string_view keyId) const;
    // Moves a row into another key list (drag and drop): refused when the target is full.
    // The moved row is selected there unless select is false.
    bool MoveRowTo(CKeyListCtrl& target, int row, bool select = true);
    // Moves rows, unselected, in the given order, as far as the target takes them; the number moved.
    int MoveRowsTo(CKeyListCtrl& target, const std::vector<int>& rows);

    // ---- commands ----
    // The context-menu commands; the group commands (New, Edit, Delete) as well.
    void RunCommand(WORD id);
    void NewGroup();
    void EditGroup();
    void DeleteGroup();
    void OpenGroupEditor(const std::string& name);
    // Re-reads rows, and groups when shown.
    void ReloadRows();
    // ReloadRows, then shows a hidden parent again.
    void ReloadAll();

    // Where key commands go; tests put their own here. Null: the main window's procedure engine.
    using ProcedureHook = bool (*)(int code, const std::string& userIds, HWND parent);
    static ProcedureHook procedureHook;

    // ---- sink of the key ring reader ----
    void Clear() override;
    void Add(const KeyRingEntry& entry) override;

    // The window that contains the list.
    HWND ParentWindow() const { return ::GetParent(m_hWnd); }
    // The pop-up with the full row text (null before its first use).
    CKeyTipWnd* Tip() const { return m_tip.get(); }
    void UpdateTip(int row);
    void HideTip();
    // Draws one row into the pop-up (the list is not owner-drawn).
    void DrawTipRow(HDC dc, const RECT& rect, int row);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    bool OnReflectedNotify(NMHDR* header, LRESULT& result) override;
    void OnDetached() override;

private:
    void OnHeaderClick(int column, int button);
    // Typing the start of a user ID selects it; false leaves the character to the list view.
    bool OnTypedChar(unsigned char ch);
    void OnRightClick();
    void OnBeginDrag(const NMLISTVIEW& info);
    void OnMouseMove(WPARAM keys, POINT point);
    void OnLButtonDown(WPARAM keys, LPARAM lp);
    void OnLButtonUp(POINT point);
    void OnGetDispInfo(NMLVDISPINFOA& info);
    void OnGetDispInfoW(NMLVDISPINFOW& info);
    // The row the typed text names (LVN_ODFINDITEM), or -1.
    int FindRow(UINT flags, const std::string& wanted, int from, bool hasText) const;
    void ReleaseTipCapture();
    void CaptureForTip();
    bool TopLevelIsActive() const;
    void RefreshCount();
    void PushRow(const KeyListRow& row);
    void ReserveOrderRoom();
    // The selected and focused rows, as positions; ClearStates deselects them in the control.
    struct RowStates {
        std::vector<int> selected;
        int focused = -1;
    };
    RowStates CaptureStates() const;
    void ClearStates(const RowStates& states);

    KeyRowTable m_rows;                // in the order read or added
    std::vector<uint32_t> m_order;     // m_order[i]: the row shown at position i
    POINT m_lastPointer;
    bool m_captured = false;
    int m_dragRow = 0;
    bool m_dragging = false;
    HIMAGELIST m_dragImage = nullptr;
    HWND m_dropTarget = nullptr;
    std::unique_ptr<CKeyTipWnd> m_tip;
    static constexpr DWORD kTypingPauseMs = 1000;  // a longer pause starts a new search
    std::string m_typed;
    DWORD m_typedAt = 0;
    bool m_anyModern = false;          // some row holds one of today's keys
};

// The image list every window that shows keys gives its lists: the five key icons, 16 by 16,
// in KeyKind order. The caller destroys it.
HIMAGELIST CreateKeyImageList();
