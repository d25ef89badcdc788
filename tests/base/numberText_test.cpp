// Numbers to and from text: the reading of plate cells and the writing of
// result and diagnostic numbers. The same texts as option values and in
// instrument files are read in tests/app/numberReading_test.cpp.
#include "base/numberText.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace {

using zentrimo::formatNumber;
using zentrimo::readNumber;
using zentrimo::readWholeNumber;
using zentrimo::truncateToInt;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// --- Writing -----------------------------------------------------------------

struct FormatCase {
    double value;
    const char* text;
};

TEST(numberText, FormatsLikeADefaultOutputStream) {
    // printf %g with 6 significant digits; exponents of two digits at least.
    const FormatCase cases[] = {
        {3.0, "3"},
        {0.5, "0.5"},
        {1234567.0, "1.23457e+06"},
        {123456.0, "123456"},
        {999999.5, "1e+06"},
        {1e-5, "1e-05"},
        {0.0001, "0.0001"},
        {0.000123456789, "0.000123457"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1e100, "1e+100"},
        {1.5e-300, "1.5e-300"},
        {20.148, "20.148"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {kNaN, "nan"},
        {-kNaN, "nan"},
        {std::copysign(kNaN, -1.0), "nan"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatNumber(c.value), c.text);
    }
}

TEST(numberText, AppendNumberAppendsTheFormattedText) {
    std::string out = "CT:";
    zentrimo::appendNumber(out, 17.25);
    zentrimo::appendNumber(out, -kNaN);
    EXPECT_EQ(out, "CT:17.25nan");
}

TEST(numberText, WritesDecimalsOrSignificantDigitsForReading) {
    // Four digits: decimals from 1 on, significant digits below it, the
    // scientific form outside 1e-4 .. 1e15; rounding carries into the next
    // digit and trailing zeros go.
    const FormatCase cases[] = {
        // clang-format off
        {5.251234, "5.2512"}, {23.456749, "23.4567"}, {23.5, "23.5"}, {2.0, "2"},
        {-1.99996, "-2"}, {0.5, "0.5"}, {0.123456, "0.1235"}, {0.000123456, "0.0001235"},
        {0.99999, "1"}, {-0.0123456, "-0.01235"}, {9.99996e-5, "1e-04"}, {1.23456e-5, "1.235e-05"},
        {123456789.123456, "123456789.1235"}, {2.5e20, "2.5e+20"}, {0.0, "0"}, {-0.0, "0"},
        {kInf, "inf"}, {-kInf, "-inf"}, {kNaN, "nan"}, {-kNaN, "nan"},
    };
    // clang-format on
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zentrimo::formatDecimals(c.value, 4), c.text);
    }
    EXPECT_EQ(zentrimo::formatDecimals(5.251234, 2), "5.25");
    EXPECT_EQ(zentrimo::formatDecimals(5.251234, 0), "5.3");
}

TEST(numberText, WritesTheShorterOfThePlainAndScientificForms) {
    // The plain form on a tie; an integer beyond 2^53 with its exact digits.
    const FormatCase cases[] = {
        {0.001, "0.001"},
        {0.0001, "1e-04"},
        {0.00012, "0.00012"},
        {10000.0, "10000"},
        {100000.0, "1e+05"},
        {120000.0, "120000"},
        {1e15, "1e+15"},
        {9007199254740992.0, "9007199254740992"},
        {1.2345678901234567e20, "123456789012345667584"},
        {0x1p70, "1180591620717411303424"},
        {1.5e17, "1.5e+17"},
        {-0.0, "-0"},
        {-1.25e-7, "-1.25e-07"},
        {5e-324, "5e-324"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zentrimo::shortestNumber(c.value), c.text);
    }
}

// --- Reading ------------------------------------------------------------------

struct ReadCase {
    const char* text;
    double value;
};

TEST(numberText, ReadsTheLongestLeadingDecimalNumber) {
    const ReadCase cases[] = {
        {"1.65", 1.65},
        {"  2.5abc", 2.5},
        {"\t\n 7", 7.0},
        {"abc", 0.0},
        {"", 0.0},
        {"   ", 0.0},
        {"0.1xyz", 0.1},
        {"1e", 1.0},
        {"5e+", 5.0},
        {"2E3", 2000.0},
        {"2.5e-2x", 0.025},
        {".5", 0.5},
        {"1.", 1.0},
        {".", 0.0},
        {"-.", 0.0},
        {"+3", 3.0},
        {"-4.25", -4.25},
        {"1,5", 1.0},
        {"0x1A", 0.0},  // the leading "0", then text
        {"nan", 0.0},
        {"NaN", 0.0},
        {"inf", 0.0},
        {"-inf", 0.0},
        {"infinity", 0.0},
        {"1e-400", 0.0},
        {"0.000000000000000000001", 1e-21},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(readNumber(c.text), c.value);
    }
}

