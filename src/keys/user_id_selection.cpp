/*
 * Turns chosen key rows, or the text of a drop-down, into the text that names keys to PGP, and
 * words the refusal of expired ones. BuildUserIdResult works on list rows; UserIdPairs holds user
 * IDs and key IDs in two stores matched by index. UserIdIndex keeps only positions into those
 * pairs, sorted by user ID, so it must be built again after pairs are added, and Removed must be
 * called with the same index after a pair is taken out. Otherwise its positions name the wrong
 * pairs.
 */
#include "keys/user_id_selection.h"

#include <algorithm>

#include "keys/key_list_sort.h"
#include "keys/key_ring_entry.h"
#include "pgp/batch_file.h"

namespace {

void AppendPiece(std::string& result, const std::string& piece) {
    // Without this a group with no members would leave a stray blank in the result.
    if (piece.empty()) return;
    if (!result.empty()) result += ' ';
    result += piece;
}

const GroupRecord* FindGroupExactly(const std::vector<GroupRecord>& groups, const std::string& name) {
    for (const GroupRecord& g : groups)
        if (g.Name() == name) return &g;
    return nullptr;
}

} // namespace

std::string BuildUserIdResult(const std::vector<SelectedKeyRow>& rows, bool useKeyIds,
                              const std::vector<GroupRecord>& groups) {
    std::string result;
    for (const SelectedKeyRow& row : rows) {
        if (row.image == int(KeyKind::Group)) {
            // The row's text is cut to kGroupNameMax first, so a longer one is matched by its
            // beginning.
            if (const GroupRecord* g = FindGroupExactly(groups, row.userId.substr(0, kGroupNameMax)))
                AppendPiece(result, g->Members());
        } else {
            // A user ID that cannot stand in quotes on PGP's command line, or that PGP would take
            // for an option, is named by its key; today's keys always are, by their fingerprint.
            bool byKey = useKeyIds || !FitsBatchArgument(row.userId) || IsFingerprintId(row.keyId);
            AppendQuoted(result, byKey ? row.keyId : row.userId);
        }
    }
    return result;
}

// Goes through the rows in list order and names expired keys from two sources: rows that are
// expired themselves, and members of chosen groups found by key ID in expired.
std::string ExpiredRecipientsMessage(const std::vector<SelectedKeyRow>& rows, const std::vector<GroupRecord>& groups,
                                     const std::vector<SelectedKeyRow>& expired) {
    std::string listed;
    size_t count = 0;
    auto name = [&](const SelectedKeyRow& row) {
        std::string line = "\n" + row.userId.substr(0, 200) + " (" + ShownKeyId(row.keyId) + ")";
        // The line break at both ends makes this a match of whole lines, so an entry that is
        // merely part of a longer one is not taken for a repeat. A repeat does not raise count,
        // which chooses between singular and plural below.
        if ((listed + "\n").find(line + "\n") != std::string::npos) return;  // chosen and in a group
        listed += line;
        ++count;
    };
    for (const SelectedKeyRow& row : rows) {
        if (row.image == int(KeyKind::Expired)) name(row);
        if (row.image != int(KeyKind::Group) || expired.empty()) continue;
        const GroupRecord* g = FindGroupExactly(groups, row.userId.substr(0, kGroupNameMax));
        if (!g) continue;
        for (const std::string& member : SplitMemberKeyIds(g->Members())) {
            for (const SelectedKeyRow& e : expired) {
                if (e.keyId == member) {
                    name(e);
                    break;
                }
            }
        }
    }
    if (listed.empty()) return listed;
    return std::string(count == 1 ? "This key has" : "These keys have") + " expired and cannot be used to encrypt:" + listed +
           "\nChoose another key, or ask its owner for a renewed one.";
}

void AppendQuoted(std::string& result, const std::string& text) {
    if (!result.empty()) result += ' ';
    result += '"';
    result += text;
    result += '"';
}

void UserIdPairs::Clear() {
    m_userIds.clear();
    m_keyIds.clear();
    m_anyFingerprint = false;
    m_expired.clear();
}

