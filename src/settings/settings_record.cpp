/*
 * Maps the settings record's flags to and from two packed integers and supplies the defaults. Two
 * tables tie each bit number to a member of the record, and the three templates walk a table to
 * pack, unpack or reset, so a new flag needs a member and a table row but no new code. The
 * constructor uses the same tables, which makes a fresh record the one source of defaults for the
 * range checks below.
 */
#include "settings/settings_record.h"

// The name is made from the member's own identifier, so the two cannot drift apart.
#define BIT(n, field, def) {n, #field, &SettingsRecord::field, def}

// The bit numbers are the stored format: renumbering a row would give saved settings another
// meaning. The defaults here (bits 4, 14, 19, 22, 24, 25 and 29) pack to 0x11A42008.
const SettingsBit kBooleanBits[30] = {
    BIT(1, AlwaysOnTop, 0),           BIT(2, ArmorFiles, 0),
    BIT(3, UseComment, 0),            BIT(4, CopyArmoredFiles, 1),
    BIT(5, EncryptToDefaultUser, 0),  BIT(6, FixedFontResults, 0),
    BIT(7, IgnoreKeys, 0),            BIT(8, IgnoreSignatures, 0),
    BIT(9, LeaveTempFiles, 0),        BIT(10, ConventionalEncryption, 0),
    BIT(11, ReadOnlyNames, 0),        BIT(12, PauseAfterDecrypt, 0),
    BIT(13, PauseAfterEncrypt, 0),    BIT(14, RestoreFileName, 1),
    BIT(15, QuoteDecrypted, 0),       BIT(16, RememberPosition, 0),
    BIT(17, RemoveSignatureLines, 0), BIT(18, RunAtStartup, 0),
    BIT(19, SaveSettingsOnExit, 1),   BIT(20, SavePassPhrase, 0),
    BIT(21, ShowDosWindow, 0),        BIT(22, PrimaryUserIdsOnly, 1),
    BIT(23, HideOnStartup, 0),        BIT(24, UseKeyIds, 1),
    BIT(25, ShortFileNames, 1),       BIT(26, SimpleUserIdDialog, 0),
    BIT(27, UseClipboardViewer, 0),   BIT(28, WrapEncrypted, 0),
    BIT(29, WrapSigned, 1),           BIT(30, ClearDecryptedClipboard, 0),
};

const SettingsBit kKeyServerBooleanBits[2] = {
    BIT(1, KeyInfoFirst, 1),
    BIT(2, NoKeyServers, 1),
};

#undef BIT

namespace {

template <size_t N>
uint32_t Pack(const SettingsRecord& r, const SettingsBit (&bits)[N]) {
    uint32_t v = 0;
    for (const SettingsBit& b : bits)
        if (r.*b.flag) v |= 1u << (b.bit - 1);
    return v;
}

template <size_t N>
void Unpack(SettingsRecord& r, const SettingsBit (&bits)[N], uint32_t v) {
    // Writes each flag in the table, clearing as well as setting, so nothing of the earlier state
    // is left.
    for (const SettingsBit& b : bits) r.*b.flag = (v >> (b.bit - 1)) & 1u;
}

template <size_t N>
void Defaults(SettingsRecord& r, const SettingsBit (&bits)[N]) {
    for (const SettingsBit& b : bits) r.*b.flag = b.defaultValue;
}

}  // namespace

SettingsRecord::SettingsRecord()
    : PGPTimeOut(25000), WrapChars(65), DefaultOnPlain(0), SigAction(0), TopX(0), TopY(0),
      DefHotModifiers(0), DefHotVirtual(0), KeyServerPort(0), ClearClipboardSeconds(60), ShowNotices(1), QuoteMark(">") {
    // The flags are missing from the initializer list and would be indeterminate without these two
    // calls.
    DefaultBoolean();
    DefaultKeyServerBoolean();
}

uint32_t SettingsRecord::PackBoolean() const { return Pack(*this, kBooleanBits); }
void SettingsRecord::UnpackBoolean(uint32_t value) { Unpack(*this, kBooleanBits, value); }
void SettingsRecord::DefaultBoolean() { Defaults(*this, kBooleanBits); }
uint32_t SettingsRecord::PackKeyServerBoolean() const { return Pack(*this, kKeyServerBooleanBits); }
void SettingsRecord::UnpackKeyServerBoolean(uint32_t value) { Unpack(*this, kKeyServerBooleanBits, value); }
void SettingsRecord::DefaultKeyServerBoolean() { Defaults(*this, kKeyServerBooleanBits); }

uint32_t EffectivePgpTimeOut(uint32_t stored) {
    // Out-of-range values are replaced, not clipped to the nearest limit: 500 becomes 25000, while
    // 1000 is kept.
    if (stored < kShortestPgpTimeOutMs || stored > kLongestPgpTimeOutMs) return SettingsRecord().PGPTimeOut;
    return stored;
}

uint32_t EffectiveClearSeconds(uint32_t stored) {
    // Both limits are allowed; 7200 falls back to 60, not to 3600.
    if (stored < kShortestClearSeconds || stored > kLongestClearSeconds) return SettingsRecord().ClearClipboardSeconds;
    return stored;
}

std::string QuoteDefaultUserId(const std::string& stored) {
    // Text that already starts with a quote passes unchanged, so repeated loading and saving does
    // not pile up quotes.
    if (stored.empty() || stored[0] == '"') return stored;
    // Quoting a text with a quote inside would split it into other pieces; left as it is, the
    // batch line check refuses it when it is used.
    if (stored.find('"') != std::string::npos) return stored;
    return "\"" + stored + "\"";
}
