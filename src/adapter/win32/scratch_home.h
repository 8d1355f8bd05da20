// A folder of its own for one engine run that must not touch the user's files (its rings are
// copies, its trust data and random seed are thrown away): made beside the PGP folder's files,
// every file in it overwritten three times and deleted, then the folder removed, whatever happened.
#pragma once

#include <string>

#include "adapter/gpg_arguments.h"

class ScratchHome {
public:
    explicit ScratchHome(const std::string& folder);   // folder: with a trailing separator
    ~ScratchHome();
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    bool Ok() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }   // with a trailing backslash
    std::string Home() const { return path_.empty() ? path_ : path_.substr(0, path_.size() - 1); }
    // The engine on this home's pubring.pgp and secring.pgp, asking nothing, reporting nowhere else.
    EngineSetup Setup(const EngineSetup& base, bool passPhrase) const;

private:
    std::string path_;
};
