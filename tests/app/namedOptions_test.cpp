// The named-option form of the command line: when it applies, its defaults
// and what each option of the table sets. The values it refuses, help and
// version, and the output file names are in namedOptionsMessages_test.cpp.
#include "namedOptionsTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using namespace namedOptionsTesting;

// ---------------------------------------------------------------------------
// Which form a command line uses.

struct FormCase {
    Values values;
    bool named;
    const char* why;
};

class namedOptionsForm : public testing::TestWithParam<FormCase> {};

TEST_P(namedOptionsForm, namedOnlyForDoubleDashOrLeadingDashLetter) {
    const FormCase& c = GetParam();
    SCOPED_TRACE(c.why);
    EXPECT_EQ(zentrimo::usesNamedOptions(c.values), c.named);
}

INSTANTIATE_TEST_SUITE_P(namedOptions, namedOptionsForm,
                         testing::Values(FormCase{{}, false, "no values: the positional defaults"},
                                         FormCase{{"/?"}, false, "the positional help"},
                                         FormCase{{"plate.tsv", "0", "out.tsv", "0"}, false, "four positional values"},
                                         FormCase{{"plate.tsv", "0", "out.tsv", "0", "0.05", "1.5", "-0.5"},
                                                  false,
                                                  "a negative number is a positional value"},
                                         FormCase{{"-0.5"}, false, "a dash and a digit first"},
                                         FormCase{{"-"}, false, "a lone dash first"},
                                         FormCase{{"-.5", "x"}, false, "a dash and a point first"},
                                         FormCase{{"plate.tsv", "-q"}, false, "a short option after the first value"},
                                         FormCase{{"\xc3\xa9t\xc3\xa9.tsv"}, false, "a UTF-8 name"},
                                         FormCase{{"-\xc3\xa9"}, false, "a dash and a non-ASCII byte first"},
                                         FormCase{{"-q", "plate.tsv"}, true, "a dash and a letter first"},
                                         FormCase{{"-Z"}, true, "an upper-case letter counts"},
                                         FormCase{{"plate.tsv", "--quiet"}, true, "a long option anywhere"},
                                         FormCase{{"a", "b", "c", "--"}, true, "the end-of-options marker"},
                                         FormCase{{"a", "--max-p=0.1"}, true, "a long option with its value"}));

// ---------------------------------------------------------------------------
// What the options set.

TEST(namedOptions, defaultsAreThePositionalOnes) {
    const NamedCommandLine line = parseNamedOptions({"-q", "plate.tsv"});
    ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
    const zentrimo::NamedOptions& o = line.options;
    const zentrimo::RunSettings positional;
    EXPECT_EQ(o.settings.iDirection, positional.iDirection);
    EXPECT_EQ(o.settings.oDirection, positional.oDirection);
    EXPECT_EQ(o.settings.maxPValue, positional.maxPValue);
    EXPECT_EQ(o.settings.maxEfficiency, positional.maxEfficiency);
    EXPECT_EQ(o.settings.minEfficiency, positional.minEfficiency);
    EXPECT_EQ(o.settings.maxExpPhaseSize, positional.maxExpPhaseSize);
    EXPECT_EQ(o.settings.firstDataIndex, positional.firstDataIndex);
    EXPECT_EQ(o.inputs, Values{"plate.tsv"});
    EXPECT_FALSE(o.output.has_value());
    EXPECT_FALSE(o.outputDirectory.has_value());
    EXPECT_EQ(o.format, ResultFormat::table);
    EXPECT_TRUE(o.quiet);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_EQ(o.jobs, cores > 0 ? cores : 1);
}

// ---------------------------------------------------------------------------
// Every option of the table, each on a line of its own.

using zentrimo::OptionRow;
using zentrimo::Parsed;

