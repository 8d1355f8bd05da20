/*
 * Reads a ring file into a KeyRing and writes one back by way of a scratch file, so a write that
 * fails leaves the ring on disk as it was.
 */
#include "adapter/win32/ring_files.h"

#include <windows.h>

#include "adapter/output_names.h"
#include "adapter/win32/engine_process.h"
#include "common/win32/file_exists.h"

bool LoadRing(const std::string& path, KeyRing& ring, std::string& error) {
    // Emptied first, so a missing file gives an empty ring rather than the caller's old contents.
    ring = KeyRing();
    if (!FileExists(path)) return true;
    std::string data;
    if (!ReadWholeFile(path, data)) {
        error = "it cannot be read";
        return false;
    }
    const bool ok = ParseKeyRing(data, ring, &error);
    ZeroText(data);
    return ok;
}

bool SaveRing(const std::string& path, const KeyRing& ring) {
    std::string staged = NewScratchFile(path), data = WriteKeyRing(ring);
    const bool written = !staged.empty() && WriteWholeFile(staged, data);
    ZeroText(data);
    if (!written) {
        if (!staged.empty()) WipeScratchFile(staged);
        return false;
    }
    // A rename carries the attributes along, so they are reset before this file becomes the ring.
    SetFileAttributesA(staged.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (FileExists(path)) {
        const std::string backup = NameStem(path) + ".bak";
        // CopyFileA cannot overwrite a read-only or hidden file, so an older backup loses those
        // attributes first.
        SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
        CopyFileA(path.c_str(), backup.c_str(), FALSE);
    }
    if (!MoveFileExA(staged.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        WipeScratchFile(staged);
        return false;
    }
    return true;
}

bool SavePublicRing(const std::string& path, KeyRing& ring, const TrustCounts& counts) {
    // Changes the caller's ring itself, which keeps the new trust even when the save fails.
    UpdateTrust(ring, counts);
    return SaveRing(path, ring);
}
