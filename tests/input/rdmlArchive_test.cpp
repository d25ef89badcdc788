// The archive around an RDML document: members whose sizes follow their data
// in a data descriptor (streaming writers) are read like any other, and the
// size limit, truncation and damaged data are reported for them as well.
#include "input/rdmlArchive.h"

#include "zipBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zentrimo::test::Members;
using zentrimo::test::streamedZipOf;
using zentrimo::test::zipOf;

struct Unpacked {
    bool ok = false;
    std::string document;
    std::string problem;
};

Unpacked unpack(const std::string& archive, std::size_t limit = 16 * 1024 * 1024) {
    Unpacked u;
    const zentrimo::Problem problem = zentrimo::unpackRdmlDocument(archive, limit, u.document);
    u.ok = !problem;
    u.problem = problem.text;
    return u;
}

const std::string kDocument = "<rdml version=\"1.4\">" + std::string(5000, ' ') + "</rdml>";

TEST(rdmlArchive, aMemberWithADataDescriptorIsReadLikeAnyOther) {
    const Members members{{"manifest.xml", "<m/>"}, {"rdml_data.xml", kDocument}};
    const std::string streamed = streamedZipOf(members);
    // The fixture is what it claims: flag bit 3 and zero sizes in the first
    // local header, a descriptor record after the data.
    ASSERT_GT(streamed.size(), 30u);
    EXPECT_EQ(streamed[6] & 8, 8);
    EXPECT_EQ(streamed.substr(18, 8), std::string(8, '\0'));
    EXPECT_NE(streamed.find(std::string("PK\x07\x08", 4)), std::string::npos);

    const Unpacked plain = unpack(zipOf(members));
    const Unpacked u = unpack(streamed);
    ASSERT_TRUE(plain.ok) << plain.problem;
    ASSERT_TRUE(u.ok) << u.problem;
    EXPECT_EQ(u.document, kDocument);
}

TEST(rdmlArchive, damagedStreamedArchivesAreReportedTruthfully) {
    const std::string streamed = streamedZipOf({{"rdml_data.xml", kDocument}});
    ASSERT_FALSE(streamed.empty());
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;
    };
    std::string flipped = streamed;
    flipped[60] = static_cast<char>(flipped[60] ^ 0x55);  // inside the deflated data
    const Case cases[] = {
        {"cut in half", streamed.substr(0, streamed.size() / 2), "zip archive is truncated or damaged"},
        {"cut before the end record", streamed.substr(0, streamed.size() - 10), "zip archive is truncated or damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Unpacked u = unpack(c.bytes);
        EXPECT_FALSE(u.ok);
        EXPECT_EQ(u.problem, c.problem);
    }
    // Changed data fails its inflation or its checksum; either way it is
    // named as damage of the member, not read.
    const Unpacked u = unpack(flipped);
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(u.problem.rfind("zip member 'rdml_data.xml' is damaged: ", 0), 0u) << u.problem;
}

TEST(rdmlArchive, aDescriptorThatUnderstatesTheSizeDoesNotLiftTheLimit) {
    // Two MiB of spaces claim to expand to 100 bytes; with a one-MiB limit
    // the reader stops at the limit while decompressing.
    const std::string big = kDocument + std::string(2 * 1024 * 1024, ' ');
    const std::string lying = streamedZipOf({{"rdml_data.xml", big}}, 100);
    ASSERT_LT(lying.size(), 64u * 1024);
    const Unpacked stopped = unpack(lying, 1024 * 1024);
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.problem, "zip member 'rdml_data.xml' expands beyond 1 MiB");
    EXPECT_LE(stopped.document.size(), 1024u * 1024);
}

}  // namespace
