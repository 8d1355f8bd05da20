// The editable user ID drop-down of the simple user ID dialog. The drop-down list is sorted;
// the user ID / key ID pairs behind it keep the order of the key ring. A ring of up to
// kFullListMax entries is listed whole; in a longer one the list holds the entries that start
// with the typed text (kShownMax at most) and follows the typing, so that a million keys open
// and answer at once.
#pragma once

#include <string>

#include "keys/key_ring_entry.h"
#include "keys/user_id_selection.h"
#include "ui/subclass_window.h"

class CUserIdCombo : public CSubclassWindow, public KeyRingSink {
public:
    static constexpr size_t kFullListMax = 5000;
    static constexpr size_t kShownMax = 100;

    bool useKeyIds = false;

    void Clear() override;
    void Add(const KeyRingEntry& entry) override;

    // The edit text, or the key ID of the entry it names when useKeyIds is set.
    std::string GetText() const;
    // Removes the selected entry from the list and its pair; nothing when none is selected.
    void TakeSelected();
    // The user ID of the entry with that key ID, or "" when there is none.
    void KeyIdToUserId(std::string& text) const;

    // Fills the list once the ring is read (the owner calls it then): every entry, or for a
    // ring too long to list whole the entries that start with the edit text, which the
    // notifications keep following as the user types.
    void FollowText();

    const UserIdPairs& Pairs() const { return m_pairs; }
    // The refusal of the text GetText gave when it names an expired key, else "".
    std::string ExpiredRefusal(const std::string& text) const { return m_pairs.ExpiredRefusal(text); }
    // Whether the list holds only the entries that match the typed text.
    bool Partial() const { return m_partial; }

protected:
    bool OnReflectedCommand(WORD code, LRESULT& result) override;

private:
    void EmptyList();

    UserIdPairs m_pairs;
    UserIdIndex m_index;
    bool m_filled = false;   // the list shows the pairs as they are
    bool m_partial = false;
    bool m_indexed = false;
    std::string m_shownFor;  // the text the list was last filled for
};
