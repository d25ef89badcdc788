/*
 * Builds the single table of named options and the smaller tables the help, manual, page and
 * README are made from. Each row binds an option's names and section to a Target, made by the
 * small factories below, which pair an accessor for the field in Parsed with a reader, a kind of
 * refusal, the text that ends a refusal message and an optional limit. makeTable runs once,
 * through optionTable's static, and every lookup then returns pointers or references into that one
 * vector. The format, choice, group-order and group-text arrays are plain constants, and the
 * lookups over them fall back to their first entry when nothing matches.
 */
#include "app/optionTable.h"

#include "app/commandLine.h"
#include "base/numberText.h"

#include <algorithm>

namespace zentrimo {

// The first row, table, is the one formatRow falls back to, and formatChoices copies these rows in
// this order, so table also comes first among --format's choices, as the default must.
const FormatRow kResultFormats[4] = {
    {ResultFormat::table, "table", ".results.tsv", "result table"},
    {ResultFormat::tidy, "tidy", ".tidy.tsv", "tidy table"},
    {ResultFormat::json, "json", ".json", "JSON"},
    {ResultFormat::rdml, "rdml", ".results.rdml", "RDML with results"},
};

// A linear search over the four rows; the first row whose format matches is returned.
const FormatRow& formatRow(ResultFormat format) {
    for (const FormatRow& row : kResultFormats) {
        if (row.format == format) return row;
    }
    // Reached only for a format with no row, which then gets the table row rather than a null
    // reference.
    return kResultFormats[0];
}

// The empty first word stands for "not given", so the page can offer detection by name and content
// as its default entry; nullptr labels make the page show the word itself.
const Choice kInputFormatChoices[4] = {
    {"", "from name and content"}, {"tsv", nullptr}, {"rdml", nullptr}, {"rdes", nullptr}};
// Read into a bool field, namesFromDescription, so "description" and "id" stand for its two
// values.
const Choice kSampleNameChoices[2] = {{"id", "the sample's id"}, {"description", "its description"}};
// wordList turns these into "gene, sample, standard-curve" for the refusal text of --efficiency.
const Choice kEfficiencyChoices[3] = {
    {"gene", "target's mean"}, {"sample", "sample's replicates"}, {"standard-curve", "standard curve"}};

// The same five groups as kManualGroupOrder, but with instrument exports first; each group appears
// exactly once in each order.
const OptionGroup kHelpGroupOrder[5] = {OptionGroup::instrumentExports, OptionGroup::output,
                                        OptionGroup::inputAndAnalysis, OptionGroup::quantification,
                                        OptionGroup::running};
const OptionGroup kManualGroupOrder[5] = {OptionGroup::output, OptionGroup::inputAndAnalysis,
                                          OptionGroup::instrumentExports, OptionGroup::quantification,
                                          OptionGroup::running};

namespace {

// Free text: an id, or a file name (whose problems show when it is used).
template <typename T>
bool readText(const std::string& text, T& value) {
    // Serves both std::string and std::optional<std::string> fields; for the optional, assignment
    // from a string engages it.
    value = text;
    // Never refuses, which is why text and fileName pair it with Refusal::none and an empty
    // reason.
    return true;
}

// "a, b, c" of the choices' words, the empty one left out.
std::string wordList(const std::vector<Choice>& choices) {
    // Builds the list from scratch so the separator goes only between words: choices tsv, rdml and
    // rdes after the empty word give "tsv, rdml, rdes".
    std::string list;
    for (const Choice& choice : choices) {
        // Skips the "not given" entry, which is not a word the user can type.
        if (*choice.word == '\0') continue;
        list += (list.empty() ? "" : ", ") + std::string(choice.word);
    }
    return list;
}

// N is deduced from the array's declared size, so the vectors always hold every entry of
// kInputFormatChoices and the other choice arrays.
template <typename T, std::size_t N>
std::vector<T> rowsOf(const T (&array)[N]) {
    return std::vector<T>(array, array + N);
}

// Turns each format row into a choice whose page label is the format's description, in
// kResultFormats' order.
std::vector<Choice> formatChoices() {
    std::vector<Choice> choices;
    for (const FormatRow& row : kResultFormats) choices.push_back({row.name, row.description});
    return choices;
}

// Every decimal option is at least checked by finiteLimit unless it names a stricter limit;
// --max-p and --max-phase-size do.
Target decimal(double& (*field)(Parsed&), Limit (*limit)(const double&) = finiteLimit) {
    return Value<double>{field, readDecimalValue, Refusal::notANumber, "is not a number", limit};
}
// Unlike decimal, this has no default limit, so each whole-number option must name its own.
Target wholeNumber(int& (*field)(Parsed&), Limit (*limit)(const int&)) {
    return Value<int>{field, readWholeNumberValue, Refusal::notANumber, "is not a whole number", limit};
}
// No limit is given; the refusal text states the at-least-1 rule, so readThreadCount alone must
// refuse 0 or less.
Target threadCount(int& (*field)(Parsed&)) {
    return Value<int>{field, readThreadCount, Refusal::notANumber, "is not a whole number of at least 1"};
}
Target resultFormat(ResultFormat& (*field)(Parsed&)) {
    // The reason lists the format words from kResultFormats, so a new format row shows up in this
    // message without further edits.
    return Value<ResultFormat>{field, readResultFormat, Refusal::notAChoice,
                               "is not one of " + wordList(formatChoices())};
}
Target inputFormat(InputFormat& (*field)(Parsed&)) {
    return Value<InputFormat>{field, readInputFormat, Refusal::notAChoice,
                              "is not one of " + wordList(rowsOf(kInputFormatChoices))};
}
Target sampleName(bool& (*field)(Parsed&)) {
    // The reason reads "is not one of id, description".
    return Value<bool>{field, readSampleName, Refusal::notAChoice,
                       "is not one of " + wordList(rowsOf(kSampleNameChoices))};
}
// Free text is never refused, so no reason text is needed.
Target text(std::string& (*field)(Parsed&)) { return Value<std::string>{field, readText, Refusal::none, ""}; }
Target fileName(std::optional<std::string>& (*field)(Parsed&)) {
    return Value<std::optional<std::string>>{field, readText, Refusal::none, ""};
}
// A Flag carries only its field; it takes no value, and its row's valueName is empty.
Target flag(bool& (*field)(Parsed&)) { return Flag{field}; }
Target efficiencyChoice(std::optional<EfficiencyChoice>& (*field)(Parsed&)) {
    // The reason names the three words plus the numeric forms, which readEfficiencyChoice must
    // also accept; efficiencyLimit then checks the numbers read.
    return Value<std::optional<EfficiencyChoice>>{
        field, readEfficiencyChoice, Refusal::notAChoice,
        "is not " + wordList(rowsOf(kEfficiencyChoices)) + ", a number or TARGET=NUMBER,... with one number per target",
        efficiencyLimit};
}
// The refusal kind is notAChoice although the value is a list, so its messages group with those of
// the other choice options.
Target genormCandidates(std::optional<std::vector<std::string>>& (*field)(Parsed&)) {
    return Value<std::optional<std::vector<std::string>>>{field, readCandidateList, Refusal::notAChoice,
                                                          "is not auto or a list of names separated by commas"};
}
// Used by --reference and --inter-run-calibrator; unlike genormCandidates, the word auto is not
// part of its reason text.
Target nameList(std::optional<std::vector<std::string>>& (*field)(Parsed&)) {
    return Value<std::optional<std::vector<std::string>>>{field, readNameList, Refusal::notAChoice,
                                                          "is not a list of names separated by commas"};
}

// The defaults a run starts from, as the result table writes its numbers.
std::string maxPDefault() { return formatNumber(RunSettings().maxPValue); }
// Each default is read from a freshly built RunSettings, so changing a default there changes every
// document's "@DEFAULT@" without touching this table.
std::string maxEffDefault() { return formatNumber(RunSettings().maxEfficiency); }
std::string minEffDefault() { return formatNumber(RunSettings().minEfficiency); }
std::string phaseSizeDefault() { return formatNumber(RunSettings().maxExpPhaseSize); }
// std::to_string rather than formatNumber, since firstDataIndex is a whole number.
std::string firstIndexDefault() { return std::to_string(RunSettings().firstDataIndex); }

using G = OptionGroup;
// Shared by --max-eff and --min-eff, so the report's summary shows both bounds under one label.
constexpr const char* kEfficiencyLabel = "Window efficiency (MIN_EFF .. MAX_EFF)";

// The rows' order here is the order help and manual list the options within each section, while
// parseOrder holds the parser's separate order; each number from 0 to 37 is used once. Only the
// six input-and-analysis rows give a jsonKey and reportLabel. --run, --target and --dye leave help
// at nullptr and so are listed with --experiment under its text. A help text that begins with a
// line feed, as --sample-name's does, starts below the names. Both direction switches set Parsed's
// own bools rather than NamedOptions fields.
std::vector<OptionRow> makeTable() {
    // -h and -V use Answer targets, so the parser answers them at once whatever else the command
    // line holds.
    return {
        // Output
        // clang-format off
        {"--output", "-o", "FILE", G::output, 0, fileName([](Parsed& p) -> auto& { return p.options.output; }), {},
         nullptr, nullptr, nullptr,
         "write the result of the single INPUT to FILE;\n"
         "\"-\" writes it to standard output"},
        {"--output-dir", "", "DIR", G::output, 1,
         fileName([](Parsed& p) -> auto& { return p.options.outputDirectory; }), {}, nullptr, nullptr, nullptr,
         "write each result into DIR, which must exist"},
        {"--format", "", "FORMAT", G::output, 2, resultFormat([](Parsed& p) -> auto& { return p.options.format; }),
         formatChoices(), nullptr, nullptr, nullptr,
         "table: the result table with its closing lines\n"
         "(default); tidy: a header line and one line per\n"
         "sample, numbers with full precision; json: samples,\n"
         "replicate groups, genes, warnings, errors, settings\n"
         "and version; rdml: an RDML 1.4 archive, the input\n"
         "export with each curve's Cq, N0 and efficiency\n"
         "written in (a new document for a plate table);\n"
         "tidy, json and the report carry quality flags\n"
         "and leave out a standard error or CV of a single\n"
         "value (the table writes 0)"},
        {"--output-by-row", "", "", G::output, 18, flag([](Parsed& p) -> auto& { return p.outputByRow; }), {},
         nullptr, nullptr, nullptr,
         "result table with one sample per line\n"
         "(default: one quantity per line)"},
        {"--report", "", "FILE", G::output, 16, fileName([](Parsed& p) -> auto& { return p.options.report; }), {},
         nullptr, nullptr, nullptr,
         "also write an HTML page: summary, plate map, CT\n"
         "chart, every curve with its fit in a linear and a\n"
         "log view, replicate groups and tables; one INPUT\n"
         "only"},
        // Input and analysis
        {"--input-by-row", "", "", G::inputAndAnalysis, 17, flag([](Parsed& p) -> auto& { return p.inputByRow; }),
         {}, nullptr, "input_by_row", "Samples read", "samples by row (default: samples by column)"},
        {"--max-p", "", "NUMBER", G::inputAndAnalysis, 3,
         decimal([](Parsed& p) -> auto& { return p.options.settings.maxPValue; }, pValueLimit), {}, maxPDefault,
         "max_p", "Largest window p-value (MAX_FP)",
         "largest accepted p-value of an exponential-window\n"
         "fit (default @DEFAULT@)"},
        {"--max-eff", "", "NUMBER", G::inputAndAnalysis, 4,
         decimal([](Parsed& p) -> auto& { return p.options.settings.maxEfficiency; }), {}, maxEffDefault, "max_eff",
         kEfficiencyLabel, "largest accepted window efficiency (default @DEFAULT@)"},
        {"--min-eff", "", "NUMBER", G::inputAndAnalysis, 5,
         decimal([](Parsed& p) -> auto& { return p.options.settings.minEfficiency; }), {}, minEffDefault, "min_eff",
         kEfficiencyLabel, "smallest accepted window efficiency (default @DEFAULT@)"},
        {"--max-phase-size", "", "NUMBER", G::inputAndAnalysis, 6,
         decimal([](Parsed& p) -> auto& { return p.options.settings.maxExpPhaseSize; }, phaseSizeLimit), {},
         phaseSizeDefault, "max_phase_size", "Largest exponential phase (MAX_EP_Size)",
         "largest exponential phase, in readings (default @DEFAULT@)"},
        {"--first-data-index", "", "N", G::inputAndAnalysis, 7,
         wholeNumber([](Parsed& p) -> auto& { return p.options.settings.firstDataIndex; }, firstIndexLimit), {},
         firstIndexDefault, "first_data_index", "First data index",
         "table line (column with --input-by-row) taken as\n"
         "the first cycle, counted from 1 below the header\n"
         "(default @DEFAULT@)"},
        // Instrument exports
        {"--input-format", "", "FORMAT", G::instrumentExports, 9,
         inputFormat([](Parsed& p) -> auto& { return p.options.inputFormat; }), rowsOf(kInputFormatChoices), nullptr,
         nullptr, nullptr, "  tsv, rdml or rdes, whatever name or content say"},
        {"--experiment", "", "ID", G::instrumentExports, 11,
         text([](Parsed& p) -> auto& { return p.options.selection.experiment; }), {}, nullptr, nullptr, nullptr,
         "analyse only these curves (default: all; what the\n"
         "file holds is listed on standard error, and when\n"
         "nothing matches, the ids the file has)"},
        {"--run", "", "ID", G::instrumentExports, 12, text([](Parsed& p) -> auto& { return p.options.selection.run; }), {}},
        {"--target", "", "ID", G::instrumentExports, 13,
         text([](Parsed& p) -> auto& { return p.options.selection.target; }), {}},
        {"--dye", "", "ID", G::instrumentExports, 14, text([](Parsed& p) -> auto& { return p.options.selection.dye; }), {}},
        {"--dump-table", "", "FILE", G::instrumentExports, 10,
         fileName([](Parsed& p) -> auto& { return p.options.dumpTable; }), {}, nullptr, nullptr, nullptr,
         "also write the plate table that was analysed (not\n"
         "the file of --report, -o or an input); refused for\n"
         "an export whose curves have cycles of their own"},
        {"--sample-name", "", "SOURCE", G::instrumentExports, 15,
         sampleName([](Parsed& p) -> auto& { return p.options.selection.namesFromDescription; }),
         rowsOf(kSampleNameChoices), nullptr, nullptr, nullptr,
         "\nid: the sample part of a name is the sample's id\n"
         "(default); description: its description, or its\n"
         "id where it has none"},
        // Relative quantification
        {"--reference", "", "TARGETS", G::quantification, 23,
         nameList([](Parsed& p) -> auto& { return p.options.references; }), {}, nullptr, nullptr, nullptr,
         "normalise by these reference targets, separated by\n"
         "commas (\\, within a name; default: the targets an\n"
         "export marks ref; none: the values are not\n"
         "normalised)"},
        {"--calibrator", "", "SAMPLE", G::quantification, 24,
         fileName([](Parsed& p) -> auto& { return p.options.calibrator; }), {}, nullptr, nullptr, nullptr,
         "scale each target's values to this sample's\n"
         "(default: to the geometric mean of the samples)"},
        {"--efficiency", "", "CHOICE", G::quantification, 25,
         efficiencyChoice([](Parsed& p) -> auto& { return p.options.efficiency; }), rowsOf(kEfficiencyChoices),
         nullptr, nullptr, nullptr,
         "gene: the target's mean efficiency over its sample\n"
         "groups (default); sample: each sample's own\n"
         "replicates; standard-curve: the target's curve;\n"
         "a number (0.95 is 95 %) for every\n"
         "target; or TARGET=NUMBER,... for those targets"},
        {"--design", "", "FILE", G::quantification, 26, fileName([](Parsed& p) -> auto& { return p.options.design; }),
         {}, nullptr, nullptr, nullptr,
         "tab-separated: name, and any of target, sample,\n"
         "type, quantity, condition, exclude; overrides what\n"
         "names or the export say of a reaction"},
        {"--condition", "", "PROPERTY", G::quantification, 27,
         fileName([](Parsed& p) -> auto& { return p.options.condition; }), {}, nullptr, nullptr, nullptr,
         "the export's sample annotation naming the condition"},
        {"--quant", "", "FILE", G::quantification, 22, fileName([](Parsed& p) -> auto& { return p.options.quant; }),
         {}, nullptr, nullptr, nullptr,
         "write the single INPUT's quantities to FILE;\n"
         "without it they go beside the result (or into\n"
         "--output-dir) as <INPUT name>.quant.tsv, and\n"
         "nowhere but the JSON result and the report with -o"},
        {"--stdcurve", "", "FILE", G::quantification, 28,
         fileName([](Parsed& p) -> auto& { return p.options.stdcurve; }), {}, nullptr, nullptr, nullptr,
         "write the standard curves (standards: sample type\n"
         "std with a quantity) to FILE; unknowns get an\n"
         "absolute quantity; --efficiency standard-curve\n"
         "quantifies with the curve's efficiency"},
        {"--stats", "", "FILE", G::quantification, 29, fileName([](Parsed& p) -> auto& { return p.options.stats; }),
         {}, nullptr, nullptr, nullptr, "write the tests between conditions to FILE"},
        {"--control", "", "CONDITION", G::quantification, 30,
         fileName([](Parsed& p) -> auto& { return p.options.control; }), {}, nullptr, nullptr, nullptr,
         "test every condition against this one (default:\n"
         "the first); Welch's t-test and Welch's ANOVA"},
        {"--nonparametric", "", "", G::quantification, 31,
         flag([](Parsed& p) -> auto& { return p.options.nonparametric; }), {}, nullptr, nullptr, nullptr,
         "Mann-Whitney and Kruskal-Wallis instead"},
        {"--genorm", "", "CANDIDATES", G::quantification, 32,
         genormCandidates([](Parsed& p) -> auto& { return p.options.genorm; }), {}, nullptr, nullptr, nullptr,
         "stability of reference candidates: auto (the\n"
         "reference targets, else every target every sample\n"
         "has) or TARGET,TARGET,...; at least 3"},
        {"--genorm-table", "", "FILE", G::quantification, 33,
         fileName([](Parsed& p) -> auto& { return p.options.genormTable; }), {}, nullptr, nullptr, nullptr,
         "write it to FILE"},
        {"--combine", "", "", G::quantification, 34, flag([](Parsed& p) -> auto& { return p.options.combine; }), {},
         nullptr, nullptr, nullptr,
         "quantify the INPUTs together as plates of one\n"
         "experiment (tables once: combined.quant.tsv, ...)"},
        {"--inter-run-calibrator", "", "SAMPLES", G::quantification, 35,
         nameList([](Parsed& p) -> auto& { return p.options.interRunCalibrators; }), {}, nullptr, nullptr, nullptr,
         "samples on every plate that align the plates"},
        // Running
        {"--jobs", "-j", "N", G::running, 8, threadCount([](Parsed& p) -> auto& { return p.options.jobs; }), {},
         nullptr, nullptr, nullptr,
         "threads for the sample loop (default: the number of\n"
         "cores); the results are the same for every N"},
        {"--quiet", "-q", "", G::running, 20, flag([](Parsed& p) -> auto& { return p.options.quiet; }), {}, nullptr,
         nullptr, nullptr,
         "only the line of a file that stopped (and of a\n"
         "refused input) on standard error"},
        {"--verbose", "-v", "", G::running, 21, flag([](Parsed& p) -> auto& { return p.options.verbose; }), {},
         nullptr, nullptr, nullptr,
         "print the analyzer's per-sample lines (\"Sample n\",\n"
         "diagnostics, fit errors, a failed sample's outcome\n"
         "and what to try) on standard error, each begun\n"
         "with \"zentrimo: FILE: sample N: \""},
        {"--log", "", "FILE", G::running, 19, fileName([](Parsed& p) -> auto& { return p.options.log; }), {},
         nullptr, nullptr, nullptr, "keep those lines in FILE, whatever -q or -v say"},
        {"--help", "-h", "", G::running, 36, Answer{NamedRequest::help}, {}, nullptr, nullptr, nullptr,
         "show this help and exit"},
        {"--version", "-V", "", G::running, 37, Answer{NamedRequest::version}, {}, nullptr, nullptr, nullptr,
         "show the version and exit"},
    };
    // clang-format on
}

// Listed in the help's order. The instrument exports text comes before its options and the other
// texts after them, while Running has neither; helpIntro and helpOutro end each line with a line
// feed.
const GroupText kGroupTexts[] = {
    {OptionGroup::instrumentExports, "Instrument exports", "Instrument exports:",
     "  RDML (.rdml, .rdm zip archives, or .xml; versions 1.0 to 1.4, a later 1.x\n"
     "  as 1.4) and RDES tables are read as well; the format follows the name and\n"
     "  the content. A curve that cannot be used is skipped with a warning.\n"
     "  Each reaction's curve becomes one sample named target_sample_replicate\n"
     "  (\"_\", spaces, tabs, control characters and \",\" in ids become \"-\").\n",
     ""},
    {OptionGroup::output, "Output", "Output:", "",
     "  Without -o the result of INPUT goes next to it, or into --output-dir, as\n"
     "  <INPUT name without extension>.results.tsv, .tidy.tsv, .json or\n"
     "  .results.rdml; the result of \"-\" goes to standard output. A file is\n"
     "  replaced only once the new one is complete, and keeps its mode; a\n"
     "  write-protected file is refused (status 13). A device or FIFO (/dev/null,\n"
     "  a named pipe) and /dev/stdout are written in place, never replaced. A run\n"
     "  that stops before its first sample (input missing, empty or without data,\n"
     "  --first-data-index 0) writes nothing: an earlier result and report stay as\n"
     "  they were.\n"},
    {OptionGroup::inputAndAnalysis, "Input and analysis", "Input and analysis:", "",
     "  Numbers are plain decimal numbers such as 0.05, -0.5 or 1e-3; anything else\n"
     "  is refused, 1e999 too. Refused as well, as every sample would fail: --max-p\n"
     "  not above 0, --min-eff not below --max-eff, --max-phase-size not a whole\n"
     "  number of at least 4 (windows have four readings or more), and\n"
     "  --first-data-index below 1. The values reach the analysis exactly as the\n"
     "  positional ones do.\n"},
    {OptionGroup::quantification, "Relative quantification",
     "Relative quantification (on when any of these options is given):", "",
     "  Without their FILE these tables go beside the result as <INPUT name>\n"
     "  .stdcurve.tsv, .stats.tsv and .genorm.tsv, when the run has their content.\n"
     "  Target and sample come from the export, or from the name\n"
     "  (gene_sample_replicate); negative controls and samples not analysed are left\n"
     "  out. Values are log2 with propagated standard errors; fold = 2^value with its\n"
     "  95 % interval. A reference or calibrator the run does not have, or a design\n"
     "  that cannot be read, is refused (status 64) and nothing is written.\n"},
    {OptionGroup::running, "Running", "Running:", "", ""},
};

}  // namespace

// Built on first call and kept for the program's life, so the pointers and references the
// functions below hand out stay valid; the language makes the static's first initialisation happen
// once even with several threads.
const std::vector<OptionRow>& optionTable() {
    static const std::vector<OptionRow> table = makeTable();
    return table;
}

// The pointers refer into optionTable's vector, so the caller gets the parser's order without
// copying rows. The sort is stable, so rows with equal parseOrder would keep their table order.
std::vector<const OptionRow*> rowsInParseOrder() {
    std::vector<const OptionRow*> rows;
    for (const OptionRow& row : optionTable()) rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const OptionRow* a, const OptionRow* b) { return a->parseOrder < b->parseOrder; });
    return rows;
}

// Matches the whole long name, dashes included: "--output" finds its row, but "output" and "-o"
// find none.
const OptionRow* findOption(const std::string& longName) {
    for (const OptionRow& row : optionTable()) {
        if (longName == row.longName) return &row;
    }
    return nullptr;
}

// With an empty short name only the long name is passed: "--output-dir" stays as it is, while
// --output becomes "-o,--output".
std::string parserNames(const OptionRow& row) {
    return *row.shortName ? std::string(row.shortName) + "," + row.longName : std::string(row.longName);
}

// Flags and the two Answer rows have an empty valueName, so they are the ones that take no value.
bool takesValue(const OptionRow& row) { return *row.valueName != '\0'; }

// A linear search like formatRow's; a group without a text would get the instrument exports text,
// the first entry.
const GroupText& groupText(OptionGroup group) {
    for (const GroupText& text : kGroupTexts) {
        if (text.group == group) return text;
    }
    return kGroupTexts[0];
}

}  // namespace zentrimo
