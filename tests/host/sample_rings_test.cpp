// The tests' own sample rings stand in for the rings PGP 2.6.3i made: the same packets in the same
// order and lengths, the same user IDs and trust bytes, and key packets that differ only inside
// the numbers. Checked against the genuine rings when they are beside the clone.
#include "sample_rings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Packet {
    int tag;
    std::string body;
};

std::vector<Packet> Packets(const std::string& ring) {
    std::vector<Packet> packets;
    size_t at = 0;
    while (at < ring.size()) {
        unsigned char ctb = static_cast<unsigned char>(ring[at]);
        size_t width = (ctb & 3) == 0 ? 1 : 2;
        if (at + 1 + width > ring.size()) break;
        size_t length = 0;
        for (size_t i = 0; i < width; ++i) length = (length << 8) | static_cast<unsigned char>(ring[at + 1 + i]);
        packets.push_back({(ctb >> 2) & 15, ring.substr(at + 1 + width, length)});
        at += 1 + width + length;
    }
    return packets;
}

std::string Genuine(const char* name) {
    std::ifstream f(std::string(CORVANE_FIXTURES) + "/pgp263/rings/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(SampleRings, ArePacketForPacketTheRingsPgpMade) {
    struct Case {
        const char* name;
        std::string sample;
    } cases[] = {{"pubring.pgp", sample_rings::PublicRing()}, {"secring.pgp", sample_rings::SecretRing()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string genuine = Genuine(c.name);
        if (genuine.empty()) GTEST_SKIP() << "PGP 2.6.3 fixtures not found under " << CORVANE_FIXTURES;
        EXPECT_EQ(c.sample.size(), genuine.size());
        std::vector<Packet> ours = Packets(c.sample), theirs = Packets(genuine);
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(ours[i].tag, theirs[i].tag);
            ASSERT_EQ(ours[i].body.size(), theirs[i].body.size());
            if (ours[i].tag == 12 || ours[i].tag == 13) EXPECT_EQ(ours[i].body, theirs[i].body);
            // Version, time, validity and algorithm of a key; version to signer of a signature.
            size_t head = ours[i].tag == 2 ? 15 : 8;
            if (ours[i].tag == 2 || ours[i].tag == 5 || ours[i].tag == 6)
                EXPECT_EQ(ours[i].body.substr(0, head), theirs[i].body.substr(0, head));
        }
    }
}

}  // namespace
