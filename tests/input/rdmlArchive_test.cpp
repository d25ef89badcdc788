// The archive around an RDML document: members whose sizes follow their data
// in a data descriptor (streaming writers) are read like any other, and the
// size limit, truncation and damaged data are reported for them as well; the
// archive of a result, deflated piece by piece as its text is written, is
// byte for byte the one libzip makes of the whole text.
#include "input/rdmlArchive.h"

#include "zipBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {

using zentrimo::test::libzipRdmlArchive;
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

// A document of the kind the results write: many alike elements whose
// numbers differ, so that deflate finds matches near and far, and more than
// one deflate block.
std::string resultsLikeDocument(std::size_t reactions) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdml version=\"1.4\">\n";
    std::uint32_t value = 12345;
    for (std::size_t r = 0; r < reactions; ++r) {
        text += "  <react id=\"" + std::to_string(r + 1) + "\">\n";
        for (int cycle = 1; cycle <= 40; ++cycle) {
            value = value * 1103515245u + 12345u;
            text += "    <adp><cyc>" + std::to_string(cycle) + "</cyc><fluor>" + std::to_string(value % 100000) +
                    "</fluor></adp>\n";
        }
        text += "  </react>\n";
    }
    return text + "</rdml>\n";
}

TEST(rdmlArchive, aResultWrittenInPiecesIsTheArchiveLibzipMakesOfTheWholeText) {
    // libzip dates the member in local time.
    ASSERT_EQ(setenv("TZ", "UTC", 1), 0);
    tzset();
    struct Case {
        const char* what;
        std::string document;
    };
    const Case cases[] = {
        {"nothing", ""},
        {"one element", "<rdml/>"},
        {"a few reactions", resultsLikeDocument(3)},
        {"many reactions", resultsLikeDocument(600)},
    };
    for (const Case& c : cases) {
        const std::string expected = libzipRdmlArchive(c.document);
        ASSERT_FALSE(expected.empty()) << c.what;
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, c.document.size() + 1}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            zentrimo::RdmlArchiveWriter writer;
            for (std::size_t at = 0; at < c.document.size(); at += piece) {
                writer.write(std::string_view(c.document).substr(at, piece));
            }
            std::string archive;
            ASSERT_FALSE(writer.finish(archive));
            EXPECT_EQ(archive, expected);
            const Unpacked u = unpack(archive);
            ASSERT_TRUE(u.ok) << u.problem;
            EXPECT_EQ(u.document, c.document);
        }
        std::string whole;
        ASSERT_FALSE(zentrimo::packRdmlDocument(c.document, whole));
        EXPECT_EQ(whole, expected) << c.what;
    }
}

}  // namespace
