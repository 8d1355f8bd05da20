/*
 * Carries out the key ring commands: RunKeyCommand picks a handler by the request's action, and
 * the handler's return value becomes the exit code. A handler loads the ring files into memory,
 * finds the key the user ID names, asks its questions, changes the loaded copy and then saves it.
 * A return before the save therefore leaves the ring file as it was. Signature checks and
 * certifications are done by the engine process on ring files it is pointed at, and their results
 * are merged back here. Editing or disabling a key whose ID is also on the secret ring is handed
 * to EditOwnKey or RevokeOwnKey. The Ask functions outside the unnamed namespaces take plain keys
 * and trust bytes, not the command context, so they touch no ring file.
 */
#include "adapter/win32/key_commands.h"

#include <windows.h>

#include <cstdio>

#include "adapter/output_names.h"
#include "adapter/pgp_report.h"
#include "adapter/pgp_ring_text.h"
#include "adapter/win32/console_input.h"
#include "adapter/win32/engine_process.h"
#include "adapter/win32/key_generation.h"
#include "adapter/win32/ring_files.h"
#include "adapter/win32/scratch_home.h"
#include "common/win32/file_exists.h"

namespace {

int Print(const PgpText& t) {
    std::fputs(t.out.c_str(), stdout);
    return t.exitCode;
}

// Returns the code it is given, so that a handler can print its last message and leave in a single
// return statement.
int Say(const std::string& text, int code) {
    // The text goes out with fputs, not as a printf format, because it often holds user IDs and
    // file names in which a percent sign must stay literal.
    std::fputs(text.c_str(), stdout);
    return code;
}

// Gives an empty string when the command named no user ID; further user IDs in the request are not
// looked at here.
std::string UserIdOf(const KeyCommandContext& k) {
    return k.request.userIds.empty() ? std::string() : k.request.userIds[0];
}

// Compares without regard to ASCII case, but lowers just the letters of s, so tail must be given
// in lower case. For example "KEYS.PGP" ends with ".pgp", while a tail of ".PGP" would match
// nothing.
bool EndsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    if (s.size() < t.size()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = s[s.size() - t.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != t[i]) return false;
    }
    return true;
}

// The ring a listing reads: the one named after the user ID, a lone argument that names a ring
// file, or the public ring.
std::string ListedRing(const KeyCommandContext& k, std::string& userId) {
    // userId is an output as well: it is the filter for the listing, and it becomes empty when the
    // argument turns out to be the ring itself.
    userId = UserIdOf(k);
    std::string ring = k.request.secondFile;
    // All three conditions are needed: a user ID that merely ends in ".pgp" stays a user ID unless
    // a file of that name exists, and an explicit second file takes precedence over this guess.
    if (ring.empty() && (EndsWith(userId, ".pgp") || EndsWith(userId, ".bak")) && FileExists(userId)) {
        ring = userId;
        userId.clear();
    }
    if (ring.empty()) return k.pubringPath;
    // A name not found as given is tried under pgpPath. The two are joined without a separator, so
    // pgpPath has to end with one. If neither exists the name is returned unchanged, and List
    // reports it.
    if (!FileExists(ring) && FileExists(k.pgpPath + ring)) ring = k.pgpPath + ring;
    return ring;
}

// Prints the reason itself, so callers just return their own exit code. They must return on false:
// saving after a failed load would replace the unreadable file with whatever little the ring
// object holds.
bool Load(const std::string& path, KeyRing& ring) {
    std::string error;
    if (LoadRing(path, ring, error)) return true;
    std::printf("\n\aKey ring '%s' cannot be read (%s); it is left as it is.\n", path.c_str(), error.c_str());
    return false;
}

// Takes the first match in ring order and passes over entries that have no key ID. The result
// points into ring.keys, so it is valid until that vector is changed or destroyed.
const RingEntry* FindKey(const KeyRing& ring, const std::string& userId) {
    for (const RingEntry& k : ring.keys)
        if (!k.info.keyId64.empty() && KeyMatches(k.info, userId)) return &k;
    return nullptr;
}

std::string NotFound(const std::string& userId, const std::string& ring) {
    return "\n\aKey matching userid '" + userId + "' not found in file '" + ring + "'.\n";
}

