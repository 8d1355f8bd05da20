/*
 * Holds the state that a command needs from start to end: settings, ring paths and keys, pass
 * phrases and scratch files. LoadSetup fills it once, and the session may then be moved into an
 * engine, which takes over the secrets and the duty to delete files. Output is first written to a
 * scratch file beside its target and then moved into place, so WriteMessage goes through
 * WriteOutput, which goes through PlaceOutput. The destructor zeroes the pass phrases and removes
 * whatever scratch files are still listed.
 */
#include "adapter/win32/adapter_session.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "adapter/output_names.h"
#include "adapter/pgp_armor.h"
#include "adapter/pgp_report.h"
#include "adapter/win32/engine_process.h"
#include "common/win32/file_exists.h"
#include "pgp/config_text.h"

namespace {

// A missing key counts as off. Only ASCII letters are lowered, so "ON" and "Yes" are accepted
// whatever the locale, and any unlisted word means off.
bool OnSetting(const std::string& config, const char* key) {
    std::string v;
    if (!GetConfigValue(config, key, v)) return false;
    for (char& c : v) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return v == "on" || v == "1" || v == "yes" || v == "true";
}

}  // namespace

AdapterSession::AdapterSession(AdapterSession&& other)
    : r_(other.r_), pgpPath_(std::move(other.pgpPath_)), pubringPath_(std::move(other.pubringPath_)),
      secringPath_(std::move(other.secringPath_)), statusFile_(std::move(other.statusFile_)),
      pub_(std::move(other.pub_)), sec_(std::move(other.sec_)), pass_(other.pass_), zPass_(other.zPass_),
      hasPass_(other.hasPass_), scratch_(std::move(other.scratch_)), plainScratch_(std::move(other.plainScratch_)) {
    // The pass phrases were copied above, not moved, so the source still holds its own text and it
    // is overwritten here.
    ZeroText(other.r_.passPhrase);
    ZeroText(other.pass_);
    ZeroText(other.zPass_);
    // The source's destructor still runs; with these names left in place it would delete files
    // that the new session is using.
    other.statusFile_.clear();
    other.scratch_.clear();
    other.plainScratch_.clear();
}

AdapterSession::~AdapterSession() {
    ZeroText(pass_);
    ZeroText(zPass_);
    // Secret scratch files are wiped, while plain ones are simply deleted.
    for (const std::string& f : scratch_) WipeScratchFile(f);
    for (const std::string& f : plainScratch_) DeleteFileA(f.c_str());
    if (!statusFile_.empty()) DeleteFileA(statusFile_.c_str());
}

std::string EnvironmentText(const char* name, bool* found) {
    char small[1];
    // With size 0 the call returns the length needed including the terminating null, so an empty
    // variable gives 1 and a missing one 0. The second call returns the length without the null,
    // and the resize drops it: "abc" gives 4, then 3.
    DWORD n = GetEnvironmentVariableA(name, small, 0);
    if (found) *found = n > 0;
    if (n == 0) return std::string();
    std::string v(n, '\0');
    n = GetEnvironmentVariableA(name, &v[0], n);
    v.resize(n);
    return v;
}


// Must run before anything uses the paths, rings or pass phrases. The order inside matters too:
// the folder locates the configuration, which in turn names the rings.
void AdapterSession::LoadSetup() {
    pgpPath_ = EnvironmentText("PGPPATH");
    if (pgpPath_.empty()) pgpPath_ = AdapterFolder();
    // File names are appended directly to this path from here on, so it has to end in a separator.
    if (pgpPath_.back() != '\\' && pgpPath_.back() != '/') pgpPath_ += '\\';
    std::string config;
    if (!ReadWholeFile(pgpPath_ + "config.txt", config)) ReadWholeFile(pgpPath_ + "pgp.ini", config);
    PgpDefaults defaults;
    defaults.armor = OnSetting(config, "Armor");
    defaults.text = OnSetting(config, "TextMode");
    std::string clearSig;
    // Unlike Armor and TextMode, this setting is on when it is absent; only a present value that
    // is not an "on" word turns it off.
    defaults.clearSig = !GetConfigValue(config, "ClearSig", clearSig) || OnSetting(config, "ClearSig");
    std::string armorLines;
    if (GetConfigValue(config, "ArmorLines", armorLines)) defaults.armorLines = ArmorLinesValue(armorLines);
    std::string count;
    if (GetConfigValue(config, "Completes_Needed", count)) r_.trustCounts.completes = TrustCountValue(count, 1);
    if (GetConfigValue(config, "Marginals_Needed", count)) r_.trustCounts.marginals = TrustCountValue(count, 2);
    ApplyDefaults(r_, defaults);
    auto ring = [&](const char* key, const char* name) {
        std::string v;
        if (!GetConfigValue(config, key, v)) return pgpPath_ + name;
        // A value with a drive colon or a leading slash is used as it stands; anything else is
        // taken relative to the PGP folder. With the folder C:\PGP\, keys\my.pgp becomes
        // C:\PGP\keys\my.pgp, while D:\my.pgp is unchanged.
        if (v.find(':') == std::string::npos && v[0] != '\\' && v[0] != '/') v = pgpPath_ + v;
        return v;
    };
    pubringPath_ = ring("PubRing", "pubring.pgp");
    secringPath_ = ring("SecRing", "secring.pgp");
    std::string data;
    if (ReadWholeFile(pubringPath_, data)) pub_ = ReadRingKeys(data);
    // The buffer held raw ring bytes, which for the secret ring include key material, so it is
    // zeroed after each parse. An unreadable ring leaves its key list empty.
    ZeroText(data);
    if (ReadWholeFile(secringPath_, data)) sec_ = ReadRingKeys(data);
    ZeroText(data);
    // The pass phrase: PGPPASS first, as a front-end hands it over; -z as PGP also takes it.
    bool found = false;
    pass_ = EnvironmentText("PGPPASS", &found);
    // Set even when PGPPASS is empty, so an empty variable still takes precedence over -z.
    hasPass_ = found;
    // Kept apart from pass_ so that the -z text stays available when PGPPASS wins; the request's
    // own copy is then zeroed.
    zPass_ = r_.passPhrase;
    ZeroText(r_.passPhrase);
    if (!hasPass_ && r_.hasPassPhrase) {
        pass_ = zPass_;
        hasPass_ = true;
    }
    char name[MAX_PATH];
    // With 0 as its number the call picks an unused name and creates the file, which the
    // destructor deletes. On failure the name stays empty and the destructor skips it.
    if (GetTempFileNameA(pgpPath_.c_str(), "pgs", 0, name)) statusFile_ = name;
}