// A good value of each kind, unlike the default: a number the analysis takes
// whatever the option (the line raises --max-eff out of --min-eff's way), a
// choice that is not the default, a name.
template <typename T>
const char* sampleValue(const zentrimo::Value<T>&) {
    return "sample-id";
}
const char* sampleValue(const zentrimo::Value<double>&) { return "5"; }
const char* sampleValue(const zentrimo::Value<int>&) { return "3"; }
const char* sampleValue(const zentrimo::Value<bool>&) { return "description"; }
const char* sampleValue(const zentrimo::Value<ResultFormat>&) { return "json"; }
const char* sampleValue(const zentrimo::Value<zentrimo::InputFormat>&) { return "rdml"; }
const char* sampleValue(const zentrimo::Value<std::optional<zentrimo::EfficiencyChoice>>&) { return "A=0.9,B=0.8"; }
const char* sampleValue(const zentrimo::Flag&) { return nullptr; }
const char* sampleValue(const zentrimo::Answer&) { return nullptr; }

template <typename T>
bool same(const T& a, const T& b) {
    return a == b;
}
bool same(const std::optional<zentrimo::EfficiencyChoice>& a, const std::optional<zentrimo::EfficiencyChoice>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->mode == b->mode && a->all == b->all && a->perTarget == b->perTarget));
}

// What an option needs beside it to be accepted alone.
Values companionsOf(const std::string& option) {
    if (option == "--inter-run-calibrator") return {"--combine"};
    return {};
}

// The option, by the name given, with its sample value, on one line.
NamedCommandLine lineWith(const OptionRow& row, const std::string& name) {
    Values values{"--max-eff", "1e30"};
    values.push_back(name);
    const char* value = std::visit([](const auto& target) { return sampleValue(target); }, row.target);
    if (value) values.push_back(value);
    for (const std::string& companion : companionsOf(row.longName)) values.push_back(companion);
    values.push_back("plate.tsv");
    return parseNamedOptions(values);
}

// Whether the row's field holds what the option set: its sample value as its
// reader reads it, or true for a flag (the two directions as the settings'
// 1).
template <typename T>
bool holdsItsValue(const zentrimo::Value<T>& value, const NamedCommandLine& line) {
    NamedCommandLine copy = line;
    Parsed parsed{copy.options};
    T expected{};
    EXPECT_TRUE(value.read(sampleValue(value), expected));
    zentrimo::NamedOptions defaults;
    Parsed fresh{defaults};
    EXPECT_FALSE(same(value.field(fresh), expected)) << "the sample value is the default";
    return same(value.field(parsed), expected);
}
bool holdsItsValue(const zentrimo::Flag& flag, const NamedCommandLine& line) {
    NamedCommandLine copy = line;
    Parsed parsed{copy.options};
    bool& field = flag.field(parsed);
    if (&field == &parsed.inputByRow) return line.options.settings.iDirection == 1;
    if (&field == &parsed.outputByRow) return line.options.settings.oDirection == 1;
    return field;
}
bool holdsItsValue(const zentrimo::Answer&, const NamedCommandLine&) { return true; }

TEST(namedOptions, everyOptionSetsItsField) {
    std::size_t rows = 0;
    for (const OptionRow& row : zentrimo::optionTable()) {
        SCOPED_TRACE(row.longName);
        const bool answer = std::holds_alternative<zentrimo::Answer>(row.target);
        for (const std::string& name : {std::string(row.longName), std::string(row.shortName)}) {
            if (name.empty()) continue;
            const NamedCommandLine line = lineWith(row, name);
            if (answer) {
                EXPECT_EQ(line.request, std::get<zentrimo::Answer>(row.target).request) << name;
                continue;
            }
            ASSERT_EQ(line.request, NamedRequest::run) << name << ": " << line.problem;
            EXPECT_TRUE(std::visit([&](const auto& target) { return holdsItsValue(target, line); }, row.target))
                << name;
            EXPECT_EQ(line.options.inputs, Values{"plate.tsv"});
        }
        ++rows;
    }
    EXPECT_GE(rows, 38u);
}

