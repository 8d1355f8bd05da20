/*
 * Checks the wipe generator against a plainly computed reference sequence, the overwrite passes
 * against an in-memory file, and the seed and path list helpers against literal values. Sequence
 * yields the numbers oldest first, and the generator tests index into it to find what a block must
 * hold. The pass tests read the counters that MemoryTarget keeps while OverwritePasses drives it.
 * NextSeedTick remembers the last seed across calls, so what it returns depends on the seeds
 * already handed out in the same process.
 */
#include "wipe/wipe_generator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wipe/overwrite.h"
#include "wipe/wipe_list.h"

namespace {

// The generator written out plainly: the whole sequence x(1), x(2), ... in one vector.
std::vector<uint32_t> Sequence(uint32_t tick, size_t count) {
    std::vector<uint32_t> x;
    // Tick 0xFFFFFFFF gives r = 0. No bit ever reaches the top then, so the seed words and all
    // sums built on them are 0.
    uint32_t r = ~tick;
    for (int w = 0; w < 55; ++w) {
        for (int b = 0; b < 32; ++b) {
            // The top bit has to be read before the shift drops it: r = 0x80000000 shifts to 0 and
            // then becomes 0x04C11DB7.
            bool top = (r >> 31) != 0;
            r <<= 1;
            if (top) r ^= 0x04C11DB7u;
        }
        x.push_back(r);
    }
    while (x.size() < 55 + count) {
        size_t n = x.size();  // index of x(n+1)
        // The first round has n = 55 and adds x[31] and x[0]. The sum wraps at 32 bits, as
        // unsigned arithmetic does.
        x.push_back(x[n - 24] + x[n - 55]);
    }
    return x;
}

TEST(WipeGenerator, MatchesTheSequenceNewestFirstBlockByBlock) {
    for (uint32_t tick : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        std::vector<uint32_t> x = Sequence(tick, 3 * kWipeBlockWords);
        WipeGenerator g(tick);
        for (int i = 0; i < 55; ++i) ASSERT_EQ(g.SeedWord(i), x[i]) << tick;
        // Three blocks in a row show that the generator carries its state from one block to the
        // next. Within a block the order is reversed: word 0 of the first block is x[55 +
        // kWipeBlockWords - 1], its last word x[55].
        for (size_t block = 0; block < 3; ++block) {
            std::vector<uint32_t> words(kWipeBlockWords);
            g.FillWords(words.data());
            for (size_t k = 0; k < kWipeBlockWords; ++k)
                ASSERT_EQ(words[k], x[55 + block * kWipeBlockWords + (kWipeBlockWords - 1 - k)])
                    << "tick " << tick << " block " << block << " word " << k;
        }
    }
}

TEST(WipeGenerator, BlockBytesAreLittleEndianWords) {
    WipeGenerator a(42), b(42);
    std::vector<uint32_t> words(kWipeBlockWords);
    std::vector<unsigned char> bytes(kWipeBlockSize);
    a.FillWords(words.data());
    b.FillBlock(bytes.data());
    for (size_t i = 0; i < kWipeBlockWords; ++i) {
        // The highest byte is cast first, because a byte is promoted to int and a value from 0x80
        // up would be shifted into the sign bit.
        uint32_t w = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                     static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
        ASSERT_EQ(w, words[i]) << i;
    }
}

// An in-memory file that records what the passes do.
class MemoryTarget : public OverwriteTarget {
public:
    explicit MemoryTarget(size_t size) : data(size, 0xAB) {}
    uint64_t Size() override { return data.size(); }
    void Rewind() override { pos = 0; ++rewinds; }
    void Write(const unsigned char* p, size_t n) override {
        writes.push_back(n);
        // Bytes past the end are dropped, so the data never grows, but the full length n is still
        // recorded in writes.
        for (size_t i = 0; i < n && pos < data.size(); ++i) data[pos++] = p[i];
    }
    void Commit() override { ++commits; }
    // A negative stopAfter means no stop. The count runs over all passes, as Rewind does not clear
    // writes.
    bool StopRequested() override { return stopAfter >= 0 && static_cast<int>(writes.size()) >= stopAfter; }
    uint32_t TickCount() override { return tick; }