// The engine's signature checks of the given keys (all of the ring when none are given).
CheckMarks EngineChecks(const KeyCommandContext& k, const std::string& ringPath, const std::vector<std::string>& ids) {
    // Works on a copy of the setup, so that batch mode and the other ring path apply to this run
    // alone.
    EngineSetup s = k.setup;
    s.batch = true;
    s.pubring = ringPath;
    Args args = CheckSignaturesArgs(s, "");
    // The "0x" prefix makes each argument a key ID, not text to be searched for in user IDs.
    for (const std::string& id : ids) args.push_back("0x" + id);
    EngineRun run = RunEngine(args, nullptr, true);
    return ReadCheckMarks(run.output);
}

int List(const KeyCommandContext& k) {
    std::string userId;
    const std::string path = ListedRing(k, userId);
    // A missing file is caught before Load, so that it gets its own message and not the one for an
    // unreadable ring.
    if (!FileExists(path)) return Say("\n\aCan't open key ring file '" + path + "'\n", kExitKeyView);
    KeyRing ring;
    if (!Load(path, ring)) return kExitKeyView;
    // The plain and fingerprint listings are built from the ring's own contents; from here on the
    // code serves the signature check, which needs the engine.
    if (k.request.action != PgpAction::KeyCheck)
        return Print(RingListingText(ring, path, userId, k.request.action == PgpAction::KeyFingerprint,
                                     k.request.verbose));
    // Collects every matching key, unlike FindKey, which stops at the first.
    std::vector<std::string> ids;
    if (!userId.empty())
        for (const RingEntry& e : ring.keys)
            if (!e.info.keyId64.empty() && KeyMatches(e.info, userId)) ids.push_back(e.info.keyId64);
    // An empty ID list means the whole ring to EngineChecks. When a user ID was given and nothing
    // matched, the engine is therefore not run at all and empty marks are used; otherwise a
    // mistyped name would start a check of all keys.
    const CheckMarks marks = userId.empty() || !ids.empty() ? EngineChecks(k, path, ids) : CheckMarks();
    return Print(RingCheckText(ring, marks, path, userId));
}

int Extract(const KeyCommandContext& k) {
    const std::string userId = UserIdOf(k);
    KeyRing ring;
    if (!Load(k.pubringPath, ring)) return kExitKeyExtract;
    const RingEntry* key = FindKey(ring, userId);
    if (!key) return Say(NotFound(userId, k.pubringPath), kExitKeyExtract);
    const std::string block = ExportKey(*key);
    std::string text = block;
    if (k.request.armor) {
        // The armored form begins with a readable listing of the key, placed ahead of the armor
        // block. Its line ends are written as CR LF, so the loop puts a CR before each LF of the
        // listing.
        text = "Type Bits/KeyID    Date       User ID\r\n";
        for (char c : RingKeyListing(ring, *key, false, false)) {
            if (c == '\n') text += '\r';
            text += c;
        }
        text += "\r\n" + ArmorBlock(block, "PUBLIC KEY BLOCK", nullptr);
    }
    std::string out = k.request.secondFile;
    // Without an output file the key itself goes to standard output. This returns ahead of the
    // progress messages below, which would otherwise be mixed into the key data.
    if (out.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitOk;
    }
    // An armored key always goes to a ".asc" file, whatever extension was asked for.
    if (k.request.armor && !EndsWith(out, ".asc")) out = (HasExtension(out) ? NameStem(out) : out) + ".asc";
    else if (!HasExtension(out)) out += ".pgp";
    std::printf("\nExtracting from key ring: '%s', userid \"%s\".\n", k.pubringPath.c_str(), userId.c_str());
    // In batch mode nobody can answer, so an existing file counts as a refusal and the question is
    // not asked. The name tested is the final one, after the extension was settled: an armored
    // "key" is tested as "key.asc".
    if (FileExists(out) && (k.request.batch || !AskYes("\nOutput file '" + out + "' already exists.  Overwrite (y/N)? ")))
        return Say("\n\aOutput file '" + out + "' already exists.\n", kExitOutputExists);
    if (!WriteWholeFile(out, text)) return Say("\n\aCan't create output file '" + out + "'\n", kExitKeyExtract);
    std::printf("\n%s", KeyForUserIdText(*key).c_str());
    if (k.request.armor) std::printf("\nTransport armor file: %s\n", out.c_str());
    std::printf("\nKey extracted to file '%s'.\n", out.c_str());
    return kExitOk;
}

