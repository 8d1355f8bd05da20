/*
 * Lays out a key ring as the text PGP prints for viewing, checking and adding keys.
 * RingListingText and RingCheckText pick the keys that match a user ID and return the text with an
 * exit code, while AddedKeysText reports what AddKeys counted. They share the helpers for key and
 * signature lines, which keep the columns in step. The ring is read but not changed, and validity
 * is not worked out here, so UpdateTrust must have run on the ring before its check table is
 * printed.
 */
#include "adapter/pgp_ring_text.h"

#include <cstdio>

namespace {

const char kUnknownSigner[] = "(Unknown signator, can't be checked)";

// An ID that is not 16 digits long, such as the empty signer of an unreadable signature, comes
// back as it is.
std::string Short(const std::string& keyId64) {
    return keyId64.size() == 16 ? keyId64.substr(8) : keyId64;
}

// The signer's first user ID stands for it; a signer that is not on the ring, or has no user ID
// there, gets the fixed text.
std::string SignerName(const KeyRing& ring, const RingSig& s) {
    const RingEntry* k = ring.Find(s.signer);
    return k && !k->uids.empty() ? k->uids[0].text : kUnknownSigner;
}

// "pub   768/F78CC57D 2026/12/23 " with the mark after "pub".
std::string Head(const RingEntry& key, char mark) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%c %4u/%s %s ", key.secret ? "sec" : "pub", mark, key.info.bits,
                  key.info.ShortId().c_str(), PgpDate(key.info.created).c_str());
    return buf;
}

// The date with its blanks takes 1 + 10 + 2 = 13 columns, as many as the blanks that replace it,
// so signer names line up in both forms. The ten columns before the key ID put it under the one in
// Head.
std::string SigLine(const KeyRing& ring, const RingSig& s, char mark, bool dated) {
    const std::string when = dated ? " " + PgpDate(s.time) + "  " : std::string(13, ' ');
    return "sig" + std::string(1, mark) + "      " + Short(s.signer) + when + SignerName(ring, s) + "\n";
}

// The longest words, "undefined" and "untrusted", have 9 letters, so resize pads but cuts nothing.
std::string Padded(const char* word) {
    std::string w = word;
    w.resize(9, ' ');
    return w;
}

// As wide as Head's text: 5 for "pub" with mark and blank, 4 for the bits, 1 for the slash, 8 for
// the ID, 1, 10 for the date and 1 make 30. Further user IDs thus stand under the first.
const std::string kIndent(30, ' ');

}  // namespace

std::string RingKeyListing(const KeyRing& ring, const RingEntry& key, bool fingerprint, bool signatures) {
    std::string out = Head(key, key.info.disabled ? '-' : ' ');
    std::string after = fingerprint ? "            Key fingerprint = " + key.info.fingerprint + "\n" : "";
    // A revoked key's first user ID goes below the revocation line; the fingerprint follows it.
    if (key.info.revoked) out += "*** KEY REVOKED ***\n" + std::string(key.uids.empty() ? "" : kIndent);
    bool first = true;
    for (const RingUid& u : key.uids) {
        // The first user ID needs no indent, because Head, or the indent after the revocation
        // line, has already brought the line to its column.
        out += (first ? "" : kIndent) + u.text + "\n";
        if (first) out += after;
        first = false;
        if (signatures)
            for (const RingSig& s : u.sigs) out += SigLine(ring, s, ' ', false);
    }
    // first is still true when the key has no user ID. The line of Head must then be ended here,
    // unless the revocation line has done so, and the fingerprint is still due.
    if (first) out += (key.info.revoked ? "" : "\n") + after;
    return out;
}

// A key without user IDs gives an empty name on the first line.
std::string KeyForUserIdText(const RingEntry& key) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%u-bit key, key ID %s, created %s\n", key.info.bits, key.info.ShortId().c_str(),
                  PgpDate(key.info.created).c_str());
    std::string out = "Key for user ID: " + (key.uids.empty() ? std::string() : key.uids[0].text) + "\n" + buf;
    for (size_t i = 1; i < key.uids.size(); ++i) out += "Also known as: " + key.uids[i].text + "\n";
    if (key.info.revoked) out += "Key has been revoked.\n";
    return out;
}

namespace {

std::string RingHeader(const std::string& ringName, const std::string& userId) {
    std::string out = "\nKey ring: '" + ringName + "'";
    if (!userId.empty()) out += ", looking for user ID \"" + userId + "\".";
    return out + "\nType Bits/KeyID    Date       User ID\n";
}

// The key line of -kc and of -ka's check: a revoked key's user ID is indented two more.
std::string CheckedKey(const KeyRing& ring, const RingEntry& key, const CheckMarks& marks, bool allUids) {
    std::string out = Head(key, ' ');
    if (key.info.revoked) out += "*** KEY REVOKED ***\n" + kIndent + "  ";
    if (key.uids.empty()) out += "\n";
    for (size_t i = 0; i < key.uids.size(); ++i) {
        const RingUid& u = key.uids[i];
        if (i == 0) out += u.text + "\n";
        else if (allUids) out += kIndent + u.text + "\n";
        // This stands outside the choice above: without allUids the further user IDs are not
        // printed, but their certifications are.
        for (const RingSig& s : u.sigs) out += SigLine(ring, s, MarkOf(marks, key, &u, s), true);
    }
    return out;
}

}  // namespace

