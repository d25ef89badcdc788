// Memory of whole runs: an export whose curves each have cycles of their own
// costs memory in proportion to its readings (not to the square of its
// curves), and a run that memory does not suffice for ends with one line and
// status 70, writing nothing. The runs are made under an address space limit,
// so a run that needs too much fails instead of taking the machine's memory.
#include "support/files.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace test = zentrimo::test;

// AddressSanitizer reserves terabytes of address space at start: a program
// built with it cannot start under any address space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr unsigned long long kMiB = 1024 * 1024;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// An RDML document of `curves` reactions of one target, each an amplifying
// curve of `cycles` readings. With `ownCycles` curve k reads at cycles
// 1 + k / (curves + 1), 2 + k / (curves + 1), ...: no two curves share a cycle.
std::string rdml(int curves, int cycles, bool ownCycles) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdml version=\"1.3\" xmlns=\"http://www.rdml.org\">"
        "<sample id=\"s\"><type>unkn</type></sample>"
        "<target id=\"G\"><type>toi</type><dyeId id=\"FAM\"/></target><experiment id=\"e\"><run id=\"r\">\n";
    for (int k = 1; k <= curves; ++k) {
        const double shift = ownCycles ? static_cast<double>(k) / (curves + 1) : 0.0;
        const double ct = 18 + k % 7;
        text += "<react id=\"" + std::to_string(k) + "\"><sample id=\"s\"/><data><tar id=\"G\"/>";
        for (int c = 1; c <= cycles; ++c) {
            const double x = c + shift;
            const double y = 0.05 + 10.0 / (1 + std::exp(-(x - ct) / 1.6)) + 0.001 * ((k * 31 + c * 7) % 13);
            text += "<adp><cyc>" + number(x) + "</cyc><fluor>" + number(y) + "</fluor></adp>";
        }
        text += "</data></react>\n";
    }
    return text + "</run></experiment></rdml>\n";
}

// A plate table by column of `samples` samples and `cycles` cycles.
std::string plateTable(int samples, int cycles) {
    std::string text = "Cycle";
    for (int s = 1; s <= samples; ++s) text += "\tG_s_" + std::to_string(s);
    text += '\n';
    for (int c = 1; c <= cycles; ++c) {
        text += std::to_string(c);
        for (int s = 1; s <= samples; ++s) text += "\t0.5";
        text += '\n';
    }
    return text;
}

std::size_t lineCount(const std::string& text) {
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(memory, curvesWithCyclesOfTheirOwnAreAnalysedInMemoryProportionalToTheirReadings) {
    // 600 curves of 40 readings: their table of all cycles would have 24,000
    // lines of 600 cells, with a warning per empty cell.
    test::Scratch scratch;
    test::writeFile(scratch / "own.rdml", rdml(600, 40, true));
    test::RunOptions options;
    if (!kAddressSanitizer) options.addressSpaceLimit = 1024 * kMiB;
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const test::ProcessRun run =
            scratch.zentrimo({"-j", jobs, "--format", "tidy", "-o", "out.tsv", "own.rdml"}, options);
        ASSERT_TRUE(run.exited()) << run.err;
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.err.find("zentrimo: own.rdml: 600 samples: 600 analysed; completed -> out.tsv\n"),
                  std::string::npos)
            << run.err;
        const std::string tidy = test::readFile(scratch / "out.tsv");
        EXPECT_EQ(lineCount(tidy), 601u);
        EXPECT_EQ(tidy.find("Data might missing"), std::string::npos);
        // The readings take well under a megabyte; the table of all cycles
        // took gigabytes.
        EXPECT_LT(run.maxResidentKb, 256 * 1024) << "peak " << run.maxResidentKb << " KiB";
    }

    // No plate table holds these curves as they are analysed: a copy of one
    // is refused, and nothing is written.
    const test::ProcessRun dump =
        scratch.zentrimo({"--dump-table", "plate.tsv", "-o", "out2.tsv", "own.rdml"}, options);
    EXPECT_EQ(dump.exitStatus, 13);
    EXPECT_EQ(dump.err,
              "zentrimo: own.rdml: its curves have cycles of their own, so no plate table holds them as they are "
              "analysed\n");
    EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"out.tsv", "own.rdml"}));
}

TEST(memory, aRunThatMemoryDoesNotSufficeForEndsWithOneLineAndStatus70WritingNothing) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
    // Far more than 64 MiB is needed for either input: the table's 4 million
    // cells, the export's 400,000 readings as an XML tree. The program itself
    // starts in much less.
    test::Scratch scratch;
    test::writeFile(scratch / "plate.tsv", plateTable(2000, 2000));
    test::writeFile(scratch / "big.rdml", rdml(10000, 40, false));
    const std::vector<std::string> inputs{"big.rdml", "plate.tsv"};
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* line;
    };
    const Case cases[] = {
        // clang-format off
            {"positional form", {"plate.tsv", "0", "out.tsv"}, "zentrimo: plate.tsv: not enough memory\n"},
            {"named form, table", {"-q", "-j", "1", "-o", "out.tsv", "plate.tsv"}, "zentrimo: plate.tsv: not enough memory\n"},
            {"named form, export, report", {"-q", "-j", "2", "--report", "r.html", "-o", "out.tsv", "big.rdml"},
             "zentrimo: big.rdml: not enough memory\n"},
    };
    // clang-format on
    test::RunOptions options;
    options.addressSpaceLimit = 64 * kMiB;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ProcessRun run = scratch.zentrimo(c.arguments, options);
        EXPECT_EQ(run.exitStatus, 70) << run.err;
        EXPECT_EQ(run.err, c.line);
        EXPECT_EQ(scratch.listing(), inputs);
    }
}

TEST(memory, aDesignThatNeverEndsIsRefusedAtItsCapWithOneLine) {
    // /dev/zero would fill any memory; the design is read no further than
    // 512 MiB, well within the limit.
    test::Scratch scratch;
    test::copyData("reps.tsv", scratch / "reps.tsv");
    test::RunOptions options;
    if (!kAddressSanitizer) options.addressSpaceLimit = 1536 * kMiB;
    const auto before = scratch.snapshot();
    const test::ProcessRun run = scratch.zentrimo({"--design", "/dev/zero", "-o", "out.tsv", "reps.tsv"}, options);
    ASSERT_TRUE(run.exited()) << run.err;
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.err, "zentrimo: the design '/dev/zero' is larger than 512 MiB\n");
    EXPECT_TRUE(scratch.snapshot() == before);
}

}  // namespace
