// The PGP adapter's cost against the engine doing the same work itself, measured side by side
// (medians of interleaved rounds) on 1 MiB of text:
//   1. every operation (encrypt, decrypt, round trip, sign and encrypt, clear sign) against one
//      gpg.exe run making the same kind of message (goal: within 1.2x);
//   2. the same encryption when no window holds Wine's desktop, after a pause long enough for
//      the desktop process to end, so each run starts it anew (goal: within 1.2x of the engine);
//   3. the clipboard encryption's batch run as Corvane makes it (m.tmp written, proceed.bat in a
//      hidden console of its own through the front-end's batch runner, m.asc read back) against
//      the adapter run alone (goal: within 1.2x).
//   4. a round trip (encrypt, then decrypt with the pass phrase) at 1 KiB and 4 MiB with an
//      Ed25519/Cv25519 pair of today's kind (RNP in the adapter's process) against the same round
//      trip with a PGP 2.6 RSA 2048 key (the engine's runs); goal: at most 1.0x. Only when
//      PGPFOLDER's rings hold both (run-adapter-bench.sh makes them).
//   5. a PGP 2.6 message of clipboard size (2 KiB, RSA) decrypted, and a clear signature checked,
//      in the adapter's process (RNP) against the same with the engine's run as before
//      (CORVANE_READ_WITH_ENGINE): the adapter alone and as the clipboard's batch run.
//   adapter_bench.exe PGPFOLDER WORKFOLDER [rounds]
// PGPFOLDER holds pgp.exe, gpg.exe, config.txt and the demo rings (build/win/pgp-demo).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pgp/win32/batch_process.h"

