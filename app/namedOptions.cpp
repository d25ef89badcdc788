#include "app/namedOptions.h"

#include "analysis/numberText.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstddef>
#include <filesystem>
#include <thread>

#ifndef ZENTRIMO_VERSION
#error "ZENTRIMO_VERSION must name the version of this build"
#endif

namespace zentrimo {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "--anything", or "-" and a letter: what an option looks like. A negative
// number ("-0.5") and standard input ("-") do not.
bool looksLikeOption(const std::string& value) {
    return value.size() > 1 && value[0] == '-' && (value[1] == '-' || isAsciiLetter(value[1]));
}

std::size_t skipDigits(const std::string& text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

bool isWholeNumber(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && skipDigits(text, i) == text.size();
}

int defaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

// The values as the parser hands them over: each option's text, checked and
// converted once parsing is done.
struct RawValues {
    std::string output, outputDirectory, format, maxP, maxEff, minEff, phaseSize, firstIndex, jobs;
};

struct ValueOption {
    const char* name;
    CLI::Option* option;
    const std::string* text;
};

// Checks one given option value; an empty result means it is fine.
std::string checkValue(const ValueOption& value) {
    if (looksLikeOption(*value.text)) {
        return std::string("option ") + value.name + " needs a value (found '" + *value.text + "')";
    }
    if (value.text->empty()) return std::string("option ") + value.name + " needs a value";
    return "";
}

std::string numberProblem(const char* name, const std::string& text) {
    return std::string(name) + ": '" + text + "' is not a number";
}

// The option name at the start of a parser message ("--output: 1 required
// FILE missing"), or empty.
std::string leadingOptionName(const std::string& message) {
    const std::size_t colon = message.find(':');
    if (colon == std::string::npos || colon < 2 || message.compare(0, 1, "-") != 0) return "";
    return message.substr(0, colon);
}

// Converts the raw values into the options; an empty result means all fine.
std::string convert(const RawValues& raw, const std::vector<ValueOption>& given, NamedOptions& o) {
    for (const ValueOption& value : given) {
        if (value.option->count() == 0) continue;
        const std::string problem = checkValue(value);
        if (!problem.empty()) return problem;
    }
    auto isGiven = [&](const char* name) {
        for (const ValueOption& value : given) {
            if (std::string(value.name) == name) return value.option->count() > 0;
        }
        return false;
    };
    struct DecimalSetting {
        const char* name;
        const std::string& text;
        double& target;
    };
    const DecimalSetting decimals[] = {
        {"--max-p", raw.maxP, o.settings.maxPValue},
        {"--max-eff", raw.maxEff, o.settings.maxEfficiency},
        {"--min-eff", raw.minEff, o.settings.minEfficiency},
        {"--max-phase-size", raw.phaseSize, o.settings.maxExpPhaseSize},
    };
    for (const DecimalSetting& d : decimals) {
        if (!isGiven(d.name)) continue;
        // The positional form reads the same numbers with the same
        // conversion, so both forms set equal values.
        if (!readDecimal(d.text, d.target)) return numberProblem(d.name, d.text);
    }
    if (isGiven("--first-data-index")) {
        if (!isWholeNumber(raw.firstIndex)) {
            return "--first-data-index: '" + raw.firstIndex + "' is not a whole number";
        }
        o.settings.firstDataIndex = readWholeNumber(raw.firstIndex);
    }
    if (isGiven("--jobs")) {
        int jobs = 0;
        const char* first = raw.jobs.data();
        const char* last = first + raw.jobs.size();
        const std::from_chars_result read = std::from_chars(first, last, jobs);
        if (raw.jobs.empty() || !isDigit(raw.jobs[0]) || read.ec != std::errc() || read.ptr != last || jobs < 1) {
            return "--jobs: '" + raw.jobs + "' is not a whole number of at least 1";
        }
        o.jobs = jobs;
    }
    if (isGiven("--format")) {
        if (raw.format == "table") {
            o.format = ResultFormat::table;
        } else if (raw.format == "tidy") {
            o.format = ResultFormat::tidy;
        } else if (raw.format == "json") {
            o.format = ResultFormat::json;
        } else {
            return "--format: '" + raw.format + "' is not one of table, tidy, json";
        }
    }
    if (isGiven("--output")) o.output = raw.output;
    if (isGiven("--output-dir")) o.outputDirectory = raw.outputDirectory;
    return "";
}

// The instrument-input options given on the line, read after parsing.
struct InstrumentValues {
    std::string inputFormat, experiment, run, target, dye, dumpTable;
    CLI::Option* inputFormatOption = nullptr;
    CLI::Option* dumpTableOption = nullptr;
};

std::string convertInstrumentValues(const InstrumentValues& raw, NamedOptions& o) {
    if (raw.inputFormatOption->count() > 0 && !parseInputFormat(raw.inputFormat, o.inputFormat)) {
        return "--input-format: '" + raw.inputFormat + "' is not one of tsv, rdml, rdes";
    }
    o.selection = InstrumentSelection{raw.experiment, raw.run, raw.target, raw.dye};
    if (raw.dumpTableOption->count() > 0) o.dumpTable = raw.dumpTable;
    return "";
}

// Conflicts between options and inputs; an empty result means none.
std::string crossCheck(const NamedOptions& o) {
    if (o.inputs.empty()) return "no input file given";
    if (o.output && o.outputDirectory) return "--output and --output-dir cannot be used together";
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
    return "";
}

}  // namespace

bool usesNamedOptions(const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        if (value.compare(0, 2, "--") == 0) return true;
    }
    return !values.empty() && values[0].size() > 1 && values[0][0] == '-' && isAsciiLetter(values[0][1]);
}