// No two options set one field, and each is named once.
TEST(namedOptions, everyOptionHasAFieldAndNamesOfItsOwn) {
    zentrimo::NamedOptions options;
    Parsed parsed{options};
    std::vector<const void*> fields;
    std::vector<std::string> names;
    std::vector<int> parseOrders;
    for (const OptionRow& row : zentrimo::optionTable()) {
        SCOPED_TRACE(row.longName);
        const void* field = std::visit(
            [&](const auto& target) -> const void* {
                if constexpr (std::is_same_v<std::decay_t<decltype(target)>, zentrimo::Answer>) {
                    return nullptr;
                } else {
                    return &target.field(parsed);
                }
            },
            row.target);
        if (field) {
            EXPECT_EQ(std::count(fields.begin(), fields.end(), field), 0);
            fields.push_back(field);
        }
        for (const char* name : {row.longName, row.shortName}) {
            if (*name == '\0') continue;
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
            names.push_back(name);
        }
        EXPECT_EQ(std::count(parseOrders.begin(), parseOrders.end(), row.parseOrder), 0);
        parseOrders.push_back(row.parseOrder);
        EXPECT_EQ(zentrimo::findOption(row.longName), &row);
    }
}

// Every word the help and the page offer for an option is one the option
// takes; the message of a refused word lists them.
TEST(namedOptions, everyChoiceOfAnOptionIsAccepted) {
    std::size_t words = 0;
    for (const OptionRow& row : zentrimo::optionTable()) {
        for (const zentrimo::Choice& choice : row.choices) {
            if (*choice.word == '\0') continue;
            SCOPED_TRACE(std::string(row.longName) + " " + choice.word);
            const NamedCommandLine line = parseNamedOptions({row.longName, choice.word, "plate.tsv"});
            EXPECT_EQ(line.request, NamedRequest::run) << line.problem;
            ++words;
        }
        if (row.choices.empty()) continue;
        const NamedCommandLine refused = parseNamedOptions({row.longName, "no-such-word", "plate.tsv"});
        ASSERT_EQ(refused.request, NamedRequest::usageError) << row.longName;
        for (const zentrimo::Choice& choice : row.choices) {
            if (*choice.word == '\0') continue;
            EXPECT_NE(refused.problem.find(choice.word), std::string::npos) << refused.problem;
        }
    }
    EXPECT_EQ(words, 12u);
}

// The manual's wording is there for every option the manual heads, and
// names nothing the table does not have.
TEST(namedOptions, manualTextsBelongToTheTablesOptionsAndSections) {
    std::vector<std::string> keys;
    for (std::size_t k = 0; k < zentrimo::kManualTextCount; ++k) keys.push_back(zentrimo::kManualTexts[k].key);
    std::vector<std::string> known;
    for (const zentrimo::OptionGroup group : zentrimo::kManualGroupOrder) {
        const std::string title = zentrimo::groupText(group).manualTitle;
        known.push_back("<" + title + ">");
        known.push_back("</" + title + ">");
    }
    for (const OptionRow& row : zentrimo::optionTable()) {
        known.push_back(row.longName);
        // An option listed under the row before it has no paragraph of its own.
        const bool headed = row.help != nullptr;
        EXPECT_EQ(std::count(keys.begin(), keys.end(), row.longName), headed ? 1 : 0) << row.longName;
    }
    for (const std::string& key : keys) EXPECT_NE(std::find(known.begin(), known.end(), key), known.end()) << key;
}

// The options of the quantification's section, and they alone, ask for
// quantities (the page passes the one it needs by that list).
TEST(namedOptions, theQuantificationSectionsOptionsAskForQuantities) {
    for (const OptionRow& row : zentrimo::optionTable()) {
        if (std::holds_alternative<zentrimo::Answer>(row.target)) continue;
        SCOPED_TRACE(row.longName);
        const NamedCommandLine line = lineWith(row, row.longName);
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.quantifies(), row.group == zentrimo::OptionGroup::quantification);
    }
}

// --sample-name chooses where an export's sample names come from; the id
// unless asked otherwise, the last of repeated values.
TEST(namedOptions, sampleNameChoosesIdOrDescription) {
    const struct {
        Values values;
        bool fromDescription;
    } cases[] = {
        {{"x.rdml"}, false},
        {{"--sample-name", "id", "x.rdml"}, false},
        {{"--sample-name", "description", "x.rdml"}, true},
        {{"--sample-name=description", "x.rdml"}, true},
        {{"--sample-name", "description", "--sample-name", "id", "x.rdml"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.front());
        const NamedCommandLine line = parseNamedOptions(c.values);
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.selection.namesFromDescription, c.fromDescription);
    }
}

