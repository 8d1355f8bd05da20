// Memory that held a pass phrase is overwritten with zero bytes before it is released.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Writes zero bytes over the memory in a way the optimiser may not drop.
void ZeroMemoryOf(void* data, size_t size);
// Zeroes every character of the text, then empties it.
void ZeroText(std::string& text);
void ZeroText(std::vector<char>& buffer);

// A buffer for one secret that zeroes itself when it goes away.
class SecretBuffer {
public:
    explicit SecretBuffer(size_t size) : m_data(size, '\0') {}
    ~SecretBuffer() { ZeroText(m_data); }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    char* data() { return m_data.data(); }
    size_t size() const { return m_data.size(); }
    void resize(size_t size);  // zeroes the old memory when it has to move

private:
    std::vector<char> m_data;
};
