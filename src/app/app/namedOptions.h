// The named-option form of the command line:
//
//   zentrimo [OPTIONS] INPUT...
//
// It applies when any argument begins with "--" or the first argument is "-"
// followed by a letter; every other command line keeps the positional form
// (whose values may be negative numbers such as -0.5). Named options set the
// same analyzer settings as the positional values, so both forms give the same
// result table byte for byte.
#ifndef ZENTRIMO_APP_NAMEDOPTIONS_H
#define ZENTRIMO_APP_NAMEDOPTIONS_H

#include "app/commandLine.h"
#include "app/helpText.h"
#include "input/instrumentInput.h"
#include "quant/relativeQuantity.h"

#include <optional>
#include <string>
#include <vector>

namespace zentrimo {

enum class ResultFormat { table, tidy, json, rdml };

struct NamedOptions {
    // Directions and the five analysis settings, with the positional
    // defaults; the two file names are not used.
    RunSettings settings;
    std::vector<std::string> inputs;             // "-" is standard input
    std::optional<std::string> output;           // -o: "-" is standard output
    std::optional<std::string> outputDirectory;  // --output-dir
    ResultFormat format = ResultFormat::table;
    // --input-format: chosen by name and content unless given.
    InputFormat inputFormat = InputFormat::automatic;
    // --experiment, --run, --target, --dye: the curves taken from an RDML or
    // RDES export (all when empty).
    InstrumentSelection selection;
    // --dump-table: the plate table analysed for the single input.
    std::optional<std::string> dumpTable;
    int jobs = 1;  // threads of the sample loop; defaults to the number of cores
    // -q: only the line of a file that stopped (and refusals) on standard error.
    bool quiet = false;
    // --verbose: the analyzer's per-sample diagnostic and error lines on
    // standard error, each naming its file and sample; off by default.
    bool verbose = false;
    // --log: the same lines kept in this file, whatever -q and --verbose say.
    std::optional<std::string> log;
    // --report: the HTML report of the single input (a file, never "-").
    std::optional<std::string> report;

    // Relative quantification, made when any of these is given.
    // --quant: the quantification table of the single input (a file, never
    // "-"); without it, with a result file named after the input, the table
    // goes beside that result as <stem>.quant.tsv.
    std::optional<std::string> quant;
    std::optional<EfficiencyChoice> efficiency;          // --efficiency
    std::optional<std::vector<std::string>> references;  // --reference: target ids
    std::optional<std::string> calibrator;               // --calibrator: a sample
    std::optional<std::string> design;                   // --design: the design file
    std::optional<std::string> condition;                // --condition: the annotation holding the condition
    // The experiment around the quantities: standard curves, tests between
    // conditions and the stability of reference candidates, each table in
    // its file or beside the result as <stem>.stdcurve.tsv, .stats.tsv and
    // .genorm.tsv.
    std::optional<std::string> stdcurve;             // --stdcurve FILE
    std::optional<std::string> stats;                // --stats FILE
    std::optional<std::string> control;              // --control: the condition others are tested against
    bool nonparametric = false;                      // --nonparametric: rank tests
    std::optional<std::vector<std::string>> genorm;  // --genorm: candidates; empty for "auto"
    std::optional<std::string> genormTable;          // --genorm-table FILE
    // --combine: the inputs are plates of one experiment, quantified
    // together once all are analysed; their tables are written once.
    bool combine = false;
    // --inter-run-calibrator: samples measured on every plate, whose values
    // align the plates.
    std::optional<std::vector<std::string>> interRunCalibrators;

    bool quantifies() const {
        return quant || efficiency || references || calibrator || design || condition || stdcurve || stats || control ||
               nonparametric || genorm || genormTable || combine || interRunCalibrators;
    }
};

enum class NamedRequest { run, help, version, usageError };

struct NamedCommandLine {
    NamedRequest request = NamedRequest::run;
    NamedOptions options;
    // For a usage error: one line naming the problem, without "zentrimo: "
    // and without a line end.
    std::string problem;
};

// Whether these values (without the program name) use the named form.
bool usesNamedOptions(const std::vector<std::string>& values);

// Parses and checks the named form without touching the file system: option
// syntax, numbers (decimal numbers only; nan, inf, hexadecimal, trailing text
// and numbers beyond the range of double such as 1e999 are refused), --format,
// --jobs, -o with one input only, -o against --output-dir, and standard input
// named once at most. Settings with which every sample would fail are refused
// too: --max-p not above 0, --max-phase-size not a whole number or below 4,
// --first-data-index below 1, --min-eff not below --max-eff. -h and -V win
// over everything else on the line. Of several problems one is named: an
// unknown option first, then a missing value, a malformed number, an unknown
// choice, a value out of range, no input, then --min-eff against --max-eff,
// and last the conflicts between options and inputs.
NamedCommandLine parseNamedOptions(const std::vector<std::string>& values);

// The output file name for an input: its name without directory and last
// extension, then ".results.tsv", ".tidy.tsv" or ".json".
std::string outputFileName(const std::string& input, ResultFormat format);
// A quantification table's name for an input: its stem, ".", the kind
// ("quant", "stdcurve", "stats", "genorm") and ".tsv".
std::string quantFileName(const std::string& input, const char* kind = "quant");
// A report's name for an input when none is named: its stem and
// ".report.html" (RunAdditions::reportBeside).
std::string reportFileName(const std::string& input);

}  // namespace zentrimo

#endif
