/*
 * Makes new RSA key pairs and changes or revokes the user's own keys. The questions are asked
 * here, but the cryptographic work is done by the engine in a scratch home holding just the key
 * concerned, so the real rings are not exposed to it. Each result is read back from the scratch
 * files and checked for the expected packets before it is merged into the loaded rings and saved.
 * Where both rings change, the secret one is saved first. Pass phrases reach the engine as lines
 * of input text, and the buffers that hold those lines are overwritten after each run.
 */
#include "adapter/win32/key_generation.h"

#include <cstdio>

#include "adapter/pgp_keygen.h"
#include "adapter/pgp_ring.h"
#include "adapter/pgp_ring_text.h"
#include "adapter/win32/console_input.h"
#include "adapter/win32/engine_process.h"
#include "adapter/win32/ring_files.h"
#include "adapter/win32/scratch_home.h"

namespace {

// The engine makes RSA keys of 1024 bits and more.
const unsigned kEngineSmallest = 1024;

// PGP 2.6's size question with the sizes the engine makes; preset: a size already answered.
bool AskKeySize(unsigned& bits, unsigned preset) {
    // Zero means no size was given yet and leads to the question. A preset size skips the question
    // but not the lower limit below.
    bits = preset;
    if (!bits) {
        std::printf("Pick your RSA key size:\n"
                    "    1)  1024 bits\n"
                    "    2)  2048 bits\n");
        for (;;) {
            std::string answer;
            if (!ReadLine("Choose 1 or 2, or enter desired number of bits (1024 to 2048, Enter for 2048): ", answer))
                return false;
            // A result of 0 marks an answer that gives no size, and the question is put again.
            bits = KeySizeAnswer(answer);
            if (bits) break;
        }
    }
    // Applies to typed and preset sizes alike: a request for 512 bits becomes 1024, and the user
    // is told.
    if (bits < kEngineSmallest) {
        std::printf("\nThe engine makes no RSA keys under %u bits; %u bits are used.\n", kEngineSmallest,
                    kEngineSmallest);
        bits = kEngineSmallest;
    }
    std::printf("\nGenerating an RSA key with a %u-bit modulus.\n", bits);
    return true;
}

bool AskUserId(std::string& userId, const char* prompt) {
    for (;;) {
        if (!ReadLine(prompt, userId)) return false;
        bool control = false;
        // The character is read as unsigned, so bytes of 0x80 and above do not turn negative and
        // count as control characters; accented letters pass.
        for (unsigned char c : userId) control = control || c < 0x20 || c == 0x7F;
        // The limit is on bytes, not letters, so text with multi-byte characters reaches 255
        // sooner.
        if (!userId.empty() && userId.size() <= 255 && !control) return true;
        std::printf("\n\aA user ID is 1 to 255 printable characters.\n");
    }
}

// Asks until both entries agree. Two empty entries agree too, and MakePair then makes a key
// without a pass phrase. On success the caller holds the text and has to wipe it.
bool AskPassPhrase(std::string& pass) {
    for (;;) {
        std::string again;
        if (!ReadHidden("\nEnter pass phrase: ", pass) || !ReadHidden("Enter same pass phrase again: ", again)) {
            ZeroText(pass);
            return false;
        }
        // The comparison is kept in a flag so that the second copy can be wiped before either way
        // out.
        const bool same = pass == again;
        ZeroText(again);
        if (same) return true;
        std::printf("\n\aError: Pass phrases were different.  Try again.");
    }
}

// The new pair made in the scratch home: the public key with its self-signature, the secret
// key protected with the pass phrase.
bool MakePair(const KeyCommandContext& k, const ScratchHome& home, unsigned bits, const std::string& userId,
              std::string& pass, RingEntry& pub, RingEntry& sec) {
    EngineSetup s = home.Setup(k.setup, false);
    // Keeps the scratch home's regular ring paths. The engine's first key goes to separate engine
    // files, so the regular rings start out empty for the rewritten key.
    const EngineSetup rings = s;
    s.pubring = home.Path() + "engine.pub";
    s.secring = home.Path() + "engine.sec";
    // Only the numbers are taken from the engine's key; its user ID is a placeholder.
    std::string params = "Key-Type: RSA\nKey-Length: " + std::to_string(bits) + "\nName-Real: new key\n%commit";
    RunEngine(GenerateKeyArgs(s), &params, true);
    std::string exported, publicPacket, secretPacket;
    const std::string exportFile = home.Path() + "export.bin";
    RunEngine(ExportSecretKeyArgs(s, exportFile), nullptr, true);
    // The exported secret key supplies both packets: VersionThreeKeys fills the public and the
    // secret one from the same data, so the two halves belong together.
    const bool made = ReadWholeFile(exportFile, exported) && VersionThreeKeys(exported, publicPacket, secretPacket);
    ZeroText(exported);
    if (!made) return false;
    s = rings;
    const std::string uid = UserIdPacket(userId);
    // Both rings get the same user ID packet right after the key packet, the order in which
    // OpenPGP ties a user ID to its key.
    bool ok = WriteWholeFile(s.pubring, publicPacket + uid) && WriteWholeFile(s.secring, secretPacket + uid);
    ZeroText(secretPacket);
    KeyRing one;
    std::string error;
    // Parsed back to learn the key ID of the rewritten key, by which the following engine runs
    // select it.
    ok = ok && ParseKeyRing(publicPacket + uid, one, &error) && one.keys.size() == 1;
    if (!ok) return false;
    const std::string id = "0x" + one.keys[0].info.keyId64;
    // Done while the secret key still has no pass phrase, which is why no input is passed.
    // Protecting the key first would make this run need the pass phrase.
    RunEngine(SelfSignArgs(s, id), nullptr, true);
    // An empty pass phrase skips this run and leaves the key as it is.
    if (!pass.empty()) {
        std::string answers = pass + "\nsave";
        RunEngine(ProtectKeyArgs(s, id), &answers, true);
        ZeroText(answers);
    }
    KeyRing pubRing, secRing;
    // The runs above are judged by their files alone: exactly one key in each ring, with one user
    // ID and one signature on the public side. A missing self-signature therefore ends here.
    if (!LoadRing(s.pubring, pubRing, error) || !LoadRing(s.secring, secRing, error) || pubRing.keys.size() != 1 ||
        secRing.keys.size() != 1 || pubRing.keys[0].uids.size() != 1 || pubRing.keys[0].uids[0].sigs.size() != 1)
        return false;
    // A protected key says so in the byte after its public numbers.
    const RingEntry& secret = secRing.keys[0];
    const size_t cipherAt = publicPacket.size();
    // The key must be protected exactly when a pass phrase was given. With a pass phrase and a
    // zero byte the test reads false != true, so the pair is refused; the size check before it
    // keeps the index inside the packet.
    if (secret.packet.size() <= cipherAt || (secret.packet[cipherAt] != 0) != !pass.empty()) return false;
    pub = pubRing.keys[0];
    // Sets the trust values of the user's own key: ultimate owner trust, a complete user ID and a
    // checked signature. They are set by hand because the pair has been made and verified just
    // now.
    pub.trust = kOwnerUltimate | kKeyBuckstop;
    pub.uids[0].trust = kLegitComplete;
    pub.uids[0].sigs[0].trust = kSigChecked;
    pub.uids[0].sigs[0].extra.clear();
    pub.uids[0].extra.clear();
    pub.extra.clear();
    sec = secret;
    // The secret ring entry keeps its user ID without signatures; the self-signature stays with
    // the public key.
    sec.uids[0].sigs.clear();
    return true;
}


}  // namespace