PgpText RingListingText(const KeyRing& ring, const std::string& ringName, const std::string& userId,
                        bool fingerprint, bool signatures) {
    PgpText t;
    t.out = RingHeader(ringName, userId);
    int n = 0;
    // Unreadable keys are neither shown nor counted.
    for (const RingEntry& k : ring.keys)
        if (!k.info.keyId64.empty() && KeyMatches(k.info, userId)) {
            t.out += RingKeyListing(ring, k, fingerprint, signatures);
            ++n;
        }
    t.out += n == 1 ? "1 matching key found.\n" : std::to_string(n) + " matching keys found.\n";
    // As PGP 2.6.3i: 0 for one match (or a whole listing), 1 for several, 67 for none.
    t.exitCode = n == 0 ? kExitNoMatchingKey : n > 1 && !userId.empty() ? 1 : 0;
    return t;
}

PgpText RingCheckText(const KeyRing& ring, const CheckMarks& marks, const std::string& ringName,
                      const std::string& userId) {
    PgpText t;
    t.out = RingHeader(ringName, userId);
    // Filled in the same loop as the listing but kept apart, since it comes after the last key.
    std::string table;
    int n = 0;
    for (const RingEntry& k : ring.keys) {
        if (k.info.keyId64.empty() || !KeyMatches(k.info, userId)) continue;
        ++n;
        t.out += CheckedKey(ring, k, marks, true);
        for (size_t i = 0; i < k.uids.size(); ++i) {
            const RingUid& u = k.uids[i];
            if (i == 0) {
                // Revoked goes before buckstop: a key that is both shows '#'.
                const char mark = k.info.revoked ? '#' : (k.trust & kKeyBuckstop) ? '*' : ' ';
                table += std::string(1, mark) + " " + k.info.ShortId() + " " + Padded(OwnerTrustWord(k.trust)) + " " +
                         Padded(ValidityWord(u.trust)) + " " + u.text + "\n";
            } else {
                // The 21 blanks reach the Validity column: mark, blank, 8 for the ID, blank, 9 for
                // the trust word and blank. The name starts one column further right than the
                // first user ID's.
                table += std::string(21, ' ') + Padded(ValidityWord(u.trust)) + "  " + u.text + "\n";
            }
            for (const RingSig& s : u.sigs)
                table += std::string(1, (s.trust & kSigContig) ? 'c' : ' ') + std::string(10, ' ') +
                         Padded(OwnerTrustWord(s.trust)) + std::string(12, ' ') + SignerName(ring, s) + "\n";
        }
    }
    // No match ends here with its own exit code, before the table heading.
    if (n == 0) {
        t.out += "0 matching keys found.\n";
        t.exitCode = kExitKeyCheck;
        return t;
    }
    t.out += "\n";
    // The table is printed for a whole ring; a search for one user ID ends with the listing.
    if (userId.empty()) t.out += "  KeyID    Trust     Validity  User ID\n" + table;
    return t;
}

// ring must be the one AddKeys has already changed, because the keys are looked up in it by ID.
// The pointers in shown lead into it.
std::string AddedKeysText(const KeyRing& ring, const AddCount& added, const CheckMarks& marks) {
    std::string out = "\nLooking for new keys...\n";
    std::vector<const RingEntry*> shown;
    // New keys come first, then the updated ones. AddKeys puts a key into just one of the two
    // lists.
    for (const std::vector<std::string>* ids : {&added.newKeys, &added.updatedKeys})
        for (const std::string& id : *ids)
            if (const RingEntry* k = ring.Find(id)) shown.push_back(k);
    if (shown.empty()) return out + "No new keys or signatures in keyfile.\n";
    for (const RingEntry* k : shown) {
        out += Head(*k, k->info.revoked ? '#' : k->info.disabled ? '-' : ' ') + " " +
               (k->uids.empty() ? std::string() : k->uids[0].text) + "\n";
        out += "Updated keyID: 0x" + k->info.ShortId() + "\n";
        if (k->info.revoked) out += "Key has been revoked.\n";
    }
    out += "\nChecking signatures...\n";
    for (const RingEntry* k : shown) out += CheckedKey(ring, *k, marks, false);
    out += "\n\nKeyfile contains:\n";
    char buf[64];
    const std::pair<int, const char*> counts[] = {{added.keys, "new key(s)"},
                                                  {added.sigs, "new signatures(s)"},
                                                  {added.uids, "new user ID(s)"},
                                                  {added.revocations, "new revocation(s)"}};
    // A count of zero gets no line.
    for (const auto& c : counts)
        if (c.first > 0) {
            std::snprintf(buf, sizeof buf, "%4d %s\n", c.first, c.second);
            out += buf;
        }
    return out;
}
