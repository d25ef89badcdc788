#include "app/namedOptions.h"

#include "app/optionTable.h"
#include "base/numberText.h"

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

struct Problem {
    Refusal refusal = Refusal::none;
    std::string text;  // as the usage error names it
};

// Why an option's value is refused; no problem for a good one. An option
// cannot take a value that looks like another option.
template <typename T>
Problem problemOf(const OptionRow& row, const Value<T>& value, const std::string& text) {
    const std::string name = row.longName;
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
Problem problemOf(const OptionRow&, const Answer&, const std::string&) { return {}; }

CLI::Option* addOption(CLI::App& app, const OptionRow& row, const Flag& flag, Parsed& parsed) {
    return app.add_flag(parserNames(row), flag.field(parsed));
}

// -h and -V are CLI11's own help and version flags.
CLI::Option* addOption(CLI::App& app, const OptionRow& row, const Answer& answer, Parsed&) {
    if (answer.request == NamedRequest::help) return app.set_help_flag(parserNames(row));
    return app.set_version_flag(parserNames(row), versionText());
}

// The option stores the last of its values; a repeated option's earlier
// values are neither checked nor read.
template <typename T>
CLI::Option* addOption(CLI::App& app, const OptionRow& row, const Value<T>& value, Parsed& parsed) {
    CLI::Option* option = app.add_option_function<std::string>(
        parserNames(row), [value, &parsed](const std::string& text) { value.read(text, value.field(parsed)); });
    option->type_name(row.valueName);
    const CLI::Validator check([&row, value](std::string& text) { return problemOf(row, value, text).text; }, "", "");
    option->check(check.application_index(0));
    return option;
}

// The options of the line and their CLI11 counterparts, in the parser's
// order.
struct OptionSet {
    CLI::App app{"", "zentrimo"};
    std::vector<const OptionRow*> rows = rowsInParseOrder();
    std::vector<CLI::Option*> options;  // one per row, -h and -V included

    explicit OptionSet(Parsed& parsed) {
        options.resize(rows.size());
        add(NamedRequest::help, parsed);
        // A repeated option takes its last value, so a script can append
        // overrides to a fixed option list.
        app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        // CLI11 runs the options' callbacks, and so checks their values, in
        // the order they were added: flags first (a flag's malformed value has
        // always been reported before anything else), then the version, which
        // is answered before any value is checked, then the inputs, so that no
        // input is reported before conflicting options, then the values.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (std::holds_alternative<Flag>(rows[i]->target)) options[i] = add(i, parsed);
        }
        add(NamedRequest::version, parsed);
        app.add_option("INPUT", parsed.options.inputs)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->required();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!options[i]) options[i] = add(i, parsed);
        }
        option("--output")->excludes(option("--output-dir"));
    }

    CLI::Option* add(std::size_t i, Parsed& parsed) {
        return std::visit([&](const auto& target) { return addOption(app, *rows[i], target, parsed); },
                          rows[i]->target);
    }

    void add(NamedRequest answer, Parsed& parsed) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Answer* row = std::get_if<Answer>(&rows[i]->target);
            if (row && row->request == answer) options[i] = add(i, parsed);
        }
    }

    CLI::Option* option(const std::string& name) const {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (name == rows[i]->longName) return options[i];
        }
        return nullptr;
    }

    // The plainest refusal among the values given (see Refusal).
    std::string firstValueProblem() const {
        Problem first;
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i]->count() == 0) continue;
            if (std::holds_alternative<Answer>(rows[i]->target)) continue;
            const std::string& text = options[i]->results().back();
            const Problem problem =
                std::visit([&](const auto& target) { return problemOf(*rows[i], target, text); }, rows[i]->target);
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
        for (const OptionRow& row : optionTable()) {
            if (takesValue(row) && name == row.longName) {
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
    return std::filesystem::path(input).stem().string() + formatRow(format).suffix;
}

std::string reportFileName(const std::string& input) {
    return std::filesystem::path(input).stem().string() + ".report.html";
}

}  // namespace zentrimo