// Shared by abandoned questions and failed engine work, so both end with the same text and exit
// code.
int KeygenCancelled() {
    std::printf("\n\aKeygen error. \n");
    return kExitKeyGenerate;
}

bool AskKeyKind(PgpRequest& request) {
    std::printf("Pick the kind of key:\n"
                "    1)  Today's OpenPGP key: Ed25519 for signatures, Cv25519 for encryption.\n"
                "        Current OpenPGP programs read it; PGP 2.6 does not.\n"
                "    2)  Today's OpenPGP key: RSA 3072 bits.\n"
                "        Current OpenPGP programs read it; PGP 2.6 does not.\n"
                "    3)  PGP 2.6's RSA key, for correspondents who use PGP 2.6.\n"
                "        PGP 2.6 reads it, and current programs that still take version 3 keys.\n");
    for (;;) {
        std::string answer;
        if (!ReadLine("Choose 1, 2 or 3 (Enter for 1): ", answer)) return false;
        // KeyKindAnswer may set this along with the kind. If it stays 0, AskKeySize later asks for
        // the size.
        unsigned bits = 0;
        const KeyKind kind = KeyKindAnswer(answer, bits);
        // An answer that names no kind repeats the question and leaves the request untouched.
        if (kind == KeyKind::None) continue;
        request.keyBits = bits;
        // The two flags encode three cases: Rsa3072 sets both, Pgp26 clears both, and the
        // remaining kind sets todaysKey alone.
        request.rsaKey = kind == KeyKind::Rsa3072;
        request.todaysKey = kind != KeyKind::Pgp26;
        return true;
    }
}

