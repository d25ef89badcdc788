#include "app/namedOptions.h"

#include "base/numberText.h"
#include "app/optionValues.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <filesystem>
#include <thread>
#include <variant>

namespace zentrimo {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "--anything", or "-" and a letter: what an option looks like. A negative
// number ("-0.5") and standard input ("-") do not.
bool looksLikeOption(const std::string& value) {
    return value.size() > 1 && value[0] == '-' && (value[1] == '-' || isAsciiLetter(value[1]));
}

int defaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

// Free text: an id, or a file name (whose problems show when it is used).
template <typename T>
bool readText(const std::string& text, T& value) {
    value = text;
    return true;
}

// ---------------------------------------------------------------------------
// The table of options.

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
    Refusal refusal;     // what a text that read() refuses is
    const char* reason;  // ending "--max-p: 'abc' ", e.g. "is not a number"
    Limit (*limit)(const T& value) = nullptr;  // what a read value must also satisfy
};

// An option without a value.
struct Flag {
    bool& (*field)(Parsed&);
};

using Target = std::variant<Flag, Value<double>, Value<int>, Value<bool>, Value<ResultFormat>, Value<InputFormat>,
                            Value<std::string>, Value<std::optional<std::string>>,
                            Value<std::optional<EfficiencyChoice>>, Value<std::optional<std::vector<std::string>>>>;

struct OptionRow {
    const char* names;     // CLI11's list: "-o,--output"
    const char* typeName;  // "FILE"; empty for a flag
    const char* description;
    Target target;
};

Target decimal(double& (*field)(Parsed&), Limit (*limit)(const double&) = finiteLimit) {
    return Value<double>{field, readDecimalValue, Refusal::notANumber, "is not a number", limit};
}
Target wholeNumber(int& (*field)(Parsed&), Limit (*limit)(const int&)) {
    return Value<int>{field, readWholeNumberValue, Refusal::notANumber, "is not a whole number", limit};
}
Target threadCount(int& (*field)(Parsed&)) {
    return Value<int>{field, readThreadCount, Refusal::notANumber, "is not a whole number of at least 1"};
}
Target resultFormat(ResultFormat& (*field)(Parsed&)) {
    return Value<ResultFormat>{field, readResultFormat, Refusal::notAChoice, "is not one of table, tidy, json, rdml"};
}
Target inputFormat(InputFormat& (*field)(Parsed&)) {
    return Value<InputFormat>{field, readInputFormat, Refusal::notAChoice, "is not one of tsv, rdml, rdes"};
}
Target sampleName(bool& (*field)(Parsed&)) {
    return Value<bool>{field, readSampleName, Refusal::notAChoice, "is not one of id, description"};
}
Target text(std::string& (*field)(Parsed&)) { return Value<std::string>{field, readText, Refusal::none, ""}; }
Target fileName(std::optional<std::string>& (*field)(Parsed&)) {
    return Value<std::optional<std::string>>{field, readText, Refusal::none, ""};
}
Target flag(bool& (*field)(Parsed&)) { return Flag{field}; }
Target efficiencyChoice(std::optional<EfficiencyChoice>& (*field)(Parsed&)) {
    return Value<std::optional<EfficiencyChoice>>{field, readEfficiencyChoice, Refusal::notAChoice,
                                                   "is not gene, sample, standard-curve, a number or TARGET=NUMBER,...",
                                                   efficiencyLimit};
}
Target genormCandidates(std::optional<std::vector<std::string>>& (*field)(Parsed&)) {
    return Value<std::optional<std::vector<std::string>>>{field, readCandidateList, Refusal::notAChoice,
                                                          "is not auto or a list of names separated by commas"};
}
Target nameList(std::optional<std::vector<std::string>>& (*field)(Parsed&)) {
    return Value<std::optional<std::vector<std::string>>>{field, readNameList, Refusal::notAChoice,
                                                          "is not a list of names separated by commas"};
}

