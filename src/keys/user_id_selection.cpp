#include "keys/user_id_selection.h"

#include "keys/key_ring_entry.h"
#include "pgp/batch_file.h"

namespace {

void AppendPiece(std::string& result, const std::string& piece) {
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
            if (const GroupRecord* g = FindGroupExactly(groups, row.userId.substr(0, kGroupNameMax)))
                AppendPiece(result, g->Members());
        } else {
            // A user ID that cannot stand in quotes on PGP's command line, or that PGP would take
            // for an option, is named by its key.
            bool byKey = useKeyIds || !FitsBatchArgument(row.userId);
            AppendQuoted(result, byKey ? row.keyId : row.userId);
        }
    }
    return result;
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
}

void UserIdPairs::Add(const std::string& userId, const std::string& keyId) {
    m_userIds.push_back(userId);
    m_keyIds.push_back(keyId);
}

std::string UserIdPairs::TextFor(const std::string& editText, bool useKeyIds) const {
    if ((!useKeyIds && FitsBatchArgument(editText)) || m_userIds.empty() || editText.empty()) return editText;
    for (size_t i = 0; i < m_userIds.size(); ++i)
        if (m_userIds[i] == editText) return m_keyIds[i];
    return editText;
}

bool UserIdPairs::RemoveUserId(const std::string& userId) {
    for (size_t i = 0; i < m_userIds.size(); ++i) {
        if (m_userIds[i] == userId) {
            m_userIds.erase(m_userIds.begin() + static_cast<long>(i));
            m_keyIds.erase(m_keyIds.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

std::string UserIdPairs::KeyIdToUserId(const std::string& keyId) const {
    for (size_t i = 0; i < m_keyIds.size(); ++i)
        if (m_keyIds[i] == keyId) return m_userIds[i];
    return std::string();
}