NamedCommandLine parseNamedOptions(const std::vector<std::string>& values) {
    NamedCommandLine line;
    NamedOptions& o = line.options;
    o.jobs = defaultJobs();

    // The parser reports problems by throwing; every one of them ends here
    // as a usage error, so nothing leaves this function by an exception.
    CLI::App app{"", "zentrimo"};
    app.set_help_flag("-h,--help");
    // A repeated option takes its last value, so a script can append
    // overrides to a fixed option list.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    RawValues raw;
    bool inputByRow = false;
    bool outputByRow = false;
    std::vector<ValueOption> given = {
        {"--output", app.add_option("-o,--output", raw.output)->type_name("FILE"), &raw.output},
        {"--output-dir", app.add_option("--output-dir", raw.outputDirectory)->type_name("DIR"), &raw.outputDirectory},
        {"--format", app.add_option("--format", raw.format)->type_name("FORMAT"), &raw.format},
        {"--max-p", app.add_option("--max-p", raw.maxP)->type_name("NUMBER"), &raw.maxP},
        {"--max-eff", app.add_option("--max-eff", raw.maxEff)->type_name("NUMBER"), &raw.maxEff},
        {"--min-eff", app.add_option("--min-eff", raw.minEff)->type_name("NUMBER"), &raw.minEff},
        {"--max-phase-size", app.add_option("--max-phase-size", raw.phaseSize)->type_name("NUMBER"), &raw.phaseSize},
        {"--first-data-index", app.add_option("--first-data-index", raw.firstIndex)->type_name("N"), &raw.firstIndex},
        {"--jobs", app.add_option("-j,--jobs", raw.jobs)->type_name("N"), &raw.jobs},
    };
    InstrumentValues instrument;
    instrument.inputFormatOption = app.add_option("--input-format", instrument.inputFormat)->type_name("FORMAT");
    instrument.dumpTableOption = app.add_option("--dump-table", instrument.dumpTable)->type_name("FILE");
    given.push_back({"--input-format", instrument.inputFormatOption, &instrument.inputFormat});
    given.push_back({"--dump-table", instrument.dumpTableOption, &instrument.dumpTable});
    given.push_back({"--experiment", app.add_option("--experiment", instrument.experiment)->type_name("ID"),
            &instrument.experiment});
    given.push_back({"--run", app.add_option("--run", instrument.run)->type_name("ID"), &instrument.run});
    given.push_back({"--target", app.add_option("--target", instrument.target)->type_name("ID"), &instrument.target});
    given.push_back({"--dye", app.add_option("--dye", instrument.dye)->type_name("ID"), &instrument.dye});
    std::string reportFile;
    CLI::Option* reportOption = app.add_option("--report", reportFile)->type_name("FILE");
    given.push_back({"--report", reportOption, &reportFile});
    app.add_flag("--input-by-row", inputByRow);
    app.add_flag("--output-by-row", outputByRow);
    app.add_flag("-q,--quiet", o.quiet);
    // The version is answered before unknown options are reported.
    app.add_flag_callback("-V,--version", [] { throw CLI::Success(); });
    app.add_option("INPUT", o.inputs)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    // "--max-p=" with nothing after the "=" would make the parser take the
    // next argument as the value.
    for (const std::string& value : values) {
        if (value == "--") break;
        if (value.size() < 4 || value.compare(0, 2, "--") != 0 || value.back() != '=') continue;
        const std::string name = value.substr(0, value.size() - 1);
        for (const ValueOption& option : given) {
            if (name != option.name) continue;
            line.request = NamedRequest::usageError;
            line.problem = "option " + name + " needs a value";
            return line;
        }
    }

    try {
        // The parser takes the arguments last one first.
        std::vector<std::string> arguments(values.rbegin(), values.rend());
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        line.request = NamedRequest::help;
        return line;
    } catch (const CLI::Success&) {
        line.request = NamedRequest::version;
        return line;
    } catch (const CLI::ExtrasError& e) {
        line.request = NamedRequest::usageError;
        const std::vector<std::string> extras = app.remaining();
        line.problem = extras.empty() ? e.what() : "unknown option '" + extras.front() + "'";
        return line;
    } catch (const CLI::ArgumentMismatch& e) {
        line.request = NamedRequest::usageError;
        const std::string name = leadingOptionName(e.what());
        line.problem = name.empty() ? e.what() : "option " + name + " needs a value";
        return line;
    } catch (const CLI::Error& e) {
        line.request = NamedRequest::usageError;
        line.problem = e.what();
        return line;
    }

    o.settings.iDirection = inputByRow ? 1 : 0;
    o.settings.oDirection = outputByRow ? 1 : 0;
    line.problem = convert(raw, given, o);
    if (line.problem.empty() && reportOption->count() > 0) o.report = reportFile;
    if (line.problem.empty()) line.problem = convertInstrumentValues(instrument, o);
    if (line.problem.empty()) line.problem = crossCheck(o);
    if (!line.problem.empty()) line.request = NamedRequest::usageError;
    return line;
}

