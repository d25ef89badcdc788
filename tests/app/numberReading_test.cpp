// Numbers read from text as the command line and the instrument files read
// them: the same texts as option values (next argument and after "="), as
// numbers in an instrument file and through the analyzer's decimal readers,
// each taken or refused as the others are and read to the same bits.
#include "app/namedOptions.h"
#include "base/numberText.h"
#include "input/instrumentPlate.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

const double kInf = std::numeric_limits<double>::infinity();

// --- Strict reading -------------------------------------------------------------

// How a text fares as the value of a numeric option, given as the next
// argument and after "=", and as a number in an instrument file.
enum Verdict : bool { refused = false, taken = true };

struct StrictCase {
    const char* text;
    Verdict optionArgument;
    Verdict optionAfterEquals;
    Verdict file;
    double value;  // what every form that takes the text reads
};

// One form's reading of a text.
struct Reading {
    const char* form;
    Verdict expected;
    bool taken = false;
    double value = -7.0;
};

// The option value checked alone: whatever the parser makes of the text, the
// result is either a usage error or the value in the settings. --max-eff
// above the lowest --min-eff takes every finite number.
bool readAsOption(const std::string& argument, bool afterEquals, double& value) {
    const zentrimo::NamedCommandLine line =
        afterEquals
            ? zentrimo::parseNamedOptions(
                  {"--min-eff", "-1.7976931348623157e308", "--max-eff=" + argument, "plate.tsv"})
            : zentrimo::parseNamedOptions({"--min-eff", "-1.7976931348623157e308", "--max-eff", argument, "plate.tsv"});
    if (line.request != zentrimo::NamedRequest::run) return false;
    value = line.options.settings.maxEfficiency;
    return true;
}

TEST(numberText, StrictReadingTakesAWholeDecimalNumberAndNothingElse) {
    // Options take exactly the text; files allow XML white space around the
    // number and refuse what lies beyond the range of double, which an option
    // reads as an infinity or zero, as the positional form does.
    const StrictCase cases[] = {
        {"1.5", taken, taken, taken, 1.5},
        {"-2e3", taken, taken, taken, -2000.0},
        {"+0.25", taken, taken, taken, 0.25},
        {".5", taken, taken, taken, 0.5},
        {"5.", taken, taken, taken, 5.0},
        {"+.5", taken, taken, taken, 0.5},
        {"-0.5", taken, taken, taken, -0.5},
        {"-.5", taken, taken, taken, -0.5},
        {"1E+2", taken, taken, taken, 100.0},
        {"1e-3", taken, taken, taken, 0.001},
        {"007", taken, taken, taken, 7.0},
        {"0.1000000000000000055511", taken, taken, taken, 0.1},
        {"12345678901234567890", taken, taken, taken, 12345678901234567890.0},
        {"1e0000000000000000000000001", taken, taken, taken, 10.0},
        {"0e999", taken, taken, taken, 0.0},
        {"-0", taken, taken, taken, -0.0},
        {"1.7976931348623158e308", taken, taken, taken, DBL_MAX},
        {"4.9e-324", taken, taken, taken, 4.9406564584124654e-324},  // the smallest subnormal
        {"3e-324", taken, taken, taken, 4.9406564584124654e-324},
        {"1e-310", taken, taken, taken, 1e-310},
        {"1.7976931348623159e308", refused, refused, refused, kInf},
        {"1e999", refused, refused, refused, kInf},
        {"-1e999", refused, refused, refused, -kInf},
        {"1e-400", taken, taken, refused, 0.0},
        {"-1e-400", taken, taken, refused, -0.0},
        {"2e-324", taken, taken, refused, 0.0},
        {" 0.1", refused, refused, taken, 0.1},
        {"0.1 ", refused, refused, taken, 0.1},
        {"\t\r\n0.1\r\n ", refused, refused, taken, 0.1},
        {"\v0.1", refused, refused, refused, 0},
        {"0.1\f", refused, refused, refused, 0},
        {"", refused, refused, refused, 0},
        {"   ", refused, refused, refused, 0},
        {"+", refused, refused, refused, 0},
        {"-", refused, refused, refused, 0},
        {".", refused, refused, refused, 0},
        {"-.", refused, refused, refused, 0},
        {"1e", refused, refused, refused, 0},
        {"1e+", refused, refused, refused, 0},
        {"e5", refused, refused, refused, 0},
        {".e5", refused, refused, refused, 0},
        {"+-1", refused, refused, refused, 0},
        {"-+1", refused, refused, refused, 0},
        {"++1", refused, refused, refused, 0},
        {"--1", refused, refused, refused, 0},
        {"1.5abc", refused, refused, refused, 0},
        {"1,5", refused, refused, refused, 0},
        {"1 2", refused, refused, refused, 0},
        {"1.2.3", refused, refused, refused, 0},
        {"1e5.5", refused, refused, refused, 0},
        {"1e2e3", refused, refused, refused, 0},
        {"5-", refused, refused, refused, 0},
        {"1f", refused, refused, refused, 0},
        {"nan", refused, refused, refused, 0},
        {"NaN", refused, refused, refused, 0},
        {"inf", refused, refused, refused, 0},
        {"-inf", refused, refused, refused, 0},
        {"INF", refused, refused, refused, 0},
        {"infinity", refused, refused, refused, 0},
        {"0x10", refused, refused, refused, 0},
        {"0x1p3", refused, refused, refused, 0},
    };
    for (const StrictCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // The option reading is readDecimal, which reads a number beyond the
        // range of double as an infinity, as the positional form does; options
        // then refuse it as not finite. The in-range reading takes what options
        // and files both take.
        const Verdict inRange = Verdict(c.optionArgument && c.file);
        const Verdict decimal = Verdict(c.optionArgument || std::isinf(c.value));
        Reading readings[] = {{"option argument", c.optionArgument},
                              {"option after =", c.optionAfterEquals},
                              {"file", c.file},
                              {"readDecimal", decimal},
                              {"readDecimalInRange", inRange}};
        readings[0].taken = readAsOption(c.text, false, readings[0].value);
        readings[1].taken = readAsOption(c.text, true, readings[1].value);
        readings[2].taken = zentrimo::readFileNumber(c.text, readings[2].value);
        readings[3].taken = zentrimo::readDecimal(c.text, readings[3].value);
        readings[4].taken = zentrimo::readDecimalInRange(c.text, readings[4].value);
        for (const Reading& r : readings) {
            SCOPED_TRACE(r.form);
            EXPECT_EQ(r.taken, r.expected);
            if (r.taken && r.expected) {
                EXPECT_EQ(r.value, c.value);
                EXPECT_EQ(std::signbit(r.value), std::signbit(c.value));
            }
        }
        // A refused text leaves the target as it was.
        EXPECT_EQ(readings[3].taken ? -7.0 : readings[3].value, -7.0);
        EXPECT_EQ(readings[4].taken ? -7.0 : readings[4].value, -7.0);
    }
}

}  // namespace