// Every option but -h, -V and the inputs. The order of the value options is
// the order their refusals are ranked in (see Refusal).
const OptionRow kOptions[] = {
    {"-o,--output", "FILE", "write the result of the single INPUT to FILE (\"-\": standard output)",
     fileName([](Parsed& p) -> auto& { return p.options.output; })},
    {"--output-dir", "DIR", "write each result into DIR, which must exist",
     fileName([](Parsed& p) -> auto& { return p.options.outputDirectory; })},
    {"--format", "FORMAT", "table, tidy, json or rdml", resultFormat([](Parsed& p) -> auto& { return p.options.format; })},
    {"--max-p", "NUMBER", "largest accepted p-value of an exponential-window fit",
     decimal([](Parsed& p) -> auto& { return p.options.settings.maxPValue; }, pValueLimit)},
    {"--max-eff", "NUMBER", "largest accepted window efficiency",
     decimal([](Parsed& p) -> auto& { return p.options.settings.maxEfficiency; })},
    {"--min-eff", "NUMBER", "smallest accepted window efficiency",
     decimal([](Parsed& p) -> auto& { return p.options.settings.minEfficiency; })},
    {"--max-phase-size", "NUMBER", "largest exponential phase, in readings",
     decimal([](Parsed& p) -> auto& { return p.options.settings.maxExpPhaseSize; }, phaseSizeLimit)},
    {"--first-data-index", "N", "table line taken as the first cycle, counted from 1 below the header",
     wholeNumber([](Parsed& p) -> auto& { return p.options.settings.firstDataIndex; }, firstIndexLimit)},
    {"-j,--jobs", "N", "threads for the sample loop", threadCount([](Parsed& p) -> auto& { return p.options.jobs; })},
    {"--input-format", "FORMAT", "tsv, rdml or rdes, whatever name or content say",
     inputFormat([](Parsed& p) -> auto& { return p.options.inputFormat; })},
    {"--dump-table", "FILE", "also write the plate table that was analysed",
     fileName([](Parsed& p) -> auto& { return p.options.dumpTable; })},
    {"--experiment", "ID", "analyse only the curves of this experiment",
     text([](Parsed& p) -> auto& { return p.options.selection.experiment; })},
    {"--run", "ID", "analyse only the curves of this run",
     text([](Parsed& p) -> auto& { return p.options.selection.run; })},
    {"--target", "ID", "analyse only the curves of this target",
     text([](Parsed& p) -> auto& { return p.options.selection.target; })},
    {"--dye", "ID", "analyse only the curves of this dye",
     text([](Parsed& p) -> auto& { return p.options.selection.dye; })},
    {"--sample-name", "SOURCE", "name an export's samples by their id or their description",
     sampleName([](Parsed& p) -> auto& { return p.options.selection.namesFromDescription; })},
    {"--report", "FILE", "also write an HTML page with every curve",
     fileName([](Parsed& p) -> auto& { return p.options.report; })},
    {"--input-by-row", "", "samples by row", flag([](Parsed& p) -> auto& { return p.inputByRow; })},
    {"--output-by-row", "", "result table with one sample per line",
     flag([](Parsed& p) -> auto& { return p.outputByRow; })},
    {"--log", "FILE", "keep the per-sample diagnostic and error lines in FILE",
     fileName([](Parsed& p) -> auto& { return p.options.log; })},
    {"-q,--quiet", "", "only the line of a file that stopped", flag([](Parsed& p) -> auto& { return p.options.quiet; })},
    {"-v,--verbose", "", "print the per-sample diagnostic and error lines, named by file and sample",
     flag([](Parsed& p) -> auto& { return p.options.verbose; })},
    {"--quant", "FILE", "write the relative quantities of the single INPUT to FILE",
     fileName([](Parsed& p) -> auto& { return p.options.quant; })},
    {"--reference", "TARGETS", "normalise by these reference targets, separated by commas",
     nameList([](Parsed& p) -> auto& { return p.options.references; })},
    {"--calibrator", "SAMPLE", "scale each target's values to this sample's",
     fileName([](Parsed& p) -> auto& { return p.options.calibrator; })},
    {"--efficiency", "CHOICE", "efficiency of the quantities: gene, sample, a number or TARGET=NUMBER,...",
     efficiencyChoice([](Parsed& p) -> auto& { return p.options.efficiency; })},
    {"--design", "FILE", "what each reaction is: target, sample, type, quantity, condition, exclude",
     fileName([](Parsed& p) -> auto& { return p.options.design; })},
    {"--condition", "PROPERTY", "the export's sample annotation that names the condition",
     fileName([](Parsed& p) -> auto& { return p.options.condition; })},
    {"--stdcurve", "FILE", "write the single INPUT's standard curves to FILE",
     fileName([](Parsed& p) -> auto& { return p.options.stdcurve; })},
    {"--stats", "FILE", "write the single INPUT's tests between conditions to FILE",
     fileName([](Parsed& p) -> auto& { return p.options.stats; })},
    {"--control", "CONDITION", "test every condition against this one (default: the first)",
     fileName([](Parsed& p) -> auto& { return p.options.control; })},
    {"--nonparametric", "", "rank tests: Mann-Whitney and Kruskal-Wallis",
     flag([](Parsed& p) -> auto& { return p.options.nonparametric; })},
    {"--genorm", "TARGETS", "stability of these reference candidates (auto: the reference targets, else all)",
     genormCandidates([](Parsed& p) -> auto& { return p.options.genorm; })},
    {"--genorm-table", "FILE", "write the single INPUT's reference stability to FILE",
     fileName([](Parsed& p) -> auto& { return p.options.genormTable; })},
    {"--combine", "", "quantify the INPUTs together, as plates of one experiment",
     flag([](Parsed& p) -> auto& { return p.options.combine; })},
    {"--inter-run-calibrator", "SAMPLES", "samples on every plate that align the plates, separated by commas",
     nameList([](Parsed& p) -> auto& { return p.options.interRunCalibrators; })},
};