// secretKeyWords is put into the sentence about the pass phrase, so one text serves different
// kinds of key. False means the input ended early, in the user ID or in the pass phrase.
bool AskNewKeyOwner(std::string& userId, std::string& pass, const char* secretKeyWords) {
    std::printf("\nYou need a user ID for your public key.  The desired form for this\n"
                "user ID is your name, followed by your E-mail address enclosed in\n"
                "<angle brackets>, if you have an E-mail address.\n"
                "For example:  John Q. Smith <12345.6789@compuserve.com>\n");
    if (!AskUserId(userId, "Enter a user ID for your public key: \n")) return false;
    std::printf("\nYou need a pass phrase to protect your %s.\n"
                "Your pass phrase can be any sentence or phrase and may have many\n"
                "words, spaces, punctuation, or any other printable characters.\n",
                secretKeyWords);
    return AskPassPhrase(pass);
}

int GenerateKey(const KeyCommandContext& k) {
    KeyRing pubRing, secRing;
    std::string error;
    // The rings are read before any question, so an unreadable one is reported before the user has
    // typed anything or waited for a key.
    if (!LoadRing(k.pubringPath, pubRing, error) || !LoadRing(k.secringPath, secRing, error)) {
        std::printf("\n\aThe key rings cannot be read (%s); they are left as they are.\n", error.c_str());
        return kExitKeyGenerate;
    }
    unsigned bits = 0;
    std::string userId, pass;
    if (!AskKeySize(bits, k.request.keyBits)) return KeygenCancelled();
    if (!AskNewKeyOwner(userId, pass, "RSA secret key")) return KeygenCancelled();
    std::printf("Note that key generation is a lengthy process.\n");
    // Pushes the note out now, because the engine run that follows can take long and buffered text
    // would appear after it.
    std::fflush(stdout);
    RingEntry pub, sec;
    bool ok;
    {
        // The inner block ends the scratch home's life as soon as the pair has been taken. pub and
        // sec are declared outside it and hold their own data, so they remain usable.
        ScratchHome home(k.pgpPath);
        ok = home.Ok() && MakePair(k, home, bits, userId, pass, pub, sec);
    }
    ZeroText(pass);
    if (!ok) return KeygenCancelled();
    // New keys go to the front of both rings. Lookups that take the first match therefore meet the
    // newest key before older ones.
    pubRing.keys.insert(pubRing.keys.begin(), pub);
    secRing.keys.insert(secRing.keys.begin(), sec);
    // If the secret ring cannot be saved, the public ring is not attempted, so no public key is
    // stored whose secret half was lost.
    if (!SaveRing(k.secringPath, secRing) || !SavePublicRing(k.pubringPath, pubRing, k.request.trustCounts)) {
        std::printf("\n\aUnable to update the key rings.\n");
        return kExitKeyGenerate;
    }
    std::printf("\nKey signature certificate added.\nKey generation completed.\n");
    return kExitOk;
}