void UserIdPairs::Add(const std::string& userId, const std::string& keyId, bool expired) {
    m_userIds.push_back(std::string(userId));
    try {
        m_keyIds.push_back(std::string(keyId));
        m_anyFingerprint = m_anyFingerprint || IsFingerprintId(keyId);
        if (expired) m_expired.push_back({int(KeyKind::Expired), userId, keyId});
    } catch (...) {
        m_userIds.pop_back();  // the two stay the same length
        // If the key ID went in and a later step threw, the key IDs are now one longer and lose
        // their last entry too; if adding the key ID itself threw, the sizes already agree.
        // m_anyFingerprint may stay set, which costs TextFor a search but does not change its
        // answer.
        if (m_keyIds.size() > m_userIds.size()) m_keyIds.pop_back();
        throw;
    }
}

std::string UserIdPairs::ExpiredRefusal(const std::string& handedText) const {
    for (const SelectedKeyRow& key : m_expired) {
        if (handedText == key.keyId || handedText == key.userId ||
            CompareTextNoCase(handedText, ShownKeyId(key.keyId)) == 0)
            return ExpiredRecipientsMessage({key});
    }
    return std::string();
}

std::string UserIdPairs::TextFor(const std::string& editText, bool useKeyIds) const {
    bool byText = !useKeyIds && FitsBatchArgument(editText);
    // When the text may be handed on as it is and no pair has a fingerprint, no match could change
    // the answer, so the search through the pairs is skipped.
    if ((byText && !m_anyFingerprint) || m_userIds.empty() || editText.empty()) return editText;
    for (size_t i = 0; i < m_userIds.size(); ++i)
        if (m_userIds[i] == editText) return byText && !IsFingerprintId(m_keyIds[i]) ? editText : m_keyIds[i];
    return editText;
}

bool UserIdPairs::RemoveUserId(const std::string& userId) {
    size_t i = FindUserId(userId);
    if (i == Count()) return false;
    RemoveAt(i);
    return true;
}

size_t UserIdPairs::FindUserId(const std::string& userId) const {
    for (size_t i = 0; i < m_userIds.size(); ++i)
        if (m_userIds[i] == userId) return i;
    return m_userIds.size();
}

// Moves each later pair down one place in both stores, which keeps the order and the matching
// indices. The time taken grows with the number of pairs behind index.
void UserIdPairs::RemoveAt(size_t index) {
    if (index >= m_userIds.size()) return;
    for (size_t i = index; i + 1 < m_userIds.size(); ++i) {
        m_userIds[i] = std::move(m_userIds[i + 1]);
        m_keyIds[i] = std::move(m_keyIds[i + 1]);
    }
    m_userIds.pop_back();
    m_keyIds.pop_back();
}

std::string UserIdPairs::KeyIdToUserId(const std::string& keyId) const {
    for (size_t i = 0; i < m_keyIds.size(); ++i)
        if (m_keyIds[i] == keyId) return m_userIds[i];
    return std::string();
}

void UserIdIndex::Build(const UserIdPairs& pairs) {
    // The views point into the strings held by pairs and are needed only for the sort; what is
    // kept are positions.
    std::vector<std::string_view> texts(pairs.Count());
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = pairs.UserIdAt(i);
    m_sorted = OrderKeyTexts(texts, {}, KeySortKind::Text, true);
}

std::vector<size_t> UserIdIndex::Starting(const UserIdPairs& pairs, const std::string& head, size_t limit) const {
    // Texts that start with head follow one another in this order, from the first not below it.
    auto first = std::lower_bound(m_sorted.begin(), m_sorted.end(), head, [&](uint32_t i, const std::string& h) {
        return i < pairs.Count() && CompareTextNoCase(pairs.UserIdAt(i), h) < 0;
    });
    std::vector<size_t> found;
    for (auto it = first; it != m_sorted.end() && found.size() < limit; ++it) {
        if (*it >= pairs.Count() || !StartsWithNoCase(pairs.UserIdAt(*it), head)) break;
        found.push_back(*it);
    }
    return found;
}

void UserIdIndex::Removed(size_t index) {
    size_t kept = 0;
    for (uint32_t i : m_sorted) {
        if (i == index) continue;
        // Written in place, as kept never overtakes the entry being read. Removing 1 from {2, 0,
        // 3, 1} gives {1, 0, 2}: larger positions drop by one and the sorted order stays, so no
        // new sort is needed.
        m_sorted[kept++] = i > index ? i - 1 : i;
    }
    m_sorted.resize(kept);
}