// "--output" for "-o,--output".
std::string longName(const OptionRow& row) {
    const std::string names = row.names;
    return names.substr(names.rfind(',') + 1);
}

struct Problem {
    Refusal refusal = Refusal::none;
    std::string text;  // as the usage error names it
};

// Why an option's value is refused; no problem for a good one. An option
// cannot take a value that looks like another option.
template <typename T>
Problem problemOf(const OptionRow& row, const Value<T>& value, const std::string& text) {
    const std::string name = longName(row);
    if (looksLikeOption(text)) {
        return {Refusal::missingValue, "option " + name + " needs a value (found '" + text + "')"};
    }
    if (text.empty()) return {Refusal::missingValue, "option " + name + " needs a value"};
    T scratch{};
    if (!value.read(text, scratch)) return {value.refusal, name + ": '" + text + "' " + value.reason};
    const Limit limit = value.limit ? value.limit(scratch) : Limit{};
    if (limit.reason) return {limit.refusal, name + ": '" + text + "' " + limit.reason};
    return {};
}

Problem problemOf(const OptionRow&, const Flag&, const std::string&) { return {}; }

CLI::Option* addOption(CLI::App& app, const OptionRow& row, const Flag& flag, Parsed& parsed) {
    return app.add_flag(row.names, flag.field(parsed), row.description);
}

// The option stores the last of its values; a repeated option's earlier
// values are neither checked nor read.
template <typename T>
CLI::Option* addOption(CLI::App& app, const OptionRow& row, const Value<T>& value, Parsed& parsed) {
    CLI::Option* option = app.add_option_function<std::string>(
        row.names, [value, &parsed](const std::string& text) { value.read(text, value.field(parsed)); },
        row.description);
    option->type_name(row.typeName);
    const CLI::Validator check([&row, value](std::string& text) { return problemOf(row, value, text).text; }, "",
                               "");
    option->check(check.application_index(0));
    return option;
}

// The options of the line and their CLI11 counterparts, row by row.
struct OptionSet {
    CLI::App app{"", "zentrimo"};
    std::vector<CLI::Option*> options;  // one per row of kOptions

