// The editable user ID drop-down of the simple user ID dialog. The drop-down list is sorted;
// the user ID / key ID pairs behind it keep the order of the key ring.
#pragma once

#include <string>

#include "keys/key_ring_entry.h"
#include "keys/user_id_selection.h"
#include "ui/subclass_window.h"

class CUserIdCombo : public CSubclassWindow, public KeyRingSink {
public:
    bool useKeyIds = false;

    void Clear() override;
    void Add(const KeyRingEntry& entry) override;

    // The edit text, or the key ID of the entry it names when useKeyIds is set.
    std::string GetText() const;
    // Removes the selected entry from the list and its pair; nothing when none is selected.
    void TakeSelected();
    // The user ID of the entry with that key ID, or "" when there is none.
    void KeyIdToUserId(std::string& text) const;

    const UserIdPairs& Pairs() const { return m_pairs; }

private:
    UserIdPairs m_pairs;
};