int Add(const KeyCommandContext& k) {
    const std::string& file = k.request.file;
    if (!FileExists(file)) return Say("\n\aKey file '" + file + "' does not exist.\n", kExitKeyAdd);
    std::string data, error;
    KeyRing found, ring;
    // Reading and parsing share one message; neither has touched the public ring yet.
    if (!ReadWholeFile(file, data) || !ReadKeyFile(data, found, &error))
        return Say("\n\aCould not read key from file '" + file + "'.\n", kExitKeyAdd);
    if (!Load(k.pubringPath, ring)) return kExitKeyAdd;
    // Merges into the loaded ring and reports the IDs of new and of updated keys, which decide
    // whether anything needs checking or saving.
    const AddCount added = AddKeys(ring, found);
    // With nothing new the ring file is not rewritten, and the command still counts as a success.
    if (added.newKeys.empty() && added.updatedKeys.empty()) return Say(AddedKeysText(ring, added, CheckMarks()), kExitOk);
    // The engine checks the signatures on a copy of the new ring; only then is the ring replaced.
    std::vector<std::string> ids = added.newKeys;
    // Updated keys are checked along with the new ones, since they may have gained signatures that
    // have no check result yet.
    ids.insert(ids.end(), added.updatedKeys.begin(), added.updatedKeys.end());
    const std::string staged = NewScratchFile(k.pubringPath);
    if (staged.empty() || !WriteWholeFile(staged, WriteKeyRing(ring))) {
        // A partly written copy is removed on this path too, before the command gives up.
        WipeScratchFile(staged);
        return Say("\n\aCan't create output file to update key ring.\n", kExitKeyAdd);
    }
    // The order matters: the engine reads the staged file, so it may be wiped only after this
    // returns. The marks are then put into the ring in memory, and that ring, not the staged copy,
    // is what gets saved.
    const CheckMarks marks = EngineChecks(k, staged, ids);
    WipeScratchFile(staged);
    ApplyCheckMarks(ring, marks);
    if (!SavePublicRing(k.pubringPath, ring, k.request.trustCounts)) return Say("\n\aKeyring add error. \n", kExitKeyAdd);
    return Say(AddedKeysText(ring, added, marks), kExitOk);
}

// -kd on someone else's key.
int ToggleDisabled(const KeyCommandContext& k, KeyRing& ring, RingEntry& key) {
    // key refers to an entry inside ring, so the switched trust byte is already part of what
    // SaveRing writes. An answer of no returns success without writing.
    if (!AskToToggleDisabled(key, key.trust)) return kExitOk;
    if (!SaveRing(k.pubringPath, ring)) return Say("\n\aUnable to update public key ring.\n", kExitKeyEdit);
    return kExitOk;
}

// The key of the public ring the user ID names; null (PGP's text printed) when there is none.
RingEntry* KeyToEdit(const KeyCommandContext& k, KeyRing& ring) {
    if (!Load(k.pubringPath, ring)) return nullptr;
    // Dropping const is allowed here because the caller's ring is itself not const. The pointer
    // leads into that ring, so the caller must keep it alive and can save its edits by saving the
    // ring.
    RingEntry* key = const_cast<RingEntry*>(FindKey(ring, UserIdOf(k)));
    if (!key) std::fputs(NotFound(UserIdOf(k), k.pubringPath).c_str(), stdout);
    return key;
}

// Ownership is decided by the secret keys listed in the context, not by reading the secret ring
// file again.
bool IsOwnKey(const KeyCommandContext& k, const RingEntry& key) {
    return FindKeyById(k.secring, key.info.keyId64) != nullptr;
}


int Disable(const KeyCommandContext& k) {
    KeyRing ring;
    RingEntry* key = KeyToEdit(k, ring);
    if (!key) return kExitKeyEdit;
    if (!IsOwnKey(k, *key)) return ToggleDisabled(k, ring, *key);
    // An own key is revoked, not just marked disabled. RevokeOwnKey loads the rings itself from
    // the key ID, so the ring loaded here is dropped unsaved.
    return RevokeOwnKey(k, key->info.keyId64);
}

}  // namespace

bool AskToToggleDisabled(const RingEntry& key, uint8_t& trust) {
    std::printf("\n%s", KeyForUserIdText(key).c_str());
    const bool disabled = (trust & kKeyDisabled) != 0;
    if (!AskYes(disabled ? "\nKey is already disabled.\nDo you want to enable this key again (y/N)? "
                         : "\nDisable this key (y/N)? "))
        return false;
    // The exclusive or flips this one bit in either direction and leaves the owner trust and other
    // bits alone. The caller has to save the ring.
    trust = static_cast<uint8_t>(trust ^ kKeyDisabled);
    return true;
}