    explicit OptionSet(Parsed& parsed) {
        app.set_help_flag("-h,--help");
        // A repeated option takes its last value, so a script can append
        // overrides to a fixed option list.
        app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        options.resize(std::size(kOptions));
        // CLI11 runs the options' callbacks, and so checks their values, in
        // the order they were added: flags first (a flag's malformed value has
        // always been reported before anything else), then the version, which
        // is answered before any value is checked, then the inputs, so that no
        // input is reported before conflicting options, then the values.
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (std::holds_alternative<Flag>(kOptions[i].target)) options[i] = add(i, parsed);
        }
        app.set_version_flag("-V,--version", versionText());
        app.add_option("INPUT", parsed.options.inputs)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->required();
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (!options[i]) options[i] = add(i, parsed);
        }
        option("--output")->excludes(option("--output-dir"));
    }

    CLI::Option* add(std::size_t i, Parsed& parsed) {
        return std::visit([&](const auto& target) { return addOption(app, kOptions[i], target, parsed); },
                          kOptions[i].target);
    }

    CLI::Option* option(const std::string& name) const {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (longName(kOptions[i]) == name) return options[i];
        }
        return nullptr;
    }

    // The plainest refusal among the values given (see Refusal).
    std::string firstValueProblem() const {
        Problem first;
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i]->count() == 0) continue;
            const std::string& text = options[i]->results().back();
            const Problem problem = std::visit(
                [&](const auto& target) { return problemOf(kOptions[i], target, text); }, kOptions[i].target);
            if (problem.refusal == Refusal::none) continue;
            if (first.refusal == Refusal::none || problem.refusal < first.refusal) first = problem;
        }
        return first.text;
    }

    // "unknown option '--bogus'" for the first argument no option took, or
    // empty. CLI11 keeps the end-of-options marker "--" among them but does
    // not count it; it is always the last.
    std::string unknownOption() const {
        if (app.remaining_size() == 0) return "";
        return "unknown option '" + app.remaining().front() + "'";
    }
};

// The option name at the start of a parser message ("--output: 1 required
// FILE missing"), or empty.
std::string leadingOptionName(const std::string& message) {
    const std::size_t colon = message.find(':');
    if (colon == std::string::npos || colon < 2 || message.compare(0, 1, "-") != 0) return "";
    return message.substr(0, colon);
}

// "--max-p=" with nothing after the "=" would make CLI11 take the next
// argument as the value; it is refused before parsing, ahead of everything
// else on the line. Empty when there is none.
std::string emptyValueAfterEquals(const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        if (value == "--") break;
        if (value.size() < 4 || value.compare(0, 2, "--") != 0 || value.back() != '=') continue;
        const std::string name = value.substr(0, value.size() - 1);
        for (const OptionRow& row : kOptions) {
            if (!std::holds_alternative<Flag>(row.target) && longName(row) == name) {
                return "option " + name + " needs a value";
            }
        }
    }
    return "";
}

// Conflicts between options and the inputs, which CLI11 cannot express: it
// relates options to each other, not to the number of values a positional
// took. Empty when there is none.
std::string inputCountProblem(const NamedOptions& o) {
    if (o.output && o.inputs.size() > 1) {
        return "--output takes one input file, " + std::to_string(o.inputs.size()) + " given";
    }
    std::size_t standardInputs = 0;
    for (const std::string& input : o.inputs) standardInputs += input == "-" ? 1 : 0;
    if (standardInputs > 1) return "standard input ('-') can be read only once";
    if (o.dumpTable && o.inputs.size() > 1) {
        return "--dump-table takes one input file, " + std::to_string(o.inputs.size()) + " given";
    }
    // One page per run: its file is named by the user, so it cannot serve
    // several inputs, and standard output is kept for results.
    if (o.report && o.inputs.size() > 1) {
        return "--report takes one input file, " + std::to_string(o.inputs.size()) + " given";
    }
    if (o.report && *o.report == "-") return "--report needs a file name, not '-'";
    if (o.interRunCalibrators && !o.combine) return "--inter-run-calibrator needs --combine";
    if (o.quant && o.inputs.size() > 1 && !o.combine) {
        return "--quant takes one input file, " + std::to_string(o.inputs.size()) +
               " given (with --output-dir each input's table is <stem>.quant.tsv there)";
    }
    if (o.quant && *o.quant == "-") return "--quant needs a file name, not '-'";
    const std::pair<const char*, const std::optional<std::string>*> tables[] = {
            {"--stdcurve", &o.stdcurve}, {"--stats", &o.stats}, {"--genorm-table", &o.genormTable}};
    for (const auto& [name, file] : tables) {
        if (!*file) continue;
        if (o.inputs.size() > 1 && !o.combine) {
            return std::string(name) + " takes one input file, " + std::to_string(o.inputs.size()) +
                   " given (or --combine)";
        }
        if (**file == "-") return std::string(name) + " needs a file name, not '-'";
    }
    return "";
}

