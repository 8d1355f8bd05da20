// A gpg 2.2 home folder of a test's own (Debian's /usr/bin/gpg, run natively), for making keys,
// messages and key files at test time; removed with its agent when the test ends.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Sets up a private gpg home under /tmp and runs gpg commands against it through the shell. The
// constructor sets ok only once gpg is executable and the folder exists, so a test checks ok
// first. Every command passes dir as GNUPGHOME, which keeps the user's own keyring untouched.
struct GpgHome {
    std::string dir;
    bool ok = false;
    GpgHome() {
        if (access("/usr/bin/gpg", X_OK) != 0) return;
        char name[] = "/tmp/corvane-gpg-XXXXXX";
        if (!mkdtemp(name)) return;
        dir = name;
        ok = true;
    }
    ~GpgHome() {
        // An empty dir means construction stopped early, leaving nothing to remove.
        if (dir.empty()) return;
        // The agent is found through this home, so it is stopped before the folder goes.
        Run("/usr/bin/gpgconf --kill gpg-agent");
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    bool Run(const std::string& args) const {
        std::string command = "GNUPGHOME='" + dir + "' " + args + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    // Loopback with an empty passphrase keeps gpg from prompting.
    bool Gpg(const std::string& args) const {
        return Run("/usr/bin/gpg --batch --pinentry-mode loopback --passphrase '' " + args);
    }
    // A failed command and one that prints nothing both return an empty string.
    std::string Output(const std::string& args) const {
        std::string file = dir + "/out.txt";
        std::string command = "GNUPGHOME='" + dir + "' /usr/bin/gpg --batch " + args + " > '" + file + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return std::string();
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Fingerprints of the primary keys, in the order gpg lists them.
    std::vector<std::string> Fingerprints() const {
        std::vector<std::string> out;
        std::istringstream lines(Output("--with-colons --list-keys"));
        std::string line;
        // Subkeys have fpr lines too; only the first after each pub line counts.
        bool wantFpr = false;
        while (std::getline(lines, line)) {
            if (line.rfind("pub:", 0) == 0) wantFpr = true;
            else if (line.rfind("fpr:", 0) == 0 && wantFpr) {
                // "fpr" and nine colons take 12 characters, then come 40 hex digits.
                out.push_back("0x" + line.substr(12, 40));
                wantFpr = false;
            }
        }
        return out;
    }
};

// Returns an empty string when the file can't be opened.
inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