namespace {

// Copies of one key pair as the scratch home's rings.
bool CopyPair(const ScratchHome& home, const RingEntry& pub, const RingEntry& sec) {
    // The rings hold this one pair, so the engine has no other key to choose and none to alter.
    KeyRing p, s;
    p.keys = {pub};
    s.keys = {sec};
    // Kept in a variable, and not passed as a temporary like the public ring, so that it can be
    // wiped after writing.
    std::string secData = WriteKeyRing(s);
    const bool ok = home.Ok() && WriteWholeFile(home.Path() + "pubring.pgp", WriteKeyRing(p)) &&
                    WriteWholeFile(home.Path() + "secring.pgp", secData);
    ZeroText(secData);
    return ok;
}

// Both rings and the key pair with this ID in them; false (the reason printed) when there is none.
bool LoadPair(const KeyCommandContext& k, const std::string& keyId64, KeyRing& pubRing, KeyRing& secRing,
              RingEntry*& pub, RingEntry*& sec) {
    std::string error;
    if (!LoadRing(k.pubringPath, pubRing, error) || !LoadRing(k.secringPath, secRing, error)) {
        std::printf("\n\aThe key rings cannot be read (%s); they are left as they are.\n", error.c_str());
        return false;
    }
    // Both pointers lead into the caller's rings, which must outlive them and must not have keys
    // added or removed meanwhile.
    pub = pubRing.Find(keyId64);
    sec = secRing.Find(keyId64);
    return pub && sec;
}

// The changed secret key (new pass phrase) and the new user ID's certification, made by the
// engine on copies of this key alone. False: the old pass phrase did not unlock it.
bool EditInScratch(const KeyCommandContext& k, const RingEntry& pub, const RingEntry& sec, const std::string& newUid,
                   std::string& oldPass, std::string& newPass, bool changePass, RingEntry& editedSec, RingSig& uidSig) {
    ScratchHome home(k.pgpPath);
    // The new user ID is added to a copy and without a signature; the caller's key stays as it is
    // until the engine has certified the ID.
    RingEntry withUid = pub;
    if (!newUid.empty()) {
        RingUid u;
        u.packet = UserIdPacket(newUid);
        u.text = newUid;
        withUid.uids.push_back(u);
    }
    bool ok = CopyPair(home, withUid, sec);
    const std::string id = "0x" + pub.info.keyId64;
    std::string error;
    if (ok && !newUid.empty()) {
        // One line per prompt, so the order must follow the engine's questions. The new ID was
        // appended last, so its number equals the list size: a key with two IDs now has three, and
        // "uid 3" selects the new one.
        std::string answers = oldPass + "\nuid " + std::to_string(withUid.uids.size()) + "\nsign\ny\nsave";
        RunEngine(SignOwnUserIdArgs(home.Setup(k.setup, true), id), &answers, true);
        ZeroText(answers);
        KeyRing after;
        const RingEntry* key = LoadRing(home.Path() + "pubring.pgp", after, error) ? after.Find(pub.info.keyId64) : nullptr;
        // Success has to be shown again: it is set only when a certification (class 0x10 to 0x13)
        // by the key itself is found on the new user ID.
        ok = false;
        for (size_t i = 0; key && i < key->uids.size(); ++i)
            if (key->uids[i].text == newUid)
                for (const RingSig& sig : key->uids[i].sigs)
                    if (sig.signer == pub.info.keyId64 && (sig.sigClass & 0xFC) == 0x10) {
                        uidSig = sig;
                        ok = true;
                    }
    }
    // Comes after the signing, which unlocks the key with the old pass phrase. The other way
    // round, the old pass phrase would no longer fit.
    if (ok && changePass) {
        std::string answers = oldPass + "\n" + newPass + "\nsave";
        RunEngine(ProtectKeyArgs(home.Setup(k.setup, false), id), &answers, true);
        ZeroText(answers);
        KeyRing after;
        // The engine's run counts as done only if the secret key packet differs from the one
        // handed in. An unchanged packet means the new pass phrase was not applied.
        ok = LoadRing(home.Path() + "secring.pgp", after, error) && after.keys.size() == 1 &&
             after.keys[0].packet != sec.packet;
        if (ok) editedSec = after.keys[0];
    }
    return ok;
}

}  // namespace

