// A folder of Corvane's own that PGP gets as TMP and TEMP for one run. A PGP that is ended at its
// time-out cannot delete its scratch files (which may hold the plain text); in this folder every
// file is PGP's, so all of it can be wiped after the run.
#pragma once

#include <string>
#include <vector>

class CScratchFolder {
public:
    // Makes a new, empty folder below the system's temporary folder; false when none could be made.
    bool Create();
    const std::string& Path() const { return m_path; }
    // Full paths of the files PGP left in it.
    std::vector<std::string> Files() const;
    // Removes the folder once it is empty; false while something stays in it.
    bool Remove();

private:
    std::string m_path;
};
