// The named options, one row each: the name and value the command line
// takes, the field it sets and how its value is read and checked, its
// default, the key and label under which the JSON result and the report show
// it, and the words the help, the manual and the page describe it with. The
// parser, --help, the manual's OPTIONS section and the page's option data are
// all made from these rows (and the result formats from kResultFormats), so
// that an option is named and described in one place.
#ifndef ZENTRIMO_APP_OPTIONTABLE_H
#define ZENTRIMO_APP_OPTIONTABLE_H

#include "app/namedOptions.h"
#include "app/optionValues.h"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zentrimo {

// ---------------------------------------------------------------------------
// The result formats: --format's words, the suffix of a result named after
// its input, and what the page calls such a file.

struct FormatRow {
    ResultFormat format;
    const char* name;         // "tidy"
    const char* suffix;       // ".tidy.tsv"
    const char* description;  // "tidy table"
};
extern const FormatRow kResultFormats[4];

// The row of a format (every format has one).
const FormatRow& formatRow(ResultFormat format);

// ---------------------------------------------------------------------------
// What the parser does with an option.

// Where the options are stored: the named options, and the two direction
// switches that the settings keep as the numbers 1 and 0.
struct Parsed {
    NamedOptions& options;
    bool inputByRow = false;
    bool outputByRow = false;
};

// An option that takes a value of type T.
template <typename T>
struct Value {
    T& (*field)(Parsed&);
    bool (*read)(const std::string& text, T& value);
    Refusal refusal;                           // what a text that read() refuses is
    std::string reason;                        // ending "--max-p: 'abc' ", e.g. "is not a number"
    Limit (*limit)(const T& value) = nullptr;  // what a read value must also satisfy
};

// An option without a value.
struct Flag {
    bool& (*field)(Parsed&);
};

// -h and -V: answered at once, whatever else the line holds.
struct Answer {
    NamedRequest request;  // help or version
};

using Target = std::variant<Flag, Answer, Value<double>, Value<int>, Value<bool>, Value<ResultFormat>,
                            Value<InputFormat>, Value<std::string>, Value<std::optional<std::string>>,
                            Value<std::optional<EfficiencyChoice>>, Value<std::optional<std::vector<std::string>>>>;

// ---------------------------------------------------------------------------
// The rows.

// The sections the help and the manual list the options in; the manual in
// this order, the help in kHelpGroupOrder's.
enum class OptionGroup { output, inputAndAnalysis, instrumentExports, quantification, running };

// One word an option takes, and what the page offers it as.
struct Choice {
    const char* word;       // "description"; empty for "not given" (the page's default entry)
    const char* pageLabel;  // "its description"; nullptr: the word itself
};

// The choices of --input-format (the empty word: by name and content),
// --sample-name and --efficiency's words; their readers take these words.
extern const Choice kInputFormatChoices[4];
extern const Choice kSampleNameChoices[2];
extern const Choice kEfficiencyChoices[3];

struct OptionRow {
    const char* longName;   // "--output"
    const char* shortName;  // "-o", or empty
    const char* valueName;  // "FILE"; empty for an option without a value
    OptionGroup group;
    // The parser's order: CLI11 is given the options in it, and of several
    // refused values of one kind the one first in it is named (see Refusal).
    int parseOrder;
    Target target;
    // The words the option takes, the default first (the page offers them).
    std::vector<Choice> choices;
    // The default, as the help, the manual and the page write it; none for
    // an option whose default is told in words.
    std::string (*defaultValue)() = nullptr;
    const char* jsonKey = nullptr;      // its key in the JSON result's "settings"
    const char* reportLabel = nullptr;  // its row's label in the report's summary
    // The help's description: lines as they stand from column 27, "@DEFAULT@"
    // for the default. It begins on the line below the names when these are
    // wider than 27 columns or it begins with a line end. nullptr: the option
    // is listed with the row before it, under that row's description.
    const char* help = nullptr;
};

// Every named option, -h and -V included, in the order the manual and the
// help list them within their sections.
const std::vector<OptionRow>& optionTable();
// The rows in the parser's order.
std::vector<const OptionRow*> rowsInParseOrder();
// The row of "--output" (long name), or nullptr.
const OptionRow* findOption(const std::string& longName);

// "-o,--output", as CLI11 takes the names.
std::string parserNames(const OptionRow& row);
// Whether the option takes a value.
bool takesValue(const OptionRow& row);

// A section of the help and the manual.
struct GroupText {
    OptionGroup group;
    const char* manualTitle;  // "Relative quantification"
    const char* helpTitle;    // "Relative quantification (on when any of these options is given):"
    const char* helpIntro;    // lines before the options, each ended by a line feed
    const char* helpOutro;    // lines after them
};
const GroupText& groupText(OptionGroup group);
extern const OptionGroup kHelpGroupOrder[5];
extern const OptionGroup kManualGroupOrder[5];

// The help's option sections, from "Instrument exports:" to the blank line
// after "Running:"'s options.
std::string helpOptionSections();
// The manual's OPTIONS section, from ".SH OPTIONS" to the line before the
// next ".SH".
std::string manualOptionSection();
// The page's option data (web/page/options.js): the form's defaults and
// choices, the options that ask for quantities, and the result formats.
std::string pageOptionData();
// The README's option tables: under each section of the manual, one row an
// option (its names, the help's description on one line), from the line
// after kReadmeOptionsBegin to kReadmeOptionsEnd.
std::string readmeOptionTables();
constexpr const char* kReadmeOptionsBegin =
    "<!-- The option tables below are made from the program's table of options: `zentrimo_docs write .` -->\n";
constexpr const char* kReadmeOptionsEnd = "<!-- end of the option tables -->\n";

// The manual's wording of each option and section (app/manualText.cpp).
struct ManualText {
    const char*
        key;  // an option's long name, or "<Title>" and "</Title>" for a section's text before and after its options
    const char* text;  // roff lines, each ended by a line feed
};
extern const ManualText kManualTexts[];
extern const std::size_t kManualTextCount;

}  // namespace zentrimo

#endif