// Covers the early returns as well, so the new pass phrase is wiped on every way out of a function
// that holds this object.
OwnKeyChanges::~OwnKeyChanges() { ZeroText(newPass); }

bool AskOwnKeyChanges(const std::vector<std::string>& userIds, OwnKeyChanges& c) {
    std::printf("\nCurrent user ID: %s", userIds.empty() ? "" : userIds[0].c_str());
    if (AskYes("\nDo you want to add a new user ID (y/N)? ")) {
        if (!AskUserId(c.newUid, "\nEnter the new user ID: ")) return false;
        // A user ID the key already has is cleared, which counts as no new ID: the question about
        // the primary ID is skipped, and without a new pass phrase EditOwnKey reports that nothing
        // changes.
        for (const std::string& u : userIds)
            if (u == c.newUid) c.newUid.clear();
        c.primary = !c.newUid.empty() && AskYes("\nMake this user ID the primary user ID for this key (y/N)? ");
    }
    c.changePass = AskYes("\nDo you want to change your pass phrase (y/N)? ");
    // False here means that the pass phrase entry was broken off; not wanting a new pass phrase is
    // a success.
    return !c.changePass || AskPassPhrase(c.newPass);
}

int EditOwnKey(const KeyCommandContext& k, const std::string& keyId64) {
    KeyRing pubRing, secRing;
    RingEntry *pub, *sec;
    if (!LoadPair(k, keyId64, pubRing, secRing, pub, sec)) return kExitKeyEdit;
    std::printf("\nEditing userid \"%s\" in key ring: '%s'.\n", k.request.userIds[0].c_str(), k.pubringPath.c_str());
    std::printf("\n%s", KeyForUserIdText(*pub).c_str());
    if (pub->info.revoked) {
        std::printf("\n\aThis key has been revoked by its owner.\n");
        return kExitKeyEdit;
    }
    OwnKeyChanges changes;
    if (!AskOwnKeyChanges(pub->info.userIds, changes)) return kExitKeyEdit;
    // Decided before the old pass phrase is asked for, as nothing would need unlocking.
    if (changes.newUid.empty() && !changes.changePass) {
        std::printf("(No changes will be made.)\n");
        return kExitOk;
    }
    // References, not copies: wiping newPass below wipes the one buffer in changes, and no second
    // copy of it is left.
    std::string& newUid = changes.newUid;
    std::string& newPass = changes.newPass;
    const bool primary = changes.primary, changePass = changes.changePass;
    std::string oldPass;
    std::printf("\nYou need a pass phrase to unlock your RSA secret key. \n%s", KeyForUserIdText(*sec).c_str());
    if (!ReadPassPhrase(oldPass)) return kExitKeyEdit;
    RingEntry editedSec = *sec;
    RingSig uidSig;
    const bool ok = EditInScratch(k, *pub, *sec, newUid, oldPass, newPass, changePass, editedSec, uidSig);
    // Both pass phrases are wiped as soon as the engine is done with them, ahead of the branch on
    // ok, so failure and success are covered alike.
    ZeroText(oldPass);
    ZeroText(newPass);
    if (!ok) {
        std::printf("\n\aError:  Bad pass phrase.\n");
        return kExitKeyEdit;
    }
    // Takes over just the key packet, which carries the protected secret numbers; the user IDs of
    // the entry on the real ring stay.
    if (changePass) sec->packet = editedSec.packet;
    if (!newUid.empty()) {
        RingUid u;
        u.packet = UserIdPacket(newUid);
        u.text = newUid;
        // Copied before the signature is attached, so the secret ring receives the bare user ID
        // and the public ring the certified one.
        RingUid secretUid = u;
        uidSig.trust = kSigChecked;
        uidSig.extra.clear();
        u.sigs.push_back(uidSig);
        // Primary is a matter of position: a primary ID goes to the front of the list, any other
        // to its end. Both rings use the same choice, which keeps their first user ID alike.
        pub->uids.insert(primary ? pub->uids.begin() : pub->uids.end(), u);
        sec->uids.insert(primary ? sec->uids.begin() : sec->uids.end(), secretUid);
        pub->Refresh();
        sec->Refresh();
    }
    if (!SaveRing(k.secringPath, secRing)) {
        std::printf("\n\aUnable to update secret key ring.\n");
        return kExitKeyEdit;
    }
    std::printf("\nSecret key ring updated...\n");
    // A new pass phrase alone changes nothing on the public key, so the public ring is not
    // rewritten.
    if (newUid.empty()) {
        std::printf("(No need to update public key ring)\n");
        return kExitOk;
    }
    if (!SavePublicRing(k.pubringPath, pubRing, k.request.trustCounts)) {
        std::printf("\n\aUnable to update public key ring.\n");
        return kExitKeyEdit;
    }
    std::printf("Public key ring updated.\n");
    return kExitOk;
}