std::string AdapterSession::Scratch(const std::string& beside, bool secret) {
    std::string f = NewScratchFile(beside);
    // The name is recorded at once, so the file is cleaned up even if the command fails later. An
    // empty result means that no file could be made.
    if (!f.empty()) (secret ? scratch_ : plainScratch_).push_back(f);
    return f;
}


int AdapterSession::Fail(const std::string& text, int code) {
    std::fputs(text.c_str(), stdout);
    return code;
}

// Moves the engine's output into place as PGP would: in batch mode an existing file stays.
// afterLine: what was printed last ended its line.
bool AdapterSession::PlaceOutput(const std::string& from, const std::string& to, bool afterLine) {
    if (FileExists(to)) {
        // The bell comes first, preceded by a line break only if the cursor is still in the middle
        // of a line.
        const char* start = afterLine ? "\a" : "\n\a";
        if (r_.batch) {
            std::printf("%sOutput file '%s' already exists.\n%s", start, to.c_str(), kUsageHint);
            return false;
        }
        std::printf("%sOutput file '%s' already exists.  Overwrite (y/N)? ", start, to.c_str());
        // Standard output is fully buffered, so without the flush the question would not show
        // before the read.
        std::fflush(stdout);
        char answer[16] = "";
        // End of input counts as a no, as does any answer not starting with y or Y.
        if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) return false;
        // DeleteFileA refuses a read-only file, so the attributes are reset first.
        SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(to.c_str());
    }
    SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_NORMAL);
    // MoveFileA does not replace an existing file, which is why the old one had to be deleted
    // above.
    if (MoveFileA(from.c_str(), to.c_str())) return true;
    std::printf("Can't create output file '%s'\n%s", to.c_str(), kUsageHint);
    return false;
}

bool AdapterSession::WriteOutput(const std::string& to, const std::string& data, bool afterLine, const char* cannotCreate) {
    // Staged beside the target, so the move stays in the same folder. The name is listed as
    // secret, so if the user refuses to overwrite, the staged data is wiped at the end.
    std::string staged = Scratch(to);
    if (staged.empty() || !WriteWholeFile(staged, data)) {
        if (cannotCreate) std::fputs(cannotCreate, stdout);
        else std::printf("Can't create output file '%s'\n%s", to.c_str(), kUsageHint);
        return false;
    }
    return PlaceOutput(staged, to, afterLine);
}

// A message as PGP writes it: binary, armored, or armored in parts (+armorlines), each part in
// a file of its own; then PGP's line naming the files (binaryLine for a binary message).
bool AdapterSession::WriteMessage(const std::string& out, const std::string& data, const std::string* comment,
                           const char* binaryLine) {
    // The caller's line also tells the kind of message: a leading dot means encrypted, and the
    // armor lines below then start by ending that progress dot's line.
    const bool encrypted = binaryLine[0] == '.';
    const char* lead = encrypted ? ".\n" : "\n";
    // An encrypted message that cannot be written (its folder missing) ends at PGP's progress dot.
    const char* cannotCreate = encrypted ? "." : nullptr;
    if (!r_.armor) {
        if (!WriteOutput(out, data, false, cannotCreate)) return false;
        std::printf("%s%s\n", binaryLine, out.c_str());
        return true;
    }
    const std::vector<std::string> parts = ArmorParts(data, comment, r_.armorLines);
    if (parts.size() == 1) {
        if (!WriteOutput(out, parts[0], false, cannotCreate)) return false;
        std::printf("%sTransport armor file: %s\n", lead, out.c_str());
        return true;
    }
    std::string names;
    for (size_t n = 1; n <= parts.size(); ++n) {
        const std::string name = MultiPartFileName(out, static_cast<int>(n), static_cast<int>(parts.size()));
        // The special failure text is for the first part only. Any failure stops the loop, so the
        // line naming the files appears only when all parts are in place.
        if (!WriteOutput(name, parts[n - 1], false, n == 1 ? cannotCreate : nullptr)) return false;
        names += (n > 1 ? ", " : "") + name;
    }
    std::printf("%sTransport armor files: %s\n", lead, names.c_str());
    return true;
}
