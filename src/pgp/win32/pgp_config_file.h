// PGP's configuration file (config.txt or pgp.ini): reading and editing its keys. The file is
// read whole at each operation and never kept open.
#pragma once

#include <string>

class CPgpConfigFile {
public:
    explicit CPgpConfigFile(const std::string& path) : m_path(path) {}

    // The content up to its first NUL byte. An unopenable file is reported (103 with the path).
    bool ReadAll(std::string& out);
    // Replaces the file's content. An unopenable file is reported (103 with the path).
    bool WriteAll(const std::string& text);

    bool FindLine(const std::string& content, std::string& before, std::string& after, std::string& line,
                  const std::string& key);
    // False also for a missing file, a commented-out key and an empty value; never reports.
    bool Get(const std::string& key, std::string& value);
    // An empty value removes the key's line.
    bool Set(const std::string& key, const std::string& value);
    bool Remove(const std::string& key);

    const std::string& Path() const { return m_path; }

private:
    // Every byte, NUL bytes included, so that an edit writes back the whole file.
    bool ReadBytes(std::string& out, bool report);
    std::string m_path;
};