    std::vector<unsigned char> data;
    size_t pos = 0;
    std::vector<size_t> writes;
    int commits = 0, rewinds = 0, stopAfter = -1;
    uint32_t tick = 1000;
};

TEST(OverwritePasses, WritesWholeBlocksThenTheRestEachCommitted) {
    // 8193 bytes make one block of 8192 and a rest of 1. An empty file gets no write and no
    // commit, yet each of its 3 passes still rewinds.
    struct { size_t size; int passes; std::vector<size_t> writes; } cases[] = {
        {0, 3, {}},
        {8193, 1, {8192, 1}},
        {8193, 2, {8192, 1, 8192, 1}},
        {16384, 1, {8192, 8192}},
        {100, 0, {}},
    };
    for (const auto& c : cases) {
        MemoryTarget t(c.size);
        EXPECT_TRUE(OverwritePasses(t, c.passes));
        EXPECT_EQ(t.writes, c.writes) << c.size;
        EXPECT_EQ(t.commits, static_cast<int>(c.writes.size()));
        EXPECT_EQ(t.rewinds, c.passes);
        EXPECT_EQ(t.data.size(), c.size);
    }
}

TEST(OverwritePasses, StopIsSeenBeforeTheNextBlock) {
    MemoryTarget t(10 * kWipeBlockSize);
    t.stopAfter = 3;
    EXPECT_FALSE(OverwritePasses(t, 3));
    EXPECT_EQ(t.writes.size(), 3u);
    // The fourth block still holds the old data.
    EXPECT_EQ(t.data[3 * kWipeBlockSize], 0xAB);
    EXPECT_EQ(t.data.back(), 0xAB);
}

TEST(OverwritePasses, EveryPassTakesANewSeedEvenWithinOneTick) {
    // Both targets report tick 1000, so a difference in the data can come from the seed alone.
    MemoryTarget once(kWipeBlockSize), twice(kWipeBlockSize);
    OverwritePasses(once, 1);
    OverwritePasses(twice, 1);  // same tick count reported
    EXPECT_NE(once.data, twice.data);
    // The data is the generator's first block for the seed tick actually used.
    uint32_t used = NextSeedTick(0) - 1;  // the seed handed out just before this one
    WipeGenerator g(used);
    std::vector<unsigned char> block(kWipeBlockSize);
    g.FillBlock(block.data());
    EXPECT_EQ(twice.data, block);
}

TEST(NextSeedTick, FollowsTheClockAndNeverRepeats) {
    // The exact value holds because the passes above start from tick 1000 and leave the last seed
    // far below 5000000.
    uint32_t a = NextSeedTick(5000000);
    EXPECT_EQ(a, 5000000u);
    EXPECT_EQ(NextSeedTick(5000000), 5000001u);
    EXPECT_EQ(NextSeedTick(4000000), 5000002u);  // behind: moved on
    EXPECT_EQ(NextSeedTick(6000000), 6000000u);
}

TEST(WipeList, TakesPathsUpToEachBar) {
    // The bar inside the second path splits it: taking from the list gives d:\x and then an empty
    // path.
    std::string rest = MakeWipeList({"c:\\a b.txt", "d:\\x|"});
    EXPECT_EQ(rest, "c:\\a b.txt|d:\\x||");
    std::string current;
    ASSERT_TRUE(TakeNextPath(rest, current));
    EXPECT_EQ(current, "c:\\a b.txt");
    ASSERT_TRUE(TakeNextPath(rest, current));
    EXPECT_EQ(current, "d:\\x");
    ASSERT_TRUE(TakeNextPath(rest, current));
    EXPECT_EQ(current, "");
    EXPECT_FALSE(TakeNextPath(rest, current));
    // Without a closing bar nothing is taken, and the text stays as it was.
    std::string noBar = "c:\\file";
    EXPECT_FALSE(TakeNextPath(noBar, current));
    EXPECT_EQ(noBar, "c:\\file");
    EXPECT_EQ(WipeSummaryText(2), "2 file(s) wiped and deleted\nsuccessfully.");
}

TEST(WipeList, TheQuestionNamesASingleFileAndCountsSeveral) {
    EXPECT_EQ(WipeConfirmText({"C:\\work\\letter.txt"}), "Wipe and delete C:\\work\\letter.txt?\nIt cannot be recovered.");
    EXPECT_EQ(WipeConfirmText({"C:\\a", "C:\\b"}), "Wipe and delete 2 files? They cannot be recovered.");
}

}  // namespace
