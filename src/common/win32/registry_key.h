// Thin wrapper of one registry key; every registry user of the programs goes through it.
// A key is opened, used and closed within one operation.
#pragma once

#include <windows.h>

#include <string>

class CRegistryKey {
public:
    CRegistryKey() : m_key(nullptr) {}
    ~CRegistryKey() { Close(); }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // With create set: opens or creates the key; without: opens an existing key. Full access.
    bool Open(HKEY root, const std::string& subKey, bool create);
    void Close();
    bool IsOpen() const { return m_key != nullptr; }
    HKEY Handle() const { return m_key; }

    bool WriteString(const std::string& name, const std::string& text);
    bool WriteDword(const std::string& name, DWORD number);
    bool WriteBinary(const std::string& name, const void* bytes, DWORD length);

    // The stored text up to its first zero, whatever the value's type; out = fallback on failure.
    bool ReadString(const std::string& name, std::string& out, const std::string& fallback);
    // A 4-byte value; a missing, differently sized, text or unreadable value gives the fallback.
    bool ReadDword(const std::string& name, DWORD& out, DWORD fallback);
    // Only a REG_BINARY value that fits the buffer; length (when given) receives its size.
    bool ReadBinary(const std::string& name, void* buffer, DWORD capacity, DWORD* length = nullptr);

    DWORD ValueSize(const std::string& name);   // 0 when missing
    bool DeleteValue(const std::string& name);
    bool HasNoSubkeys();                        // false when no key is open

    // Deletes the key and everything below it. Refuses an empty path (that would be the root).
    static bool DeleteKeyTree(HKEY root, const std::string& subKey);

private:
    HKEY m_key;
};
