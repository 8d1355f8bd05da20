// Debian's own gpg 2.2, run natively from a test under Wine, in a home folder of the test's own:
// it makes today's keys and messages for Corvane and reads back what Corvane made. Each step is
// a shell script started as a host program; its end is seen by the exit code it leaves in a file.
#pragma once

#include <windows.h>

#include <string>

#include "driver/gui_driver.h"

class HostGpg {
public:
    HostGpg() {
        if (!gui::FileExists(gui::ToWinPath(kGpg)) || !gui::FileExists(gui::ToWinPath(kShell))) {
            m_why = std::string(kGpg) + " (gpg 2.2) is not installed";
            return;
        }
        // Short, under /tmp: the agent's socket lives in the home, and a socket path is limited.
        m_home = "/tmp/cvg-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount() % 100000);
        gui::RemoveTree(Win(""));
        if (!gui::MakeDirs(Win(""))) m_why = "no folder for gpg 2.2's home at " + m_home;
    }
    ~HostGpg() {
        if (m_home.empty() || !m_why.empty()) return;
        const std::string folder = Win("");
        gui::StartHostProgram(kShell, "-c \"rm -rf '" + m_home + "'\"");
        gui::WaitUntil([&] { return !gui::FileExists(folder); }, 30000);
    }
    HostGpg(const HostGpg&) = delete;
    HostGpg& operator=(const HostGpg&) = delete;

    // "" when gpg 2.2 can be run here, else why not.
    const std::string& Why() const { return m_why; }
    // A file of the home as Win32 names it.
    std::string Win(const std::string& name) const { return gui::ToWinPath(m_home + (name.empty() ? "" : "/" + name)); }
    // The same file as the host names it, for the scripts.
    std::string Unix(const std::string& name) const { return m_home + "/" + name; }

    // Runs the script's lines in the home (GNUPGHOME set; `g` is gpg 2.2 asking nothing, with
    // loopback pass phrases), stopping at the first that fails. True when all of it succeeded;
    // its output is in Log().
    bool Run(const std::string& lines, DWORD timeoutMs = 120000) {
        const std::string step = "step" + std::to_string(++m_steps);
        const std::string script =
            "exec </dev/null >>'" + m_home + "/log' 2>&1\n"
            "export PATH=/usr/bin:/bin GNUPGHOME='" + m_home + "'\ncd \"$GNUPGHOME\" && chmod 700 .\n"
            "g() { /usr/bin/gpg --batch --yes --no-tty --pinentry-mode loopback --trust-model always \"$@\"; }\n"
            "( set -e\n" + lines + "\n)\nrc=$?\n"
            // No agent outlives its step, even when the test is ended before its clean-up.
            "/usr/bin/gpgconf --kill gpg-agent\n"
            "echo $rc > " + step + ".tmp && mv " + step + ".tmp " + step + ".rc\n";
        if (!gui::WriteFileText(Win(step + ".sh"), script)) return false;
        if (!gui::StartHostProgram(kShell, "\"" + Unix(step + ".sh") + "\"")) return false;
        std::string rc;
        if (!gui::WaitUntil([&] { return gui::ReadFileText(Win(step + ".rc"), rc) && !rc.empty(); }, timeoutMs))
            return false;
        return rc == "0\n";
    }
    std::string Read(const std::string& name) const {
        std::string text;
        return gui::ReadFileText(Win(name), text) ? text : std::string();
    }
    std::string Log() const { return Read("log"); }

private:
    static constexpr const char* kGpg = "/usr/bin/gpg";
    static constexpr const char* kShell = "/bin/sh";
    std::string m_home, m_why;
    int m_steps = 0;
};