bool AskOwnerTrust(const RingEntry& key, const std::string& userId, const std::string& ringPath, uint8_t& trust) {
    std::printf("\nEditing userid \"%s\" in key ring: '%s'.\n", userId.c_str(), ringPath.c_str());
    std::printf("\n%s", KeyForUserIdText(key).c_str());
    // Leaves before the question with trust unchanged, so a revoked key cannot be given new owner
    // trust.
    if (key.info.revoked) {
        std::printf("\n\aThis key has been revoked by its owner.\n");
        return false;
    }
    std::printf("\nNo secret key available.  Editing public key trust parameter.\n");
    std::printf("Current trust for this key's owner is: %s\n", OwnerTrustWord(trust));
    std::printf("\nWould you trust \"%s\"\nto act as an introducer and certify other people's public keys to you?\n"
                "(1=I don't know. 2=No. 3=Usually. 4=Yes, always.) ? ",
                key.uids.empty() ? "" : key.uids[0].text.c_str());
    std::string answer;
    if (!ReadLine("", answer) || answer.empty()) return false;
    static const uint8_t values[] = {kOwnerUnknown, kOwnerNever, kOwnerUsually, kOwnerAlways};
    // Just the first character counts, and this range check keeps the index below inside the
    // table. An empty line has already been turned away above, so answer[0] exists.
    if (answer[0] < '1' || answer[0] > '4') return false;
    // Clears the owner trust bits and sets the chosen ones, keeping all bits outside kOwnerMask.
    // The answer "3" gives index 2, which is kOwnerUsually.
    trust = static_cast<uint8_t>((trust & ~kOwnerMask) | values[answer[0] - '1']);
    return true;
}

std::vector<std::string> UserIdsToRemove(const RingEntry& key) {
    std::vector<std::string> gone;
    for (const RingUid& u : key.uids) {
        // Keeps at least one user ID on the key. With three IDs and yes to the first two, 3 - 2 =
        // 1, so the loop ends and the third is not offered. The subtraction cannot wrap, because
        // at most one text is added per user ID.
        if (key.uids.size() - gone.size() <= 1) {
            std::printf("\nNo more user ID's\n");
            break;
        }
        if (AskYes("Remove \"" + u.text + "\" (y/N)? ")) gone.push_back(u.text);
    }
    return gone;
}

namespace {

// Removes one user ID per text in gone, the first that matches. Texts the key does not have are
// skipped, which lets Remove apply the public key's choices to the secret key, whose list may
// differ.
void DropUserIds(RingEntry& key, const std::vector<std::string>& gone) {
    for (const std::string& text : gone)
        for (size_t i = 0; i < key.uids.size(); ++i)
            if (key.uids[i].text == text) {
                key.uids.erase(key.uids.begin() + static_cast<std::ptrdiff_t>(i));
                // The erase has shifted the following elements, so the search for this text has to
                // stop here.
                break;
            }
    key.Refresh();
}

// -kr: the whole key, or (for a key with several user IDs) the user IDs chosen, from the public
// ring and, when asked, from the secret ring.
int Remove(const KeyCommandContext& k) {
    const std::string userId = UserIdOf(k);
    KeyRing pub, sec;
    // Both rings must be readable before any question is asked, so the secret ring's state is
    // known before the public one is changed.
    if (!Load(k.pubringPath, pub) || !Load(k.secringPath, sec)) return kExitKeyRemove;
    std::printf("\nRemoving from key ring: '%s', userid \"%s\".\n", k.pubringPath.c_str(), userId.c_str());
    RingEntry* key = const_cast<RingEntry*>(FindKey(pub, userId));
    if (!key) return Say("\n\aKey not found in key ring '" + k.pubringPath + "'.\n", kExitKeyRemove);
    // Copied because key points into pub.keys and no longer refers to this key after the erase
    // below; the secret ring is searched with the copy.
    const std::string id = key->info.keyId64;
    std::printf("\n%s", KeyForUserIdText(*key).c_str());
    std::vector<std::string> gone;
    const bool whole = key->uids.size() > 1
                           ? AskYes("\nKey has more than one user ID.\nDo you want to remove the whole key (y/N)? ")
                           : AskYes("\nAre you sure you want this key removed (y/N)? ");
    if (!whole) {
        // Nothing is written when a key with a single user ID is to stay, or when no user ID was
        // chosen.
        if (key->uids.size() <= 1 || (gone = UserIdsToRemove(*key)).empty()) return kExitOk;
        DropUserIds(*key, gone);
    } else {
        // The pointer's distance from the start of the vector is the entry's index. No further use
        // of key may follow.
        pub.keys.erase(pub.keys.begin() + (key - pub.keys.data()));
    }
    // The public ring is saved before the secret key is mentioned, so a no to the next question
    // still leaves the public removal in place.
    if (!SavePublicRing(k.pubringPath, pub, k.request.trustCounts)) return Say("\n\aUnable to update public key ring.\n", kExitKeyRemove);
    std::printf(whole ? "\nKey removed from key ring.\n" : "\nUser ID removed from key ring.\n");
    RingEntry* secret = sec.Find(id);
    if (!secret || !AskYes("\nKey or user ID is also present in secret keyring.\n"
                           "Do you also want to remove it from the secret keyring (y/N)? "))
        return kExitOk;
    if (whole) sec.keys.erase(sec.keys.begin() + (secret - sec.keys.data()));
    else DropUserIds(*secret, gone);
    if (!SaveRing(k.secringPath, sec)) return Say("\n\aUnable to update secret key ring.\n", kExitKeyRemove);
    std::printf(whole ? "\nKey removed from secret key ring.\n" : "\nUser ID removed from secret key ring.\n");
    return kExitOk;
}

// -ke on someone else's key: the owner trust, asked as PGP asks it.
int EditTrust(const KeyCommandContext& k) {
    KeyRing ring;
    RingEntry* key = KeyToEdit(k, ring);
    if (!key) return kExitKeyEdit;
    if (IsOwnKey(k, *key)) return EditOwnKey(k, key->info.keyId64);
    // The function writes straight into the ring entry's trust byte. When it returns false the
    // byte is unchanged and the file is not written.
    if (!AskOwnerTrust(*key, UserIdOf(k), k.pubringPath, key->trust)) return kExitKeyEdit;
    if (!SavePublicRing(k.pubringPath, ring, k.request.trustCounts)) return Say("\n\aUnable to update public key ring.\n", kExitKeyEdit);
    std::printf("Public key ring updated.\n");
    return kExitOk;
}


}  // namespace

