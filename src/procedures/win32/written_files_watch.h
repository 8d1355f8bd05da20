// Which files a PGP run wrote next to a file of the user's (or into the current folder).
#pragma once

#include <string>
#include <vector>

#include "procedures/written_files.h"

namespace procedures {

class WrittenFilesWatch {
public:
    // Lists the folders before the run.
    explicit WrittenFilesWatch(const std::string& file);
    // The files new or changed since.
    std::vector<std::string> Written() const;

private:
    std::vector<std::string> m_folders;
    std::vector<FileStamp> m_before;
};

}  // namespace procedures