TEST(namedOptions, inputsKeepTheirOrderAndDashNamesFollowTheMarker) {
    const NamedCommandLine line =
        parseNamedOptions({"--output-dir", "out", "b.tsv", "a.tsv", "--", "-q", "--x.tsv", "-"});
    ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
    EXPECT_EQ(line.options.inputs, (Values{"b.tsv", "a.tsv", "-q", "--x.tsv", "-"}));
    EXPECT_FALSE(line.options.quiet);
    ASSERT_TRUE(line.options.outputDirectory.has_value());
    EXPECT_EQ(*line.options.outputDirectory, "out");
}

TEST(namedOptions, aRepeatedOptionTakesItsLastValue) {
    // Scripts append overrides to a fixed list of options.
    const NamedCommandLine line = parseNamedOptions(
        {"--max-p", "0.01", "--max-p", "0.2", "--format", "tidy", "--format", "table", "-qq", "plate.tsv"});
    ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
    EXPECT_EQ(line.options.settings.maxPValue, 0.2);
    EXPECT_EQ(line.options.format, ResultFormat::table);
}

// A target or sample id may hold a comma (an export allows any text): "\,"
// names it within a list, "\\" a backslash; other backslashes are kept.
TEST(namedOptions, aNameListTakesEscapedCommas) {
    const struct {
        const char* value;
        Values names;
    } cases[] = {
        {"Exon\\,1,Ref", {"Exon,1", "Ref"}},
        {"a\\\\,b", {"a\\", "b"}},
        {"C:\\x\\", {"C:\\x\\"}},
        {"Ref", {"Ref"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const NamedCommandLine line = parseNamedOptions({"--reference", c.value, "x"});
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.references, std::optional<Values>(c.names));
    }
}

// Per-target efficiencies: a comma in a target escaped as in a name list; a
// target named twice must have one number, since which of two was meant
// cannot be told.
TEST(namedOptions, perTargetEfficienciesNameEachTargetOnce) {
    const NamedCommandLine escaped = parseNamedOptions({"--efficiency", "Exon\\,1=0.9,Ref=0.95", "x"});
    ASSERT_EQ(escaped.request, NamedRequest::run) << escaped.problem;
    const std::map<std::string, double> expected{{"Exon,1", 0.9}, {"Ref", 0.95}};
    EXPECT_EQ(escaped.options.efficiency->perTarget, expected);

    const NamedCommandLine same = parseNamedOptions({"--efficiency", "G=0.9,G=0.9", "x"});
    EXPECT_EQ(same.request, NamedRequest::run) << same.problem;

    const NamedCommandLine contradictory = parseNamedOptions({"--efficiency", "G=0.9,G=0.5", "x"});
    EXPECT_EQ(contradictory.request, NamedRequest::usageError);
    EXPECT_NE(contradictory.problem.find("one number per target"), std::string::npos) << contradictory.problem;
}

// Every accepted spelling of a number gives the value the positional form
// reads from the same text, so both forms hand the analyzer equal settings.
TEST(namedOptions, numbersReadAsThePositionalFormReadsThem) {
    for (const std::string text :
         {"0.05", "-0.5", "+2", ".5", "5.", "1e-3", "1E+2", "-0", "0.1000000000000000055511", "12345678901234567890"}) {
        SCOPED_TRACE(text);
        const NamedCommandLine line = parseNamedOptions({"--max-eff", "1e30", "--min-eff", text, "x"});
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.settings.minEfficiency, zentrimo::readNumber(text));
    }
    // A phase size is a whole number of readings, in any decimal spelling.
    for (const std::string text : {"4", "+8", "8.", "8.0", "1E+2", "12345678901234567890"}) {
        SCOPED_TRACE(text);
        const NamedCommandLine line = parseNamedOptions({"--max-phase-size=" + text, "x"});
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.settings.maxExpPhaseSize, zentrimo::readNumber(text));
    }
    for (const std::string text : {"1", "+7", "2147483647", "99999999999"}) {
        SCOPED_TRACE(text);
        const NamedCommandLine line = parseNamedOptions({"--first-data-index", text, "x"});
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.settings.firstDataIndex, zentrimo::readWholeNumber(text));
    }
}

}  // namespace