void SayDefaultSigner() {
    std::printf("You specified no user ID to select your secret key,\nso the default user ID and key will be "
                "the most recently\nadded key on your secret keyring.\n");
}

bool AskToCertify(const std::string& userId, const RingKey& key) {
    std::printf("\nKey for user ID: %s\n", userId.c_str());
    std::printf("%u-bit key, key ID %s, created %s\n", key.bits, key.ShortId().c_str(), PgpDate(key.created).c_str());
    std::printf("          Key fingerprint = %s \n", key.fingerprint.c_str());
    return AskYes("\n\nREAD CAREFULLY:  Based on your own direct first-hand knowledge, are\nyou absolutely certain "
                  "that you are prepared to solemnly certify that\nthe above public key actually belongs to the user "
                  "specified by the\nabove user ID (y/N)? ");
}

namespace {

// -ks: the engine certifies the user ID with the signer's key on copies of the rings in a
// scratch home; the new certification alone is taken into the ring.
int Sign(const KeyCommandContext& k) {
    const std::string userId = UserIdOf(k);
    KeyRing pub, sec;
    if (!Load(k.pubringPath, pub) || !Load(k.secringPath, sec)) return kExitKeySign;
    std::printf("\nA secret key is required to make a signature. \n");
    // The signer is looked up on the secret ring, since its secret key must be there to sign.
    const RingEntry* signer = FindKey(sec, k.request.signer);
    if (!signer)
        return Say(NotFound(k.request.signer, k.secringPath) + "Key signature error. \n", kExitKeySign);
    if (k.request.signer.empty()) SayDefaultSigner();
    const std::string signerId = signer->info.keyId64;
    // From here on keys are compared by key ID, because user ID texts need not be unique.
    const RingEntry* signerPub = pub.Find(signerId);
    if (!signerPub)
        return Say("\nError: Key for signing userid '" + (signer->uids.empty() ? k.request.signer : signer->uids[0].text) +
                       "'\ndoes not appear in public keyring '" + k.pubringPath +
                       "'.\nThus, a signature made with this key cannot be checked on this keyring.\n",
                   kExitKeySign);
    std::printf("\nLooking for key for user '%s':\n", userId.c_str());
    RingEntry* key = const_cast<RingEntry*>(FindKey(pub, userId));
    if (!key || key->uids.empty()) return Say(NotFound(userId, k.pubringPath), kExitKeySign);
    // The user ID that matched (a key ID names the first).
    size_t which = 0;
    // A copy whose user ID list is cut down to one text at a time, so that KeyMatches tells which
    // of the IDs matched. If none is singled out, which stays 0.
    RingEntry one = *key;
    for (size_t i = 0; i < key->uids.size(); ++i) {
        one.info.userIds = {key->uids[i].text};
        if (userId.compare(0, 2, "0x") != 0 && KeyMatches(one.info, userId)) {
            which = i;
            break;
        }
    }
    const std::string signedUid = key->uids[which].text;
    // Looks at the chosen user ID alone: the same signer may still certify another ID of this key.
    // The test comes before the question and the pass phrase, so neither is asked for in vain.
    for (const RingSig& s : key->uids[which].sigs)
        if (s.signer == signerId)
            return Say("\n\aKey is already signed by user '" + signerPub->uids[0].text + "'.\n", kExitKeySign);
    if (!AskToCertify(signedUid, key->info)) return kExitKeySign;
    std::printf("\nYou need a pass phrase to unlock your RSA secret key. \n%s", KeyForUserIdText(*signer).c_str());
    std::string pass;
    ReadPassPhrase(pass);
    // Lives until the function returns, because the engine and the reading of its result both use
    // the files in it.
    ScratchHome home(k.pgpPath);
    std::string secData;
    // The chain stops at the first failure, and ok then keeps the engine from being started on an
    // incomplete home. The public ring is written from memory, the secret ring copied byte for
    // byte.
    bool ok = home.Ok() && WriteWholeFile(home.Path() + "pubring.pgp", WriteKeyRing(pub)) &&
              ReadWholeFile(k.secringPath, secData) && WriteWholeFile(home.Path() + "secring.pgp", secData);
    ZeroText(secData);
    KeyRing result;
    std::string error;
    if (ok) {
        const EngineSetup s = home.Setup(k.setup, true);
        // Both keys are passed by ID, so the engine cannot settle on a different key through a
        // similar name. The run's own result is not looked at; what counts is whether a
        // certification shows up in the ring it leaves.
        RunEngine(SignKeyArgs(s, "0x" + key->info.keyId64, "0x" + signerId), &pass, true);
        ok = LoadRing(s.pubring, result, error);
    }
    ZeroText(pass);
    const RingEntry* signedKey = ok ? result.Find(key->info.keyId64) : nullptr;
    const RingSig* made = nullptr;
    // Searches by text, not by index, as the engine may have ordered the user IDs differently. The
    // mask accepts the OpenPGP certification classes 0x10 to 0x13: 0x13 & 0xFC is 0x10, while 0x30
    // stays 0x30 and is passed over.
    for (size_t i = 0; signedKey && i < signedKey->uids.size() && !made; ++i)
        if (signedKey->uids[i].text == signedUid)
            for (const RingSig& s : signedKey->uids[i].sigs)
                if (s.signer == signerId && (s.sigClass & 0xFC) == 0x10) made = &s;
    if (!made) return Say("\n\aError:  Bad pass phrase.\nKey signature error. \n", kExitKeySign);
    // A copy is taken because made points into result. It is marked as checked, since the engine
    // has just made it with the signer's key, and it joins the entry in pub, which has not been
    // resized since key was found.
    RingSig added = *made;
    added.trust = kSigChecked;
    added.extra.clear();
    key->uids[which].sigs.push_back(added);
    if (!SavePublicRing(k.pubringPath, pub, k.request.trustCounts)) return Say("\n\aUnable to update public key ring.\n", kExitKeySign);
    std::printf("Pass phrase is good.  Just a moment....\nKey signature certificate added.\n");
    return kExitOk;
}

}  // namespace

int RunKeyCommand(const KeyCommandContext& k) {
    switch (k.request.action) {
    case PgpAction::KeyGenerate:
        return GenerateKey(k);
    case PgpAction::KeyView:
    case PgpAction::KeyFingerprint:
    case PgpAction::KeyCheck:
        return List(k);
    case PgpAction::KeyExtract:
        return Extract(k);
    case PgpAction::KeyAdd:
        return Add(k);
    case PgpAction::KeyRemove:
        return Remove(k);
    case PgpAction::KeySign:
        return Sign(k);
    case PgpAction::KeyEdit:
        return EditTrust(k);
    case PgpAction::KeyDisable:
        return Disable(k);
    default:
        // Reached by an action that is not a key ring command; no ring has been opened.
        return kExitBadArgument;
    }
}
