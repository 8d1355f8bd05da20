// An output file of PGP's that already exists: the user chooses Replace, Keep both or Cancel
// before PGP runs, and the existing file waits under another name while it does, so that nothing
// is overwritten unasked and nothing is lost when PGP fails.
#pragma once

#include <windows.h>

#include <string>

namespace procedures {

enum class ExistsChoice { Replace, KeepBoth, Cancel };

// The "File exists" dialog; Escape and the close box cancel.
ExistsChoice AskOutputExists(HWND parent, const std::string& path, const std::string& freeName);

class OutputAside {
public:
    OutputAside() = default;
    ~OutputAside() { Settle(); }
    OutputAside(const OutputAside&) = delete;
    OutputAside& operator=(const OutputAside&) = delete;

    // When path exists: asks, and for Replace or Keep both moves it aside. false: the user
    // cancelled, or the file could not be moved (said so); PGP must not run.
    bool Prepare(HWND parent, const std::string& path);
    // After PGP's run: a new output replaces the old one (Replace) or goes to the free name
    // (Keep both); the old one comes back unless it was replaced. Without a new output the old
    // one comes back as it was.
    void Settle();
    bool Active() const { return !m_path.empty(); }

private:
    HWND m_parent = nullptr;
    std::string m_path, m_aside, m_free;
    ExistsChoice m_choice = ExistsChoice::Cancel;
};

}  // namespace procedures