bool AskToRevoke(const std::string& userId) {
    return AskYes("\nDo you want to permanently revoke your public key\nby issuing a secret key compromise certificate\n"
                  "for \"" + userId + "\" (y/N)? ");
}

int RevokeOwnKey(const KeyCommandContext& k, const std::string& keyId64) {
    KeyRing pubRing, secRing;
    RingEntry *pub, *sec;
    if (!LoadPair(k, keyId64, pubRing, secRing, pub, sec)) return kExitKeyEdit;
    std::string error;
    std::printf("\n%s", KeyForUserIdText(*pub).c_str());
    // Checked before the question, so a key does not collect a second revocation; the wanted state
    // already exists, hence the success code.
    if (pub->info.revoked) {
        std::printf("This key has already been revoked.\n");
        return kExitOk;
    }
    if (!AskToRevoke(pub->uids.empty() ? std::string() : pub->uids[0].text)) return kExitOk;
    std::printf("\nYou need a pass phrase to unlock your RSA secret key. \n%s", KeyForUserIdText(*sec).c_str());
    std::string pass;
    if (!ReadPassPhrase(pass)) return kExitKeyEdit;
    std::string armored, data;
    {
        ScratchHome home(k.pgpPath);
        const std::string out = home.Path() + "revoke.asc";
        if (CopyPair(home, *pub, *sec)) {
            // Each line answers one prompt of the engine in turn. The empty line is an answer too:
            // without it the final "y" would be taken for a different question.
            std::string answers = pass + "\ny\n0\n\ny";
            RunEngine(RevokeKeyArgs(home.Setup(k.setup, true), "0x" + keyId64, out), &answers, true);
            ZeroText(answers);
            ReadWholeFile(out, armored);
        }
    }
    ZeroText(pass);
    KeyRing cert;
    // Output that contains a key is refused: just loose packets are expected, and those end up in
    // cert.head.
    const bool ok = DecodeArmor(armored, data, &error) && ParseKeyRing(data, cert, &error) && cert.keys.empty();
    // The certificate is a lone signature packet (the parser keeps it as the ring's head); read
    // after the key it is the key's revocation.
    RingSig revocation;
    bool found = false;
    if (ok) {
        KeyRing withKey;
        if (ParseKeyRing(pub->packet + cert.head, withKey, &error) && withKey.keys.size() == 1 && withKey.keys[0].revocations.size() == 1) {
            revocation = withKey.keys[0].revocations[0];
            // Accepts class 0x20, the OpenPGP key revocation, and only when issued by the key
            // itself; a signature of another class or from another key does not count.
            found = revocation.sigClass == 0x20 && revocation.signer == keyId64;
        }
    }
    if (!found) {
        std::printf("\n\aError:  Bad pass phrase.\n");
        return kExitKeyEdit;
    }
    revocation.extra.clear();
    pub->revocations.push_back(revocation);
    pub->Refresh();
    // The public ring alone is saved; the secret ring was loaded to supply the key for signing and
    // is not altered.
    if (!SavePublicRing(k.pubringPath, pubRing, k.request.trustCounts)) {
        std::printf("\n\aUnable to update public key ring.\n");
        return kExitKeyEdit;
    }
    std::printf("\nKey compromise certificate created.\n");
    return kExitOk;
}