// An option's value as the command line gave it, or its default as the help
// shows it.
std::string shownValue(const OptionSet& set, const std::string& name, double value) {
    const CLI::Option* option = set.option(name);
    if (option->count() > 0) return option->results().back();
    return formatNumber(value) + " (the default)";
}

// Settings each fine alone that together leave the analysis nothing to
// accept. Empty when there is none.
std::string settingsProblem(const OptionSet& set, const RunSettings& s) {
    // A window's efficiency is accepted from --min-eff to --max-eff, both
    // included; an empty or single-valued range accepts no real window.
    if (!(s.minEfficiency < s.maxEfficiency)) {
        return "--min-eff " + shownValue(set, "--min-eff", s.minEfficiency) + " is not below --max-eff " +
               shownValue(set, "--max-eff", s.maxEfficiency) + ": no window efficiency could be accepted";
    }
    return "";
}

NamedCommandLine usageError(std::string problem) {
    NamedCommandLine line;
    line.request = NamedRequest::usageError;
    line.problem = std::move(problem);
    return line;
}

}  // namespace

bool usesNamedOptions(const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        if (value.compare(0, 2, "--") == 0) return true;
    }
    return !values.empty() && values[0].size() > 1 && values[0][0] == '-' && isAsciiLetter(values[0][1]);
}

NamedCommandLine parseNamedOptions(const std::vector<std::string>& values) {
    std::string problem = emptyValueAfterEquals(values);
    if (!problem.empty()) return usageError(problem);

    NamedCommandLine line;
    line.options.jobs = defaultJobs();
    Parsed parsed{line.options};
    OptionSet set(parsed);

    // CLI11 reports problems by throwing, in its own order: a missing value
    // while it reads the line, then each option's value as it is stored, then
    // --help, then the inputs and excluded options, then unknown options. The
    // command line has always answered --help before checking any value and
    // named an unknown option before any other problem of the line; the
    // handlers below restore that order. Nothing leaves by an exception.
    try {
        // CLI11 takes the arguments last one first.
        std::vector<std::string> arguments(values.rbegin(), values.rend());
        set.app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        line.request = NamedRequest::help;
        return line;
    } catch (const CLI::CallForVersion&) {
        line.request = NamedRequest::version;
        return line;
    } catch (const CLI::ValidationError&) {
        if (set.app.get_help_ptr()->count() > 0) {
            line.request = NamedRequest::help;
            return line;
        }
        problem = set.unknownOption();
        return usageError(problem.empty() ? set.firstValueProblem() : problem);
    } catch (const CLI::RequiredError&) {
        problem = set.unknownOption();
        return usageError(problem.empty() ? "no input file given" : problem);
    } catch (const CLI::ExcludesError&) {
        problem = set.unknownOption();
        return usageError(problem.empty() ? "--output and --output-dir cannot be used together" : problem);
    } catch (const CLI::ExtrasError& e) {
        problem = set.unknownOption();
        return usageError(problem.empty() ? e.what() : problem);
    } catch (const CLI::ArgumentMismatch& e) {
        const std::string name = leadingOptionName(e.what());
        return usageError(name.empty() ? e.what() : "option " + name + " needs a value");
    } catch (const CLI::Error& e) {
        return usageError(e.what());
    }

    line.options.settings.iDirection = parsed.inputByRow ? 1 : 0;
    line.options.settings.oDirection = parsed.outputByRow ? 1 : 0;
    problem = settingsProblem(set, line.options.settings);
    if (!problem.empty()) return usageError(problem);
    problem = inputCountProblem(line.options);
    if (!problem.empty()) return usageError(problem);
    return line;
}

std::string quantFileName(const std::string& input, const char* kind) {
    return std::filesystem::path(input).stem().string() + "." + kind + ".tsv";
}

std::string outputFileName(const std::string& input, ResultFormat format) {
    const std::string stem = std::filesystem::path(input).stem().string();
    switch (format) {
        case ResultFormat::tidy: return stem + ".tidy.tsv";
        case ResultFormat::json: return stem + ".json";
        case ResultFormat::rdml: return stem + ".results.rdml";
        case ResultFormat::table: break;
    }
    return stem + ".results.tsv";
}

}  // namespace zentrimo
