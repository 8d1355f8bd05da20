// Wipe throughput: the overwrite loop of the wipe (generator, 8192-byte blocks, each committed to
// disk) over a 64 MiB file with 3 passes, against dd writing the same bytes with the same block
// size and a synchronous write per block. Prints the medians of three interleaved rounds and
// their ratio (goal: >= 0.8 of dd).
//   wipe_bench [folder] [MiB] [passes]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "wipe/overwrite.h"
#include "wipe/wipe_generator.h"

namespace {

// The host stand-in for the Windows file layer: commit = fsync (what Wine makes of FlushFileBuffers)
// or fdatasync (closer to what dd's oflag=dsync does per write), chosen by the caller.
class FdTarget : public OverwriteTarget {
public:
    FdTarget(int fd, bool fullSync) : m_fd(fd), m_fullSync(fullSync) {}
    uint64_t Size() override {
        off_t end = lseek(m_fd, 0, SEEK_END);
        return end < 0 ? 0 : static_cast<uint64_t>(end);
    }
    void Rewind() override { lseek(m_fd, 0, SEEK_SET); }
    void Write(const unsigned char* data, size_t size) override {
        while (size > 0) {
            ssize_t n = write(m_fd, data, size);
            if (n <= 0) return;  // as on Windows: a failed write does not stop the pass
            data += n;
            size -= static_cast<size_t>(n);
        }
    }
    void Commit() override { m_fullSync ? fsync(m_fd) : fdatasync(m_fd); }
    bool StopRequested() override { return false; }
    uint32_t TickCount() override {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }

private:
    int m_fd;
    bool m_fullSync;
};

bool MakeFile(const std::string& path, size_t size) {
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0) return false;
    std::vector<char> zeros(1 << 20, 0);
    for (size_t done = 0; done < size; done += zeros.size())
        if (write(fd, zeros.data(), zeros.size()) != static_cast<ssize_t>(zeros.size())) return false;
    fsync(fd);
    close(fd);
    return true;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double TimeWipe(const std::string& path, int passes, bool fullSync) {
    int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) return -1;
    FdTarget target(fd, fullSync);
    auto start = std::chrono::steady_clock::now();
    OverwritePasses(target, passes);
    double s = Seconds(std::chrono::steady_clock::now() - start);
    close(fd);
    return s;
}

double TimeGeneratorOnly(size_t bytes) {
    WipeGenerator g(12345);
    unsigned char block[kWipeBlockSize];
    unsigned sink = 0;
    auto start = std::chrono::steady_clock::now();
    for (size_t done = 0; done < bytes; done += kWipeBlockSize) {
        g.FillBlock(block);
        sink += block[done % kWipeBlockSize];
    }
    double s = Seconds(std::chrono::steady_clock::now() - start);
    if (sink == 0xFFFFFFFFu) std::printf(" ");
    return s;
}

double TimeDd(const std::string& path, size_t blocks, int repeats) {
    // One dd per pass, each rewriting the file from its start, as the wipe does.
    auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < repeats; ++pass) {
        std::string command = "dd if=/dev/zero of='" + path + "' bs=8K count=" + std::to_string(blocks) +
                              " oflag=dsync conv=notrunc status=none";
        if (std::system(command.c_str()) != 0) return -1;
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : ".";
    size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 64;
    int passes = argc > 3 ? std::atoi(argv[3]) : 3;
    size_t size = mib << 20;
    std::string path = folder + "/wipe_bench.bin";
    if (!MakeFile(path, size)) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        return 1;
    }
    double total = static_cast<double>(size) * passes / (1 << 20);
    double generator = TimeGeneratorOnly(size * passes);
    // Disk timings wander; three interleaved rounds, and the median of each.
    const int rounds = 3;
    std::vector<double> data, full, dds;
    for (int round = 0; round < rounds; ++round) {
        dds.push_back(TimeDd(path, size / kWipeBlockSize, passes));
        data.push_back(TimeWipe(path, passes, false));
        full.push_back(TimeWipe(path, passes, true));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    double wipeData = median(data), wipeFull = median(full), dd = median(dds);
    unlink(path.c_str());
    std::printf("wipe benchmark: %zu MiB x %d passes = %.0f MiB in 8192-byte committed blocks (%s)\n", mib, passes,
                total, folder.c_str());
    std::printf("  generator alone          %8.3f s  %9.1f MiB/s\n", generator, total / generator);
    std::printf("  wipe, fdatasync per block %8.3f s  %9.1f MiB/s\n", wipeData, total / wipeData);
    std::printf("  wipe, fsync per block     %8.3f s  %9.1f MiB/s\n", wipeFull, total / wipeFull);
    if (dd > 0) {
        std::printf("  dd bs=8K oflag=dsync      %8.3f s  %9.1f MiB/s\n", dd, total / dd);
        std::printf("  ratio wipe/dd (fsync)     %8.2f   (goal >= 0.80; Wine's FlushFileBuffers is fsync)\n",
                    dd / wipeFull);
        std::printf("  ratio wipe/dd (fdatasync) %8.2f\n", dd / wipeData);
    } else {
        std::printf("  dd could not be run\n");
    }
    return 0;
}
