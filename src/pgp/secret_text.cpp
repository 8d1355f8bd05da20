/*
 * Overwrites secrets through a volatile pointer before their memory is given up, and moves a
 * growing SecretBuffer by hand so that its old block can be zeroed.
 */
#include "pgp/secret_text.h"

void ZeroMemoryOf(void* data, size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--) *p++ = 0;
}

void ZeroText(std::string& text) {
    if (!text.empty()) ZeroMemoryOf(&text[0], text.size());
    text.clear();
}

void ZeroText(std::vector<char>& buffer) {
    if (!buffer.empty()) ZeroMemoryOf(buffer.data(), buffer.size());
    buffer.clear();
}

void SecretBuffer::resize(size_t size) {
    if (size <= m_data.capacity()) {
        m_data.resize(size, '\0');
        return;
    }
    // A plain vector resize would free the old block with the secret still in it.
    std::vector<char> bigger(size, '\0');
    for (size_t i = 0; i < m_data.size(); ++i) bigger[i] = m_data[i];
    ZeroText(m_data);
    m_data.swap(bigger);
}