// A plate cell that is not a number is what the classic reading takes as
// 0.0 for want of one; a number that reads as 0, or with text after it,
// stays a number.
TEST(numberText, TellsTextWithoutANumber) {
    const char* const numbers[] = {"0",    "-0",     "+5",   "1e3", ".5",     "5.",
                                   "\t 7", "2.5abc", "0x1A", "1e",  "1e-400", "1e999"};
    const char* const notNumbers[] = {"",   "   ", "Undetermined", "N/A", "-",   "+",   ".",  "-.",
                                      "e5", "nan", "-inf",         "NaN", "abc", "--1", "+-1"};
    for (const char* text : numbers) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        EXPECT_TRUE(zentrimo::holdsNumber(text));
    }
    for (const char* text : notNumbers) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        EXPECT_FALSE(zentrimo::holdsNumber(text));
        EXPECT_EQ(readNumber(text), 0.0);
    }
}

TEST(numberText, ReadsOverflowAsInfinityAndKeepsTheSignOfZero) {
    EXPECT_EQ(readNumber("1e999"), kInf);
    EXPECT_EQ(readNumber("-1e999"), -kInf);
    EXPECT_EQ(readNumber("123456789e400"), kInf);
    // A long run of zeros before the first digit does not make a huge number small.
    EXPECT_EQ(readNumber("0.0000001e310"), 1e303);

    const double negativeZero = readNumber("-0");
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_FALSE(std::signbit(readNumber("1e-400")));
    EXPECT_TRUE(std::signbit(readNumber("-1e-400")));
}

TEST(numberText, ReadsAndWritesTheSameUnderAGermanLocale) {
    // Plates must read the same on every machine, whatever the user's locale.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
    const char* chosen = nullptr;
    for (const char* name : names) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) {
        // Minimal systems install no German locale: compile one into a
        // temporary folder and point the C library at it.
        const std::string folder = std::filesystem::temp_directory_path() / "zentrimo-locale";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const zentrimo::test::ProcessRun build =
            zentrimo::test::runProgram("localedef", {"-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});
        if (build.exitStatus == 0) {
            setenv("LOCPATH", folder.c_str(), 1);
            if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) chosen = "de_DE.UTF-8 (compiled here)";
        }
    }
    if (chosen == nullptr) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no German locale installed and none could be compiled";
    }
    const double read = readNumber("1.5");
    const std::string written = formatNumber(1.5);
    const std::string writtenSmall = formatNumber(1.25e-7);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(read, 1.5) << chosen;
    EXPECT_EQ(written, "1.5") << chosen;
    EXPECT_EQ(writtenSmall, "1.25e-07") << chosen;
}

// --- Whole numbers ------------------------------------------------------------

struct TruncateCase {
    double value;
    int whole;
};

TEST(numberText, TruncatesTowardZeroWithinTheIntRange) {
    const TruncateCase cases[] = {
        {2.9, 2},
        {-1.5, -1},
        {-0.5, 0},
        {8.5, 8},
        {kNaN, 0},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {kInf, INT_MAX},
        {-kInf, INT_MIN},
        {2147483647.9, INT_MAX},
        {-2147483648.9, INT_MIN},
    };
    for (const TruncateCase& c : cases) {
        SCOPED_TRACE(formatNumber(c.value));
        EXPECT_EQ(truncateToInt(c.value), c.whole);
    }
}

TEST(numberText, ReadsWholeNumbersByTruncation) {
    const struct {
        const char* text;
        int whole;
    } cases[] = {
        {"2.9", 2},         {"-1.5", -1}, {"nan", 0},      {"1e300", INT_MAX}, {"-1e300", INT_MIN},
        {"1e999", INT_MAX}, {"8", 8},     {" 3cycles", 3}, {"x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readWholeNumber(c.text), c.whole);
    }
}

}  // namespace
