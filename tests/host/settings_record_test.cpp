#include <gtest/gtest.h>

#include <set>

#include "settings/settings_record.h"

namespace {

TEST(SettingsRecord, Defaults) {
    SettingsRecord r;
    EXPECT_EQ(r.PGPTimeOut, 25000u);
    EXPECT_EQ(r.WrapChars, 65u);
    EXPECT_EQ(r.QuoteMark, ">");
    EXPECT_EQ(r.DefaultOnPlain, 0u);
    EXPECT_EQ(r.DefHotVirtual, 0u);
    EXPECT_EQ(r.KeyServerPort, 0u);
    EXPECT_EQ(r.ClearClipboardSeconds, 60u);
    EXPECT_EQ(r.ClearDecryptedClipboard, 0);
    EXPECT_TRUE(r.DefaultUserID.empty());
    EXPECT_TRUE(r.PGPPath.empty());
    // The options that are on from the start; every other bit is off.
    EXPECT_EQ(r.PackBoolean(), (1u << 3) | (1u << 13) | (1u << 18) | (1u << 21) | (1u << 23) | (1u << 24) |
                                   (1u << 28));
    EXPECT_EQ(r.PackKeyServerBoolean(), 3u);
    EXPECT_EQ(r.SaveSettingsOnExit, 1);
    EXPECT_EQ(r.WrapSigned, 1);
    EXPECT_EQ(r.AlwaysOnTop, 0);
}

TEST(SettingsRecord, EachBitIsItsOwnFlag) {
    SettingsRecord fields;
    // Holds field addresses within one record, so two table entries that point at the same flag
    // are caught by the failed insert.
    std::set<const int*> seen;
    for (const SettingsBit& b : kBooleanBits) {
        SettingsRecord r;
        // A new record has flags on by default; they have to go first, or the packed value would
        // show more than the one bit.
        r.UnpackBoolean(0);
        EXPECT_EQ(r.PackBoolean(), 0u);
        r.*b.flag = 1;
        // Bit numbers in the tables count from 1, so bit 1 is the mask 1 and bit 4 the mask 8.
        EXPECT_EQ(r.PackBoolean(), 1u << (b.bit - 1)) << b.name;
        SettingsRecord back;
        back.UnpackBoolean(1u << (b.bit - 1));
        EXPECT_EQ(back.*b.flag, 1) << b.name;
        EXPECT_EQ(back.PackBoolean(), 1u << (b.bit - 1)) << b.name;
        EXPECT_TRUE(seen.insert(&(fields.*b.flag)).second) << b.name << " shares a field";
    }
    for (const SettingsBit& b : kKeyServerBooleanBits) {
        SettingsRecord r;
        r.UnpackKeyServerBoolean(1u << (b.bit - 1));
        EXPECT_EQ(r.*b.flag, 1) << b.name;
        EXPECT_EQ(r.PackKeyServerBoolean(), 1u << (b.bit - 1)) << b.name;
    }
}

TEST(SettingsRecord, StoredZeroTurnsEveryFlagOffAndHighBitsAreDropped) {
    SettingsRecord r;
    r.UnpackBoolean(0);
    for (const SettingsBit& b : kBooleanBits) EXPECT_EQ(r.*b.flag, 0) << b.name;
    r.UnpackBoolean(0xFFFFFFFFu);
    for (const SettingsBit& b : kBooleanBits) EXPECT_EQ(r.*b.flag, 1) << b.name;
    EXPECT_EQ(r.PackBoolean(), 0x3FFFFFFFu);
    r.UnpackKeyServerBoolean(0xFFFFFFFFu);
    EXPECT_EQ(r.PackKeyServerBoolean(), 3u);
    r.DefaultBoolean();
    EXPECT_EQ(r.PackBoolean(), SettingsRecord().PackBoolean());
}

TEST(SettingsRecord, TimeOutOutsideASaneRangeTakesTheDefault) {
    // Pairs of input and result: 1000 and 3600000 still count as inside the range, and one step
    // beyond either end gives 25000.
    const uint32_t cases[][2] = {{0, 25000},       {999, 25000},     {1000, 1000},          {25000, 25000},
                                 {3600000, 3600000}, {3600001, 25000}, {0xFFFFFFFFu, 25000}};
    for (const auto& c : cases) EXPECT_EQ(EffectivePgpTimeOut(c[0]), c[1]) << c[0];
}

TEST(SettingsRecord, ClearingTimeOutsideASecondToAnHourTakesTheDefault) {
    const uint32_t cases[][2] = {{0, 60}, {1, 1}, {60, 60}, {3600, 3600}, {3601, 60}, {0xFFFFFFFFu, 60}};
    for (const auto& c : cases) EXPECT_EQ(EffectiveClearSeconds(c[0]), c[1]) << c[0];
}

TEST(SettingsRecord, DefaultUserIdIsQuotedOnce) {
    EXPECT_EQ(QuoteDefaultUserId(""), "");
    EXPECT_EQ(QuoteDefaultUserId("Alice Admin <alice@example.org>"), "\"Alice Admin <alice@example.org>\"");
    EXPECT_EQ(QuoteDefaultUserId("\"0x40B7B329\""), "\"0x40B7B329\"");
    EXPECT_EQ(QuoteDefaultUserId("\"half"), "\"half");
    // Put in quotes it would become two pieces; kept as it is, it is refused where it is used.
    EXPECT_EQ(QuoteDefaultUserId("Alice\" \"Bob"), "Alice\" \"Bob");
}

}  // namespace
