/*
 * Wraps one open registry key and reads, writes and deletes its values. Open replaces the key held
 * before, and while none is open the value methods fail without calling the system. ReadString and
 * ReadDword store the fallback first, so their output is set even when they return false.
 * DeleteKeyTree stands apart: it works on handles of its own and leaves m_key alone.
 */
#include "common/win32/registry_key.h"

#include <vector>

namespace {
const DWORD kSubKeyNameCapacity = 256;
}

bool CRegistryKey::Open(HKEY root, const std::string& subKey, bool create) {
    // The old key is closed first, so after a failed Open the object holds no key at all.
    Close();
    HKEY key = nullptr;
    LONG result;
    // With create set, a key that already exists is simply opened. Both branches ask for full
    // access, so a key the user may only read does not open.
    if (create) {
        DWORD disposition = 0;
        char keyClass[] = "Application Data";
        result = ::RegCreateKeyExA(root, subKey.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS, nullptr, &key, &disposition);
    } else {
        result = ::RegOpenKeyExA(root, subKey.c_str(), 0, KEY_ALL_ACCESS, &key);
    }
    if (result != ERROR_SUCCESS) return false;
    m_key = key;
    return true;
}

void CRegistryKey::Close() {
    if (m_key) ::RegCloseKey(m_key);
    m_key = nullptr;
}

bool CRegistryKey::WriteString(const std::string& name, const std::string& text) {
    if (!m_key) return false;
    // Up to the first zero, plus the terminating zero.
    DWORD size = static_cast<DWORD>(std::char_traits<char>::length(text.c_str()) + 1);
    return ::RegSetValueExA(m_key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            size) == ERROR_SUCCESS;
}

bool CRegistryKey::WriteDword(const std::string& name, DWORD number) {
    if (!m_key) return false;
    return ::RegSetValueExA(m_key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                            sizeof number) == ERROR_SUCCESS;
}

bool CRegistryKey::WriteBinary(const std::string& name, const void* bytes, DWORD length) {
    // A null pointer is accepted only with length zero, which writes an empty value.
    if (!m_key || (!bytes && length)) return false;
    return ::RegSetValueExA(m_key, name.c_str(), 0, REG_BINARY, static_cast<const BYTE*>(bytes), length) ==
           ERROR_SUCCESS;
}

// The type is not tested: a value of another type is returned as its bytes up to the first zero.
bool CRegistryKey::ReadString(const std::string& name, std::string& out, const std::string& fallback) {
    out = fallback;
    if (!m_key) return false;
    DWORD type = 0, size = 0;
    LONG result = ::RegQueryValueExA(m_key, name.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between the two calls: ask again with the new size.
    for (int attempt = 0; attempt < 4 && result == ERROR_SUCCESS; ++attempt) {
        // Registry text may be stored without its zero. For three bytes "abc" the buffer has four,
        // and the zero set below at index 3 ends the text.
        std::vector<char> data(size + 1, '\0');
        DWORD got = size;
        result = ::RegQueryValueExA(m_key, name.c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE*>(data.data()), &got);
        if (result == ERROR_MORE_DATA) {
            // On ERROR_MORE_DATA the call has put the size now needed into got. After four such
            // rounds the method gives up and the fallback stands.
            size = got;
            result = ERROR_SUCCESS;
            continue;
        }
        if (result != ERROR_SUCCESS) break;
        data[got < size ? got : size] = '\0';
        out.assign(data.data());
        return true;
    }
    return false;
}

bool CRegistryKey::ReadDword(const std::string& name, DWORD& out, DWORD fallback) {
    out = fallback;
    if (!m_key) return false;
    DWORD type = 0, number = 0, size = sizeof number;
    if (::RegQueryValueExA(m_key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) !=
        ERROR_SUCCESS)
        return false;
    if (size != sizeof number) return false;
    // Four bytes of text ("abc" and its zero) are no number.
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) return false;
    // Other four-byte types, REG_BINARY among them, are taken as a number too.
    out = number;
    return true;
}

bool CRegistryKey::ReadBinary(const std::string& name, void* buffer, DWORD capacity, DWORD* length) {
    if (length) *length = 0;
    if (!m_key || !buffer) return false;
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(m_key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    // A value larger than the buffer is refused, not cut.
    if (type != REG_BINARY || size > capacity) return false;
    DWORD got = capacity;
    // The value may have changed since the first call, so the capacity limits this read and the
    // type is tested again.
    if (::RegQueryValueExA(m_key, name.c_str(), nullptr, &type, static_cast<BYTE*>(buffer), &got) !=
            ERROR_SUCCESS ||
        type != REG_BINARY)
        return false;
    if (length) *length = got;
    return true;
}

// Zero can mean no open key, no such value or an empty value.
DWORD CRegistryKey::ValueSize(const std::string& name) {
    if (!m_key) return 0;
    DWORD size = 0;
    if (::RegQueryValueExA(m_key, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return 0;
    return size;
}

bool CRegistryKey::DeleteValue(const std::string& name) {
    if (!m_key) return false;
    return ::RegDeleteValueA(m_key, name.c_str()) == ERROR_SUCCESS;
}

// A failed query also gives false, so true means the absence of subkeys was confirmed.
bool CRegistryKey::HasNoSubkeys() {
    if (!m_key) return false;
    DWORD subKeys = 0;
    if (::RegQueryInfoKeyA(m_key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    return subKeys == 0;
}

bool CRegistryKey::DeleteKeyTree(HKEY root, const std::string& subKey) {
    // An empty name would open the root itself, and the loop would then delete everything below
    // it.
    if (subKey.empty()) return false;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(root, subKey.c_str(), 0, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    for (;;) {
        char name[kSubKeyNameCapacity + 1] = {};
        DWORD nameLength = sizeof name;
        // The index stays 0 because each round deletes the first subkey and the next one moves
        // into its place; counting up would skip keys.
        if (::RegEnumKeyExA(key, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Without this stop, a subkey that cannot be deleted would be found at index 0 for ever.
        if (!DeleteKeyTree(key, name)) break;
    }
    ::RegCloseKey(key);
    // The system refuses to delete a key that still has subkeys, so a failure further down comes
    // back as false. Subkeys deleted before it stay deleted.
    return ::RegDeleteKeyA(root, subKey.c_str()) == ERROR_SUCCESS;
}
