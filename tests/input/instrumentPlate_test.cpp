// The plate model shared by the readers: name parts, replicate numbering,
// the plate table they hand the analyzer, and the number reading.
#include "input/instrumentPlate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zentrimo::InstrumentSample;

TEST(instrumentPlate, nameComponentReplacesWhatWouldBreakTheName) {
    struct Case {
        const char* id;
        const char* part;
    };
    const Case cases[] = {
        {"GAPDH", "GAPDH"},
        {"STD_RNase P_10000.0", "STD-RNase-P-10000.0"},  // "_" and space
        {"a\tb\nc\rd", "a-b-c-d"},                       // cell and line breaks
        {"1,5", "1-5"},                                  // a comma reads as a decimal point
        {"FAM@bACT", "FAM@bACT"},
        {"Gen\xC3\xA9", "Gen\xC3\xA9"},  // UTF-8 stays
        {"", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(zentrimo::nameComponent(c.id), c.part);
    }
}

TEST(instrumentPlate, replicatesCountPerTargetAndSampleAfterReplacement) {
    std::vector<InstrumentSample> samples(5);
    const char* ids[5][2] = {{"T", "a b"}, {"T", "a_b"}, {"U", "a b"}, {"T", "c"}, {"T", "a b"}};
    for (std::size_t k = 0; k < 5; ++k) {
        samples[k].target = ids[k][0];
        samples[k].sample = ids[k][1];
    }
    zentrimo::nameSamples(samples);
    // "a b" and "a_b" give the same name part, so they count as one group and
    // the names stay distinct.
    const char* names[] = {"T_a-b_1", "T_a-b_2", "U_a-b_1", "T_c_1", "T_a-b_3"};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(samples[k].name, names[k]);
}

TEST(instrumentPlate, plateTextHasEveryCycleAndEmptyCellsForMissingReadings) {
    std::vector<InstrumentSample> samples(2);
    samples[0].name = "g_a_1";
    samples[0].cycles = {1, 2, 3};
    samples[0].readings = {0.1, 0.2, 1e-7};
    samples[1].name = "g_a_2";
    samples[1].cycles = {2, 4};
    samples[1].readings = {-3, 1.0 / 3.0};
    EXPECT_EQ(zentrimo::plateText(samples),
              "Cycle\tg_a_1\tg_a_2\n"
              "1\t0.1\t\n"
              "2\t0.2\t-3\n"
              "3\t1e-07\t\n"
              "4\t\t0.3333333333333333\n");
}

TEST(instrumentPlate, aTableOfAllCyclesIsMadeOnlyWhereItStaysSmall) {
    // Each case: the cycles of each sample.
    struct Case {
        const char* what;
        std::vector<std::vector<double>> cycles;
        bool shared;
        bool small;
    };
    const Case cases[] = {
        {"the same cycles", {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}, true, true},
        {"one sample", {{1, 2.5}}, true, true},
        {"one sample a cycle short", {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3}}, false, true},
        // 3 lines of 2 samples hold 4 readings: 2 empty cells.
        {"fewer empty cells than readings", {{1, 2}, {2, 3}}, false, true},
        {"cycles of their own", {{1, 2}, {1.5, 2.5}, {1.25, 2.25}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<InstrumentSample> samples(c.cycles.size());
        for (std::size_t k = 0; k < samples.size(); ++k) samples[k].cycles = c.cycles[k];
        EXPECT_EQ(zentrimo::shareCycles(samples), c.shared);
        EXPECT_EQ(zentrimo::tableStaysSmall(samples), c.small);
    }
}

TEST(instrumentPlate, readFileNumberTakesPlainDecimalsOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},   {" \n-2e3\t", true, -2000}, {"+0.25", true, 0.25}, {".5", true, 0.5},  {"", false, 0},
        {"nan", false, 0},    {"NaN", false, 0},          {"INF", false, 0},     {"0x10", false, 0}, {"1,5", false, 0},
        {"1.5abc", false, 0}, {"1e999", false, 0},        {"+-1", false, 0},     {"1 2", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        EXPECT_EQ(zentrimo::readFileNumber(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

}  // namespace
