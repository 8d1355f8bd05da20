/*
 * Tells messages, public keys and secret keys apart from the first bytes of a file. The top bit of
 * the first byte chooses the path: set, the packet headers are walked and the first tag that is no
 * marker is looked up; clear, the text is searched for an armor line. Whatever fits neither path
 * ends as Neither.
 */
#include "app/first_packet.h"

#include <cstring>

#include "common/packet_header.h"

namespace {

FileStart ByTag(int tag) {
    switch (tag) {
    case kPacketPublicKeySession:
    case kPacketSignature:
    case kPacketSymmetricSession:
    case kPacketOnePassSignature:
    case kPacketCompressed:
    case kPacketSymmetricData:
    case kPacketLiteral:
    case kPacketProtectedData:
        return FileStart::Message;
    case kPacketPublicKey:
        return FileStart::PublicKey;
    case kPacketSecretKey:
        return FileStart::SecretKey;
    default:
        return FileStart::Neither;
    }
}

// The kind named by the first armor line in the text, or Neither.
FileStart ByArmor(const std::string& head) {
    static const char kBegin[] = "-----BEGIN PGP ";
    size_t at = 0;
    while ((at = head.find(kBegin, at)) != std::string::npos) {
        // Only a marker at the start of a line counts (blanks before it are tolerated).
        size_t lineStart = at;
        while (lineStart > 0 && (head[lineStart - 1] == ' ' || head[lineStart - 1] == '\t')) --lineStart;
        if (lineStart == 0 || head[lineStart - 1] == '\n' || head[lineStart - 1] == '\r') {
            // sizeof counts the closing NUL, hence the - 1. The 24 characters cover the longest
            // name below, which has 22.
            std::string rest = head.substr(at + sizeof kBegin - 1, 24);
            struct {
                const char* name;
                FileStart kind;
            } const kinds[] = {
                {"MESSAGE-----", FileStart::Message},        {"SIGNED MESSAGE-----", FileStart::Message},
                {"SIGNATURE-----", FileStart::Message},      {"PUBLIC KEY BLOCK-----", FileStart::PublicKey},
                {"PRIVATE KEY BLOCK-----", FileStart::SecretKey}, {"SECRET KEY BLOCK-----", FileStart::SecretKey},
            };
            for (const auto& k : kinds)
                if (rest.compare(0, std::strlen(k.name), k.name) == 0) return k.kind;
            // The first marker that starts a line decides, even with an unknown name; later ones
            // are not tried.
            return FileStart::Neither;
        }
        // This marker stood in the middle of a line, so the search goes on just past its start.
        at += 1;
    }
    return FileStart::Neither;
}

}  // namespace

FileStart ClassifyFileStart(const std::string& head) {
    if (head.empty()) return FileStart::Neither;
    // Every OpenPGP packet begins with a byte whose top bit is set, which plain ASCII armor never
    // has.
    if (!(static_cast<unsigned char>(head[0]) & 0x80)) return ByArmor(head);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(head.data());
    size_t at = 0;
    // Marker packets ("PGP") may come first; a few are passed over, never a long run.
    for (int packets = 0; packets < 4 && at < head.size(); ++packets) {
        PacketHeader h;
        if (!ParsePacketHeader(data + at, head.size() - at, h)) return FileStart::Neither;
        if (h.tag != kPacketMarker) return ByTag(h.tag);
        // Without a definite length there is no telling where the next packet starts.
        if (h.partial || h.indeterminate || h.length > 64) return FileStart::Neither;
        // May land beyond the bytes given; the loop condition then ends the walk with Neither.
        at += h.headerLength + static_cast<size_t>(h.length);
    }
    return FileStart::Neither;
}
