// The text that the user ID dialogs return: quoted user IDs or key IDs separated by one blank,
// recipient groups contributing their stored member key IDs unquoted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keys/block_store.h"
#include "keys/group_record.h"

struct SelectedKeyRow {
    int image = 0;        // KeyKind value
    std::string userId;   // column 0 (the group name on a group row)
    std::string keyId;    // column 1
};

// The result for the selected rows, in list order. A group row adds the members text of the
// stored group of exactly that name (case counts) as it is stored; a group that is gone, or
// has no members, adds nothing. Any other row adds its key ID (useKeyIds) or user ID in quotes;
// a user ID that cannot be handed to PGP as one argument (FitsBatchArgument) gives the row's key ID,
// and a row of today's keys always gives its fingerprint.
std::string BuildUserIdResult(const std::vector<SelectedKeyRow>& rows, bool useKeyIds,
                              const std::vector<GroupRecord>& groups);

// The refusal of expired keys as recipients, naming each (user ID and key ID); "" when no row
// is an expired key. A selected group counts with its stored members: expired lists the rows of
// expired keys in the list, among which its members are looked up by key ID.
std::string ExpiredRecipientsMessage(const std::vector<SelectedKeyRow>& rows,
                                     const std::vector<GroupRecord>& groups = {},
                                     const std::vector<SelectedKeyRow>& expired = {});

// Appends text in double quotes, after one blank when result is not empty.
void AppendQuoted(std::string& result, const std::string& text);

// The user ID / key ID pairs behind the user ID drop-down, in the order they were added.
class UserIdPairs {
public:
    void Clear();
    // expired: the key is one of today's past its expiry date, refused as a recipient.
    void Add(const std::string& userId, const std::string& keyId, bool expired = false);
    bool Empty() const { return m_userIds.empty(); }
    size_t Count() const { return m_userIds.size(); }

    // The text to hand on for the edit text: with useKeyIds, the key ID of the first pair whose
    // user ID equals it (case-sensitive); otherwise, or when none matches, the text itself.
    // A user ID that cannot be handed to PGP as one argument, and one of today's keys (by its
    // fingerprint), is taken by its key ID in either case.
    std::string TextFor(const std::string& editText, bool useKeyIds) const;
    // Removes the first pair with that user ID; false when there is none.
    bool RemoveUserId(const std::string& userId);
    // The index of the first pair with that user ID, or Count() when there is none.
    size_t FindUserId(const std::string& userId) const;
    void RemoveAt(size_t index);
    const std::string& UserIdAt(size_t index) const { return m_userIds[index]; }
    // The user ID of the first pair with that key ID (case-sensitive), "" when none has it.
    std::string KeyIdToUserId(const std::string& keyId) const;
    // The refusal (ExpiredRecipientsMessage) of a text TextFor handed on that names an expired
    // key: its fingerprint, its short key ID (any case) or its user ID; "" for any other text.
    std::string ExpiredRefusal(const std::string& handedText) const;

private:
    // In blocks: a million pairs are read without copying them as the store grows.
    BlockStore<std::string> m_userIds;
    BlockStore<std::string> m_keyIds;
    bool m_anyFingerprint = false;  // some pair names one of today's keys
    std::vector<SelectedKeyRow> m_expired;  // few: kept apart from the pairs
};

// The pairs of a drop-down too long to list whole, sorted by user ID with case ignored (stable),
// so that the ones starting with a typed text are found at once and listed as the user types.
class UserIdIndex {
public:
    void Build(const UserIdPairs& pairs);
    void Clear() { m_sorted.clear(); }
    size_t Count() const { return m_sorted.size(); }
    // Pair indices of up to limit user IDs that start with head (case ignored), in sorted order.
    std::vector<size_t> Starting(const UserIdPairs& pairs, const std::string& head, size_t limit) const;
    // The pair at that index has left the pairs: the later ones move up.
    void Removed(size_t index);

private:
    std::vector<uint32_t> m_sorted;
};