namespace {

std::string g_pgp, g_work;

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

bool WriteFileText(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

std::string ReadFileText(const std::string& path) {
    std::string d;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return d;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.append(buf, n);
    std::fclose(f);
    return d;
}

// Runs a command line in the work folder with its output in a file (as the capture does) and
// the given text on its standard input; returns the seconds until the process ended.
double Run(const std::string& line, const std::string& stdinText = "", int* exitCode = nullptr) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA((g_work + "\\bench-out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE inRead = nullptr, inWrite = nullptr;
    CreatePipe(&inRead, &inWrite, &sa, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back('\0');
    const double start = Now();
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, g_work.c_str(), &si, &pi)) {
        std::printf("cannot start: %s\n", line.c_str());
        std::exit(1);
    }
    CloseHandle(inRead);
    DWORD written = 0;
    if (!stdinText.empty()) WriteFile(inWrite, stdinText.data(), static_cast<DWORD>(stdinText.size()), &written, nullptr);
    CloseHandle(inWrite);
    WaitForSingleObject(pi.hProcess, INFINITE);
    const double took = Now() - start;
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    if (exitCode) *exitCode = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(out);
    return took;
}

std::string Q(const std::string& s) { return "\"" + s + "\""; }

std::string Gpg(const std::string& more) {
    return Q(g_pgp + "\\gpg.exe") + " --homedir " + Q(g_pgp) + " --no-default-keyring --keyring " +
           Q(g_pgp + "\\pubring.pgp") + " --secret-keyring " + Q(g_pgp + "\\secring.pgp") +
           " --no-permission-warning --no-secmem-warning --no-greeting --no-auto-check-trustdb --trust-model always"
           " --allow-weak-digest-algos --digest-algo MD5 --cipher-algo IDEA --compress-algo 1 --force-v3-sigs"
           " --batch --no-tty --yes " + more;
}

std::string Pgp(const std::string& more) { return Q(g_pgp + "\\pgp.exe") + " " + more + " +batchmode"; }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A batch file run as the front-end runs it: a hidden console of its own, in a job.
double RunBatch(const std::string& path) {
    BatchRun run;
    run.batchPath = path;
    run.timeoutMs = 120000;
    const double start = Now();
    RunBatchFile(run);
    return Now() - start;
}

void Remove(const char* name) { DeleteFileA((g_work + "\\" + name).c_str()); }

struct Pair {
    const char* name;
    std::vector<double> adapter, engine;
};

void Report(const Pair& p) {
    const double a = Median(p.adapter), e = Median(p.engine);
    std::printf("  %-24s adapter %6.3f s  engine %6.3f s  ratio %.2f\n", p.name, a, e, a / e);
}

// One round trip through the adapter: -eat to the recipient, then the message decrypted with
// its pass phrase; the seconds of both runs.
double RoundTrip(const std::string& recipient, const char* pass) {
    Remove("trip.asc");
    Remove("trip.out");
    double took = Run(Pgp("-eat trip.txt " + recipient));
    SetEnvironmentVariableA("PGPPASS", pass);
    int code = 0;
    took += Run(Pgp("trip.asc -o trip.out"), "", &code);
    SetEnvironmentVariableA("PGPPASS", nullptr);
    if (ReadFileText(g_work + "\\trip.out").empty()) std::printf("  (a round trip to %s gave no text)\n", recipient.c_str());
    return took;
}

void TodaysKeys(int rounds) {
    if (ReadFileText(g_pgp + "\\pubring.gpg").empty()) {
        std::printf("4. (no ring of today's keys in the PGP folder: left out)\n");
        return;
    }
    std::printf("4. Round trips, today's Ed25519/Cv25519 pair against a PGP 2.6 RSA 2048 key, medians of %d:\n",
                rounds);
    for (size_t size : {size_t(1) << 10, size_t(4) << 20}) {
        std::string text;
        for (unsigned i = 0; text.size() < size; ++i) text += "Line " + std::to_string(i) + " of the round trip.\r\n";
        text.resize(size);
        WriteFileText(g_work + "\\trip.txt", text);
        Pair p{size < 4096 ? "round trip 1 KiB" : "round trip 4 MiB", {}, {}};
        for (int r = 0; r < rounds; ++r) {
            p.adapter.push_back(RoundTrip("\"Bench Today\"", "bench today"));
            p.engine.push_back(RoundTrip("\"Bench Rsa\"", "bench rsa"));
        }
        const double t = Median(p.adapter), o = Median(p.engine);
        std::printf("  %-24s today's %6.3f s  PGP 2.6 %6.3f s  ratio %.2f\n", p.name, t, o, t / o);
    }
}

// The adapter's read of a file, in process or (engine) with the engine's run.
double Read(const std::string& line, const char* pass, bool engine) {
    SetEnvironmentVariableA("PGPPASS", pass);
    SetEnvironmentVariableA("CORVANE_READ_WITH_ENGINE", engine ? "1" : nullptr);
    const double took = Run(Pgp(line));
    SetEnvironmentVariableA("PGPPASS", nullptr);
    SetEnvironmentVariableA("CORVANE_READ_WITH_ENGINE", nullptr);
    return took;
}

std::string ReadBatch(const std::string& name, const std::string& line, bool engine) {
    const std::string bat = g_work + "\\" + name;
    WriteFileText(bat, "@echo off\r\nSET PGPPATH=" + g_pgp + "\\\r\nSET TZ=GMT0\r\nSET PGPPASS=second demo\r\n" +
                           (engine ? "SET CORVANE_READ_WITH_ENGINE=1\r\n" : "") + Q(g_pgp + "\\pgp.exe") + " " + line +
                           " +batchmode > ~corvane.out\r\nexit\r\n");
    return bat;
}

void ReadPgp26(int rounds) {
    std::string text;
    for (unsigned i = 0; text.size() < 2048; ++i) text += "Line " + std::to_string(i) + " of a letter on the clipboard.\r\n";
    text.resize(2048);
    WriteFileText(g_work + "\\clip.txt", text);
    Remove("clip.asc");
    Run(Pgp("-eat clip.txt \"Second Demo\""));
    SetEnvironmentVariableA("PGPPASS", "corvane demo");
    Remove("clipsig.asc");
    Run(Pgp("-sta clip.txt -u demo@corvane.example -o clipsig.asc"));
    SetEnvironmentVariableA("PGPPASS", nullptr);
    Pair dec{"decrypt 2 KiB", {}, {}}, check{"check clear signature", {}, {}}, batch{"clipboard decrypt (batch)", {}, {}};
    const std::string line = "clip.asc -o clip.out";
    const std::string inProcess = ReadBatch("readin.bat", line, false), byEngine = ReadBatch("readby.bat", line, true);
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    SetCurrentDirectoryA(g_work.c_str());
    for (int r = 0; r < rounds; ++r) {
        for (bool engine : {false, true}) {
            Remove("clip.out");
            (engine ? dec.engine : dec.adapter).push_back(Read(line, "second demo", engine));
            if (ReadFileText(g_work + "\\clip.out") != text) std::printf("  (a decryption gave other text)\n");
            Remove("clip.out");
            (engine ? check.engine : check.adapter).push_back(Read("clipsig.asc -o clip.out", nullptr, engine));
            Remove("clip.out");
            (engine ? batch.engine : batch.adapter).push_back(RunBatch(engine ? byEngine : inProcess));
        }
    }
    SetCurrentDirectoryA(cwd);
    std::printf("5. PGP 2.6 messages read in the adapter's process against the engine's run, medians of %d:\n", rounds);
    for (const Pair* p : {&dec, &check, &batch}) {
        const double a = Median(p->adapter), e = Median(p->engine);
        std::printf("  %-26s in process %6.3f s  engine's run %6.3f s  saved %6.3f s\n", p->name, a, e, e - a);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: adapter_bench PGPFOLDER WORKFOLDER [rounds]\n");
        return 2;
    }
    g_pgp = argv[1];
    g_work = argv[2];
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    SetEnvironmentVariableA("PGPPATH", (g_pgp + "\\").c_str());
    SetEnvironmentVariableA("TZ", "GMT0");
    SetEnvironmentVariableA("PGPPASS", nullptr);
    std::string text;
    for (unsigned i = 0; text.size() < (1u << 20); ++i)
        text += "Line " + std::to_string(i) + " of the benchmark text, with some words to compress.\r\n";
    text.resize(1u << 20);
    WriteFileText(g_work + "\\big.txt", text);
    const std::string to = "\"Second Demo\"", key = "second@corvane.example", signer = "demo@corvane.example";
    const std::string secondPass = "second demo\n", signerPass = "corvane demo\n";

    // A message of each side to decrypt.
    Remove("big.asc");
    Run(Pgp("-eat big.txt " + to));
    CopyFileA((g_work + "\\big.asc").c_str(), (g_work + "\\adapter.asc").c_str(), FALSE);
    Run(Gpg("--textmode -a -r " + key + " -o engine.asc -e big.txt"));

    Pair enc{"encrypt (-eat)", {}, {}}, dec{"decrypt", {}, {}}, trip{"round trip", {}, {}},
        es{"sign and encrypt (-east)", {}, {}}, cs{"clear sign (-sta)", {}, {}}, start{"start only (-h, --version)", {}, {}};
    for (int r = 0; r < rounds; ++r) {
        start.adapter.push_back(Run(Q(g_pgp + "\\pgp.exe") + " -h"));
        start.engine.push_back(Run(Q(g_pgp + "\\gpg.exe") + " --version"));
        Remove("big.asc");
        const double ae = Run(Pgp("-eat big.txt " + to));
        const double ee = Run(Gpg("--textmode -a -r " + key + " -o big.asc -e big.txt"));
        Remove("out.txt");
        SetEnvironmentVariableA("PGPPASS", "second demo");
        const double ad = Run(Pgp("adapter.asc -o out.txt"));
        SetEnvironmentVariableA("PGPPASS", nullptr);
        const double ed = Run(Gpg("--passphrase-fd 0 -o out.txt --decrypt engine.asc"), secondPass);
        enc.adapter.push_back(ae), enc.engine.push_back(ee);
        dec.adapter.push_back(ad), dec.engine.push_back(ed);
        trip.adapter.push_back(ae + ad), trip.engine.push_back(ee + ed);
        Remove("big.asc");
        SetEnvironmentVariableA("PGPPASS", "corvane demo");
        es.adapter.push_back(Run(Pgp("-east big.txt " + to + " -u " + signer)));
        Remove("big.asc");
        cs.adapter.push_back(Run(Pgp("-sta big.txt -u " + signer)));
        SetEnvironmentVariableA("PGPPASS", nullptr);
        es.engine.push_back(Run(Gpg("--passphrase-fd 0 --textmode -a -u " + signer + " -r " + key + " -o big.asc -se big.txt"),
                                signerPass));
        cs.engine.push_back(Run(Gpg("--passphrase-fd 0 -u " + signer + " -o big.asc --clearsign big.txt"), signerPass));
    }
    std::printf("1. Operations on 1 MiB of text, medians of %d rounds:\n", rounds);
    for (const Pair* p : {&enc, &dec, &trip, &es, &cs, &start}) Report(*p);

    // 2. No window holds the desktop: its process ends about a second after the last run.
    Pair cold{"encrypt, desktop ended", {}, {}};
    for (int r = 0; r < (rounds + 1) / 2; ++r) {
        Sleep(2500);
        Remove("big.asc");
        cold.adapter.push_back(Run(Pgp("-eat big.txt " + to)));
        Sleep(2500);
        cold.engine.push_back(Run(Gpg("--textmode -a -r " + key + " -o big.asc -e big.txt")));
    }
    std::printf("2. Run from a console with no window holding Wine's desktop:\n");
    Report(cold);

    // 3. The clipboard encryption as the front-end runs it, against the adapter alone.
    const std::string bat = g_work + "\\proceed.bat";
    WriteFileText(bat, "@echo off\r\nSET PGPPATH=" + g_pgp + "\\\r\nSET TZ=GMT0\r\n" + Q(g_pgp + "\\pgp.exe") +
                           " -eat m.tmp " + to + " +batchmode\r\nexit\r\n");
    const std::string quiet = g_work + "\\quiet.bat";
    WriteFileText(quiet, "@echo off\r\nSET PGPPATH=" + g_pgp + "\\\r\nSET TZ=GMT0\r\n" + Q(g_pgp + "\\pgp.exe") +
                             " -eat m.tmp " + to + " +batchmode > ~corvane.out\r\nexit\r\n");
    std::vector<double> captured;
    const std::string empty = g_work + "\\empty.bat";
    WriteFileText(empty, "@echo off\r\nexit\r\n");
    std::vector<double> floor;
    Pair clip{"clipboard encrypt", {}, {}};
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    SetCurrentDirectoryA(g_work.c_str());
    for (int r = 0; r < rounds; ++r) {
        Remove("m.asc");
        const double start = Now();
        WriteFileText(g_work + "\\m.tmp", text);
        RunBatch(bat);
        const std::string armored = ReadFileText(g_work + "\\m.asc");
        DeleteFileA((g_work + "\\m.tmp").c_str());
        clip.adapter.push_back(Now() - start);
        if (armored.empty()) std::printf("  (the batch run wrote no m.asc)\n");
        WriteFileText(g_work + "\\m.tmp", text);
        Remove("m.asc");
        clip.engine.push_back(Run(Pgp("-eat m.tmp " + to)));
        floor.push_back(RunBatch(empty));
        Remove("m.asc");
        captured.push_back(RunBatch(quiet));
    }
    SetCurrentDirectoryA(cwd);
    std::printf("3. Front-end's batch run (hidden console) against the adapter run alone:\n");
    const double c = Median(clip.adapter), a = Median(clip.engine);
    std::printf("  %-24s batch run %6.3f s  adapter %6.3f s  ratio %.2f\n", clip.name, c, a, c / a);
    std::printf("  (the same batch run with the output in a file: %.3f s; a batch file that only exits, in its "
                "console: %.3f s)\n", Median(captured), Median(floor));
    TodaysKeys(rounds);
    ReadPgp26(rounds);
    return 0;
}
