// Wiping files: WipeFile on real files (seen through a second hard link, which keeps the
// overwritten data after the wiped name is deleted), and the wipe worker with its messages.
#include <gtest/gtest.h>

#include <chrono>

#include "app/win32/main_dialog.h"
#include "runner_test_support.h"
#include "wipe/win32/wipe_file.h"
#include "wipe/wipe_generator.h"
#include "wipe/wipe_list.h"

using namespace runner_test;

namespace {

// Rebuilds the bytes a pass seeded with this tick should leave. One generator runs through all the
// blocks, so its state carries on from one to the next. FillBlock yields whole blocks, so the
// result overshoots and is then cut: for size 100 one block is drawn and its first 100 bytes are
// kept.
std::string Generated(uint32_t tick, size_t size) {
    WipeGenerator g(tick);
    std::string out;
    unsigned char block[kWipeBlockSize];
    while (out.size() < size) {
        g.FillBlock(block);
        out.append(reinterpret_cast<char*>(block), kWipeBlockSize);
    }
    out.resize(size);
    return out;
}

// The seed tick whose data the file holds, searched between two tick counts.
bool FindSeed(const std::string& data, uint32_t from, uint32_t to, uint32_t& seed) {
    if (data.empty()) return false;
    size_t n = data.size() < kWipeBlockSize ? data.size() : kWipeBlockSize;
    for (uint32_t t = from; t != to + 1; ++t) {
        if (Generated(t, n) == data.substr(0, n)) {
            seed = t;
            return true;
        }
    }
    return false;
}

// Gives each test its own folder, named after the test, and a dialog whose job events are created
// here by hand, before a worker can need them.
class Wipe : public testing::Test {
protected:
    void SetUp() override {
        folder = FreshFolder(std::string("wipe-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        dialog.wipeJob.goEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
        // Manual-reset and signalled from the start, unlike the other three. Tests poll it with a
        // zero timeout to see whether the worker is busy, and an auto-reset event would be
        // consumed by such a poll.
        dialog.wipeJob.idleEvent = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
        dialog.wipeJob.stopEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
        dialog.wipeJob.exitedEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    void TearDown() override {
        // Must come before the handles are closed, or a worker still running would use dead
        // events.
        dialog.StopWipe();
        for (HANDLE e : {dialog.wipeJob.goEvent, dialog.wipeJob.idleEvent, dialog.wipeJob.stopEvent,
                         dialog.wipeJob.exitedEvent})
            ::CloseHandle(e);
    }
    std::string File(const std::string& name, const std::string& content) {
        std::string path = folder + "\\" + name;
        WriteBytes(path, content);
        return path;
    }
    // Waits until the worker has ended (the job says finished).
    bool WorkerEnded(DWORD timeoutMs) {
        // Counts sleeps, not real time, so the wait may last longer than timeoutMs. A timeout of 0
        // returns false without looking at the flag.
        for (DWORD waited = 0; waited < timeoutMs; waited += 10) {
            if (dialog.wipeJob.finished) return true;
            ::Sleep(10);
        }
        return false;
    }

    std::string folder;
    CMainDialog dialog;
};

TEST_F(Wipe, WipeFileOverwritesEveryByteWithTheGeneratorThenDeletes) {
    // The middle size ends exactly on a block edge, while 8193 is odd and so leaves a partial last
    // block for any even block size.
    const size_t sizes[] = {8193, 3 * kWipeBlockSize, 100};
    std::string previous;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string original(size, 'A');
        std::string path = File("victim.txt", original);
        // The name is reused in each round, and CreateHardLink fails if it already exists, so the
        // old link goes first.
        std::string witness = folder + "\\witness.bin";
        ::DeleteFileA(witness.c_str());
        ASSERT_TRUE(::CreateHardLinkA(witness.c_str(), path.c_str(), nullptr));
        // The two readings bracket the seed. If both are 1000, ticks 1000 to 1050 are searched;
        // the margin covers seeds moved past the clock.
        uint32_t before = ::GetTickCount();
        EXPECT_TRUE(dialog.WipeFile(path, 1, true, true));
        uint32_t after = ::GetTickCount();
        EXPECT_FALSE(Exists(path));
        std::string data = ReadBytes(witness);
        ASSERT_EQ(data.size(), size);
        uint32_t seed = 0;
        // A pass seeds from the tick count, moved on by one when an earlier pass had that tick.
        ASSERT_TRUE(FindSeed(data, before, after + 50, seed));
        EXPECT_EQ(data, Generated(seed, size));  // every position, up to the last byte
        // In the first round previous is empty, so this only tells something from the second round
        // on.
        EXPECT_NE(data.substr(0, 100), previous.substr(0, 100));  // another run, other data
        previous = data;
    }
}

TEST_F(Wipe, WipeFileOnReadOnlyEmptyZeroPassesAndInUseFiles) {
    DialogWatcher watcher;
    std::string readOnly = File("readonly.txt", std::string(5000, 'r'));
    ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    std::string witness = folder + "\\readonly.link";
    ASSERT_TRUE(::CreateHardLinkA(witness.c_str(), readOnly.c_str(), nullptr));
    // DeleteFile refuses a read-only file, so success here means WipeFile dealt with the attribute
    // itself.
    EXPECT_TRUE(dialog.WipeFile(readOnly, 3, true, true));
    EXPECT_FALSE(Exists(readOnly));
    EXPECT_NE(ReadBytes(witness), std::string(5000, 'r'));
    EXPECT_EQ(ReadBytes(witness).size(), 5000u);

    std::string empty = File("empty.txt", "");
    EXPECT_TRUE(dialog.WipeFile(empty, 3, true, true));
    EXPECT_FALSE(Exists(empty));

    std::string zero = File("zero-passes.txt", "kept as it was");
    std::string zeroLink = folder + "\\zero.link";
    ASSERT_TRUE(::CreateHardLinkA(zeroLink.c_str(), zero.c_str(), nullptr));
    // With zero passes the file is deleted but its data is never overwritten, as the link shows.
    EXPECT_TRUE(dialog.WipeFile(zero, 0, true, true));
    EXPECT_FALSE(Exists(zero));
    EXPECT_EQ(ReadBytes(zeroLink), "kept as it was");
    // Checked before the failing cases, so that their messages start at index 0.
    EXPECT_TRUE(watcher.Seen().empty());

    std::string inUse = File("in-use.txt", "held open");
    // Shares reading only, so both opening for writing and deleting fail while this handle is
    // open.
    HANDLE held = ::CreateFileA(inUse.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(dialog.WipeFile(inUse, 1, true, true));
    // Two messages from one call: the deletion is still tried after the open has failed.
    ASSERT_TRUE(watcher.WaitFor(2));
    std::vector<SeenWindow> seen = watcher.Seen();
    EXPECT_EQ(seen[0].caption, "Corvane Error 004");
    EXPECT_EQ(seen[0].text, "File couldn't be opened.\nE16, " + inUse);
    EXPECT_EQ(seen[1].caption, "Corvane Error 005");
    EXPECT_EQ(seen[1].text, "File couldn't be deleted.\n" + inUse);
    ::CloseHandle(held);
    EXPECT_EQ(ReadBytes(inUse), "held open");

    // With report off nothing is said about the deletion, and the result is still false.
    HANDLE again = ::CreateFileA(inUse.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(dialog.WipeFile(inUse, 1, true, false));
    ::CloseHandle(again);
    ::Sleep(200);
    EXPECT_EQ(watcher.Seen().size(), 3u);  // only the open failure
}

TEST_F(Wipe, WorkerCountsAnUndeletableFileOutOfTheSummary) {
    DialogWatcher watcher;
    std::string first = File("first.txt", std::string(3000, '1'));
    std::string second = File("second.txt", std::string(8 << 20, '2'));  // long enough to catch it at work
    std::string third = File("third.txt", std::string(3000, '3'));
    // The tests set the count themselves before StartWipe. The summary expected below is this 3
    // less the one file that could not be deleted.
    dialog.wipeJob.count = 3;
    dialog.StartWipe(MakeWipeList({first, second, third}), 3, true);
    // While the second file is being overwritten, make it undeletable (read-only).
    bool caught = false;
    for (int i = 0; i < 2000 && !caught; ++i) {
        // The first file gone and the idle event unsignalled together mean the worker has moved on
        // and is busy.
        if (!Exists(first) && ::WaitForSingleObject(dialog.wipeJob.idleEvent, 0) == WAIT_TIMEOUT) {
            // A handle already open for writing keeps its access when the attribute changes, so
            // the overwriting goes on and only the deletion fails.
            caught = ::SetFileAttributesA(second.c_str(), FILE_ATTRIBUTE_READONLY) != FALSE;
            break;
        }
        ::Sleep(2);
    }
    ASSERT_TRUE(caught) << "the worker was not seen overwriting the second file";
    ASSERT_TRUE(WorkerEnded(120000));
    ASSERT_TRUE(watcher.WaitFor(2));
    std::vector<SeenWindow> seen = watcher.Seen();
    EXPECT_EQ(seen[0].caption, "Corvane Error 005");
    EXPECT_EQ(seen[0].text, "'" + second + "'\nFile couldn't be deleted.");
    EXPECT_EQ(seen[1].caption, "Corvane");
    EXPECT_EQ(seen[1].text, "2 file(s) wiped and deleted\nsuccessfully.");
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(Exists(second));
    EXPECT_FALSE(Exists(third));
    ::SetFileAttributesA(second.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// An open failure ends the whole list, whereas the deletion failure in the test before let the
// worker go on to the third file.
TEST_F(Wipe, WorkerEndsAtAFileItCannotOpenAndLeavesTheRest) {
    DialogWatcher watcher;
    std::string first = File("first.txt", "one");
    std::string second = File("second.txt", "two");
    std::string third = File("third.txt", "three");
    HANDLE held = ::CreateFileA(second.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    dialog.wipeJob.count = 3;
    dialog.StartWipe(MakeWipeList({first, second, third}), 1, true);
    ASSERT_TRUE(WorkerEnded(20000));
    ::CloseHandle(held);
    ASSERT_TRUE(watcher.WaitFor(1));
    ::Sleep(200);
    std::vector<SeenWindow> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);  // no summary
    EXPECT_EQ(seen[0].text, "File couldn't be opened.\nE16, " + second);
    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(ReadBytes(second), "two");
    EXPECT_EQ(ReadBytes(third), "three");
}

TEST_F(Wipe, StopInTheMiddleOfALargeFileEndsBeforeTheNextBlock) {
    const size_t size = 64u << 20;
    // Filled with zeros so that blocks not yet reached can be told from overwritten ones.
    std::string big = File("big.bin", std::string(size, '\0'));
    // Answers Yes only to the question that begins with this text, and OK to every other message.
    DialogWatcher watcher([](HWND, const SeenWindow& seen) -> WORD {
        return seen.text.find("Wiping already in progress") == 0 ? IDYES : IDOK;
    });
    dialog.wipeJob.count = 1;
    dialog.StartWipe(MakeWipeList({big}), 3, true);
    // Waits up to about 5 seconds (1000 polls of 5 ms) for the worker to become busy.
    for (int i = 0; i < 1000 && ::WaitForSingleObject(dialog.wipeJob.idleEvent, 0) != WAIT_TIMEOUT; ++i) ::Sleep(5);
    ::Sleep(300);
    ASSERT_FALSE(dialog.wipeJob.finished) << "the wipe ended before it could be stopped";
    // A second command while the worker runs asks first; Yes stops the worker.
    auto start = std::chrono::steady_clock::now();
    // Returns only once the worker has stopped, so the checks below need no wait. The list passed
    // here is not started: no thread is left afterwards.
    dialog.StartWipe(MakeWipeList({big}), 3, true);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(dialog.wipeJob.finished);
    EXPECT_EQ(dialog.WipeThread, nullptr);
    ASSERT_TRUE(watcher.WaitFor(2));
    std::vector<SeenWindow> seen = watcher.Seen();
    EXPECT_EQ(seen[0].text, "Wiping already in progress. Do you\nwant to stop the current process?");
    EXPECT_EQ(seen[1].text, "Wipe thread terminated\nby user.");
    EXPECT_EQ(seen.size(), 2u);  // no summary
    EXPECT_LT(took, std::chrono::seconds(5));

    // Partly overwritten, not deleted: the end of the file still holds the old zeros.
    EXPECT_TRUE(Exists(big));
    std::string data = ReadBytes(big);
    ASSERT_EQ(data.size(), size);
    EXPECT_NE(data.substr(0, kWipeBlockSize), std::string(kWipeBlockSize, '\0'));
    // Holds only if the stop fell within the first pass, before the last block was reached.
    EXPECT_EQ(data.substr(size - kWipeBlockSize), std::string(kWipeBlockSize, '\0'));
    // Nothing moves after the stop.
    ::Sleep(300);
    EXPECT_EQ(ReadBytes(big), data);
}

// A bare path is not a valid list, so StartWipe returns without a thread and the file stays
// untouched. The finished flag is true here although no worker ran.
TEST_F(Wipe, ListWithoutABarStartsNothing) {
    std::string file = File("kept.txt", "kept");
    dialog.StartWipe(file, 3, true);
    EXPECT_EQ(dialog.WipeThread, nullptr);
    EXPECT_TRUE(dialog.wipeJob.finished);
    EXPECT_EQ(ReadBytes(file), "kept");
}

}  // namespace