const std::string& namedHelpText() {
    static const std::string text =
        "Usage: zentrimo [OPTIONS] INPUT...\n"
        "       zentrimo [iFN [iD] oFN [oD [MAX_FP [MAX_EFF [MIN_EFF [MAX_EP_Size\n"
        "                [firstDataIndex]]]]]]]\n"
        "\n"
        "Efficiency and CT of every sample of real-time PCR plates, from the raw\n"
        "fluorescence readings alone: no standard curve is needed.\n"
        "\n"
        "The options below apply when any argument begins with \"--\" or the first\n"
        "argument is \"-\" followed by a letter; otherwise the values are positional and\n"
        "taken by their count (\"zentrimo /?\" describes that form). Put options first:\n"
        "\"zentrimo plate.tsv -q\" is the positional form with the output file \"-q\".\n"
        "\n"
        "Each INPUT is a tab-separated plate table: a header line of sample names, then\n"
        "one line per cycle with the cycle number first (with --input-by-row, the\n"
        "header holds the cycle numbers and each line one sample). \"-\" reads the table\n"
        "from standard input. An INPUT that begins with \"-\" follows \"--\".\n"
        "\n"
        "Instrument exports:\n"
        "  RDML (.rdml, .rdm zip archives, or .xml; versions 1.0 to 1.3) and RDES\n"
        "  tables are read as well; the format follows the name and the content.\n"
        "  Each reaction's curve becomes one sample named target_sample_replicate\n"
        "  (\"_\", spaces, tabs, control characters and \",\" in ids become \"-\").\n"
        "      --input-format FORMAT  tsv, rdml or rdes, whatever name or content say\n"
        "      --experiment ID, --run ID, --target ID, --dye ID\n"
        "                           analyse only these curves (default: all; what the\n"
        "                           file holds is listed on standard error)\n"
        "      --dump-table FILE    also write the plate table that was analysed\n"
        "\n"
        "Output:\n"
        "  -o, --output FILE        write the result of the single INPUT to FILE;\n"
        "                           \"-\" writes it to standard output\n"
        "      --output-dir DIR     write each result into DIR, which must exist\n"
        "      --format FORMAT      table: the result table with its closing lines\n"
        "                           (default); tidy: a header line and one line per\n"
        "                           sample, numbers with full precision; json: samples,\n"
        "                           replicate groups, genes, warnings, errors, settings\n"
        "                           and version\n"
        "      --output-by-row      result table with one sample per line\n"
        "                           (default: one quantity per line)\n"
        "      --report FILE        also write an HTML page with every curve, its fit\n"
        "                           and markers, replicate groups and tables; one\n"
        "                           INPUT only\n"
        "  Without -o the result of INPUT goes next to it, or into --output-dir, as\n"
        "  <INPUT name without extension>.results.tsv, .tidy.tsv or .json; the result\n"
        "  of \"-\" goes to standard output. A file is replaced only once the new one is\n"
        "  complete.\n"
        "\n"
        "Input and analysis:\n"
        "      --input-by-row       samples by row (default: samples by column)\n"
        "      --max-p NUMBER       largest accepted p-value of an exponential-window\n"
        "                           fit (default 0.05)\n"
        "      --max-eff NUMBER     largest accepted window efficiency (default 1.5)\n"
        "      --min-eff NUMBER     smallest accepted window efficiency (default 0.5)\n"
        "      --max-phase-size NUMBER\n"
        "                           largest exponential phase, in readings (default 8)\n"
        "      --first-data-index N table line (column with --input-by-row) taken as\n"
        "                           the first cycle, counted from 1 below the header\n"
        "                           (default 1)\n"
        "  Numbers are plain decimal numbers such as 0.05, -0.5 or 1e-3; anything else\n"
        "  is refused. The values reach the analysis exactly as the positional ones do.\n"
        "\n"
        "Running:\n"
        "  -j, --jobs N             threads for the sample loop (default: the number of\n"
        "                           cores); the results are the same for every N\n"
        "  -q, --quiet              no per-sample diagnostic lines, and no summary line\n"
        "                           for a file that ends with status 0; error lines stay\n"
        "  -h, --help               show this help and exit\n"
        "  -V, --version            show the version and exit\n"
        "\n"
        "Console:\n"
        "  Standard output carries \"Sample n\" and 16 diagnostic lines per analysed\n"
        "  sample; they go to standard error instead when a result goes to standard\n"
        "  output. Standard error carries each error as it happens (\"Error found! ...\"),\n"
        "  one summary line per file, e.g.\n"
        "    zentrimo: plate.tsv: 96 samples, status 0 -> plate.results.tsv\n"
        "  and, on a terminal, a progress line for runs longer than a second.\n"
        "\n"
        "Exit status:\n"
        "   0  last sample analysed\n"
        "   2  last sample: no exponential window accepted\n"
        "   3  last sample: no exponential phase\n"
        "   7  last sample: logistic fit failed\n"
        "   8  no data in the table\n"
        "   9  data warnings and no sample analysed\n"
        "  13  output file cannot be written\n"
        "  14  input file cannot be opened\n"
        "  15  input file is empty\n"
        "  16  equal cycle numbers\n"
        "  17  first data index below 1\n"
        "   1  any other status\n"
        "  64  the command line cannot be run: unknown option, missing or malformed\n"
        "      value, conflicting options, missing output directory; nothing is read\n"
        "      or written\n"
        "  65  an RDML or RDES input cannot be used (damaged archive, not RDML, a\n"
        "      reaction without data, cycles out of order, a reading that is not a\n"
        "      number); one line names the file and the problem, nothing is written\n"
        "  With several inputs every file is analysed and the exit status is that of\n"
        "  the first file whose status is not 0.\n"
        "\n"
        "Examples:\n"
        "  zentrimo -o results.tsv plate.tsv\n"
        "  zentrimo --format tidy --output-dir results plates/*.tsv\n"
        "  export-plate | zentrimo -q --format json -o - - > plate.json\n";
    return text;
}

const char* programVersion() { return ZENTRIMO_VERSION; }

std::string versionText() { return std::string("zentrimo ") + programVersion() + "\n"; }

std::string outputFileName(const std::string& input, ResultFormat format) {
    const std::string stem = std::filesystem::path(input).stem().string();
    switch (format) {
        case ResultFormat::tidy: return stem + ".tidy.tsv";
        case ResultFormat::json: return stem + ".json";
        case ResultFormat::table: break;
    }
    return stem + ".results.tsv";
}

}  // namespace zentrimo
