/*
 * Builds the help and version text of the named-option command line. usageAndOptions writes the
 * usage, option and console sections, with the RunSettings defaults put in at run time.
 * exitStatusHelp lists the exit statuses through appendExitStatus, which pads each number and
 * wraps its meaning under itself. namedHelpText joins these sections with the examples once and
 * keeps the result. The build must define ZENTRIMO_VERSION, which the version line carries.
 */
#include "app/helpText.h"

#include "base/numberText.h"
#include "analysis/resultLayout.h"
#include "app/commandLine.h"
#include "output/runOutcome.h"

#ifndef ZENTRIMO_VERSION
#error "ZENTRIMO_VERSION must name the version of this build"
#endif

namespace zentrimo {

namespace {

// A short name for formatNumber, so each default spliced into the text below takes one call.
std::string number(double value) { return formatNumber(value); }

// Everything above the exit statuses. The defaults come from RunSettings, as
// the positional form and the named options start from it; formatNumber
// writes them as the result table writes numbers (0.05, 8).
std::string usageAndOptions() {
    // Default-constructed settings supply the values shown, so the text follows RunSettings. They
    // are read each time this function runs, which namedHelpText does only once.
    const RunSettings d;
    // std::string() begins the sum so that every + joins strings, while the adjacent literals
    // between the numbers are joined by the compiler. firstDataIndex is an int and goes through
    // std::to_string; the other four defaults go through number().
    return std::string() +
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
        "A table without a tab is read as comma-separated (decimal points) or, when its\n"
        "first line has at least as many semicolons as commas, semicolon-separated\n"
        "(decimal commas), with one line on standard error saying so. Cells may be\n"
        "quoted (\"x \"\"y\"\"\" reads x \"y\") with any separator; R's quoted row names are\n"
        "dropped. Such a table gives the result of the same table saved with tabs.\n"
        "\n"
        "Instrument exports:\n"
        "  RDML (.rdml, .rdm zip archives, or .xml; versions 1.0 to 1.4, a later 1.x\n"
        "  as 1.4) and RDES tables are read as well; the format follows the name and\n"
        "  the content. A curve that cannot be used is skipped with a warning.\n"
        "  Each reaction's curve becomes one sample named target_sample_replicate\n"
        "  (\"_\", spaces, tabs, control characters and \",\" in ids become \"-\").\n"
        "      --input-format FORMAT  tsv, rdml or rdes, whatever name or content say\n"
        "      --experiment ID, --run ID, --target ID, --dye ID\n"
        "                           analyse only these curves (default: all; what the\n"
        "                           file holds is listed on standard error, and when\n"
        "                           nothing matches, the ids the file has)\n"
        "      --dump-table FILE    also write the plate table that was analysed (not\n"
        "                           the file of --report, -o or an input); refused for\n"
        "                           an export whose curves have cycles of their own\n"
        "      --sample-name SOURCE\n"
        "                           id: the sample part of a name is the sample's id\n"
        "                           (default); description: its description, or its\n"
        "                           id where it has none\n"
        "\n"
        "Output:\n"
        "  -o, --output FILE        write the result of the single INPUT to FILE;\n"
        "                           \"-\" writes it to standard output\n"
        "      --output-dir DIR     write each result into DIR, which must exist\n"
        "      --format FORMAT      table: the result table with its closing lines\n"
        "                           (default); tidy: a header line and one line per\n"
        "                           sample, numbers with full precision; json: samples,\n"
        "                           replicate groups, genes, warnings, errors, settings\n"
        "                           and version; rdml: an RDML 1.4 archive, the input\n"
        "                           export with each curve's Cq, N0 and efficiency\n"
        "                           written in (a new document for a plate table);\n"
        "                           tidy, json and the report carry quality flags\n"
        "                           and leave out a standard error or CV of a single\n"
        "                           value (the table writes 0)\n"
        "      --output-by-row      result table with one sample per line\n"
        "                           (default: one quantity per line)\n"
        "      --report FILE        also write an HTML page: summary, plate map, CT\n"
        "                           chart, every curve with its fit in a linear and a\n"
        "                           log view, replicate groups and tables; one INPUT\n"
        "                           only\n"
        "  Without -o the result of INPUT goes next to it, or into --output-dir, as\n"
        "  <INPUT name without extension>.results.tsv, .tidy.tsv, .json or\n"
        "  .results.rdml; the result of \"-\" goes to standard output. A file is\n"
        "  replaced only once the new one is complete, and keeps its mode; a\n"
        "  write-protected file is refused (status 13). A device or FIFO (/dev/null,\n"
        "  a named pipe) and /dev/stdout are written in place, never replaced. A run\n"
        "  that stops before its first sample (input missing, empty or without data,\n"
        "  --first-data-index 0) writes nothing: an earlier result and report stay as\n"
        "  they were.\n"
        "\n"
        "Input and analysis:\n"
        "      --input-by-row       samples by row (default: samples by column)\n"
        "      --max-p NUMBER       largest accepted p-value of an exponential-window\n"
        "                           fit (default " + number(d.maxPValue) + ")\n"
        "      --max-eff NUMBER     largest accepted window efficiency (default " +
        number(d.maxEfficiency) + ")\n"
        "      --min-eff NUMBER     smallest accepted window efficiency (default " +
        number(d.minEfficiency) + ")\n"
        "      --max-phase-size NUMBER\n"
        "                           largest exponential phase, in readings (default " +
        number(d.maxExpPhaseSize) + ")\n"
        "      --first-data-index N table line (column with --input-by-row) taken as\n"
        "                           the first cycle, counted from 1 below the header\n"
        "                           (default " + std::to_string(d.firstDataIndex) + ")\n"
        "  Numbers are plain decimal numbers such as 0.05, -0.5 or 1e-3; anything else\n"
        "  is refused, 1e999 too. Refused as well, as every sample would fail: --max-p\n"
        "  not above 0, --min-eff not below --max-eff, --max-phase-size not a whole\n"
        "  number of at least 4 (windows have four readings or more), and\n"
        "  --first-data-index below 1. The values reach the analysis exactly as the\n"
        "  positional ones do.\n"
        "\n"
        "Relative quantification (on when any of these options is given):\n"
        "      --reference TARGETS  normalise by these reference targets, separated by\n"
        "                           commas (default: the targets an export marks ref;\n"
        "                           none: the values are not normalised)\n"
        "      --calibrator SAMPLE  scale each target's values to this sample's\n"
        "                           (default: to the geometric mean of the samples)\n"
        "      --efficiency CHOICE  gene: the target's mean efficiency over its sample\n"
        "                           groups (default); sample: each sample's own\n"
        "                           replicates; standard-curve: the target's curve;\n"
        "                           a number (0.95 is 95 %) for every\n"
        "                           target; or TARGET=NUMBER,... for those targets\n"
        "      --design FILE        tab-separated: name, and any of target, sample,\n"
        "                           type, quantity, condition, exclude; overrides what\n"
        "                           names or the export say of a reaction\n"
        "      --condition PROPERTY the export's sample annotation naming the condition\n"
        "      --quant FILE         write the single INPUT's quantities to FILE;\n"
        "                           without it they go beside the result (or into\n"
        "                           --output-dir) as <INPUT name>.quant.tsv, and\n"
        "                           nowhere but the JSON result and the report with -o\n"
        "      --stdcurve FILE      write the standard curves (standards: sample type\n"
        "                           std with a quantity) to FILE; unknowns get an\n"
        "                           absolute quantity; --efficiency standard-curve\n"
        "                           quantifies with the curve's efficiency\n"
        "      --stats FILE         write the tests between conditions to FILE\n"
        "      --control CONDITION  test every condition against this one (default:\n"
        "                           the first); Welch's t-test and Welch's ANOVA\n"
        "      --nonparametric      Mann-Whitney and Kruskal-Wallis instead\n"
        "      --genorm CANDIDATES  stability of reference candidates: auto (the\n"
        "                           reference targets, else every target every sample\n"
        "                           has) or TARGET,TARGET,...; at least 3\n"
        "      --genorm-table FILE  write it to FILE\n"
        "      --combine            quantify the INPUTs together as plates of one\n"
        "                           experiment (tables once: combined.quant.tsv, ...)\n"
        "      --inter-run-calibrator SAMPLES\n"
        "                           samples on every plate that align the plates\n"
        "  Without their FILE these tables go beside the result as <INPUT name>\n"
        "  .stdcurve.tsv, .stats.tsv and .genorm.tsv, when the run has their content.\n"
        "  Target and sample come from the export, or from the name\n"
        "  (gene_sample_replicate); negative controls and samples not analysed are left\n"
        "  out. Values are log2 with propagated standard errors; fold = 2^value with its\n"
        "  95 % interval. A reference or calibrator the run does not have, or a design\n"
        "  that cannot be read, is refused (status 64) and nothing is written.\n"
        "\n"
        "Running:\n"
        "  -j, --jobs N             threads for the sample loop (default: the number of\n"
        "                           cores); the results are the same for every N\n"
        "  -q, --quiet              only the line of a file that stopped (and of a\n"
        "                           refused input) on standard error\n"
        "  -v, --verbose            print the analyzer's per-sample lines (\"Sample n\",\n"
        "                           diagnostics, fit errors, a failed sample's outcome\n"
        "                           and what to try) on standard error, each begun\n"
        "                           with \"zentrimo: FILE: sample N: \"\n"
        "      --log FILE           keep those lines in FILE, whatever -q or -v say\n"
        "  -h, --help               show this help and exit\n"
        "  -V, --version            show the version and exit\n"
        "\n"
        "Console:\n"
        "  Standard output carries nothing but a result sent there. Standard error\n"
        "  carries what an instrument export holds, its warnings, one summary line\n"
        "  per file, e.g.\n"
        "    zentrimo: plate.tsv: 96 samples: 96 analysed; completed -> plate.results.tsv\n"
        "  and, on a terminal, a progress line for runs longer than a second. A reader\n"
        "  that closes either early (zentrimo ... | head) does not stop the run; only a\n"
        "  result that goes to standard output then fails (status 13). An input that\n"
        "  cannot be opened or used gets one line naming it, and no result:\n"
        "    zentrimo: plate.tsv: cannot be opened\n"
        "\n";
}

// After the exit statuses.
const char* const kExamples =
    "Examples:\n"
        "  zentrimo -o results.tsv plate.tsv\n"
        "  zentrimo --format tidy --output-dir results plates/*.tsv\n"
        "  export-plate | zentrimo -q --format json -o - - > plate.json\n";

}  // namespace

namespace {

// One exit status and what it means: the number right-aligned in four
// columns, the meaning after two spaces, wrapped at 76 columns under itself.
void appendExitStatus(std::string& text, int exitStatus, const std::string& meaning) {
    // kWidth is the longest a line may grow before a word moves to the next line. kIndent is the
    // column where a meaning's words begin: four columns of number, then two spaces.
    constexpr std::size_t kWidth = 76;
    constexpr std::size_t kIndent = 6;
    std::string line = std::to_string(exitStatus);
    // Pads the number to four columns, so 0 becomes "   0" and 13 becomes "  13". A number of five
    // or more digits gets no padding and pushes its meaning to the right.
    line.insert(0, line.size() < 4 ? 4 - line.size() : 0, ' ');
    // Each word brings a space in front of it, which together with this one gives the two spaces.
    // "   0 " plus " every" puts the word in the seventh column.
    line += ' ';
    std::size_t start = 0;
    while (start < meaning.size()) {
        // Words are split at single spaces, and the last word ends at the meaning's end. Two
        // spaces in a row give an empty word and so an extra space in the output.
        std::size_t end = meaning.find(' ', start);
        if (end == std::string::npos) end = meaning.size();
        const std::string word = meaning.substr(start, end - start);
        // A word that would push the line past 76 columns starts a new line, but only if the line
        // holds more than the indent. A word longer than a whole line therefore stays put instead
        // of leaving an empty line behind. The first word also stays beside any number of up to
        // five digits, since that line is at most six characters long.
        if (line.size() + 1 + word.size() > kWidth && line.size() > kIndent) {
            text += line + '\n';
            // Only five spaces are needed, because the next word brings its own; continuation
            // lines thus start in the same column as the first word.
            line.assign(kIndent - 1, ' ');
        }
        line += ' ' + word;
        // After the last word, start passes the meaning's size, which ends the loop. An empty
        // meaning leaves only the padded number and its space.
        start = end + 1;
    }
    // The line in progress is written in every case, ending the entry with a line feed.
    text += line + '\n';
}

}  // namespace

// The entries come in a fixed order: full success, completion with failed samples, the run-level
// entries of kStatusMeanings in that table's order, and the catch-all. After them come usage
// errors, unusable instrument data and memory, then a paragraph on the positional form.
std::string exitStatusHelp() {
    std::string text = "Exit status:\n";
    appendExitStatus(text, 0,
                     "every sample analysed (a negative control without amplification counts as analysed)");
    appendExitStatus(text, kCompletedWithFailedSamplesExit,
                     "completed with failed samples; the results are written");
    // A sample's own outcome decides no exit status here: the run's counts do.
    for (const StatusMeaning& entry : kStatusMeanings) {
        // Entries for which isSampleStatus holds are skipped; the others print with their
        // exitStatus, not their status code.
        if (!isSampleStatus(entry.status)) appendExitStatus(text, entry.exitStatus, entry.meaning);
    }
    appendExitStatus(text, kOtherStatusExit, "any other status");
    // The long meanings are single strings that appendExitStatus wraps, so their wording can
    // change without the lines being reflowed by hand.
    appendExitStatus(text, kUsageErrorExit,
                     "the command line cannot be run: unknown option, missing or malformed value, a setting "
                     "out of range, conflicting options, missing output directory, two outputs naming one "
                     "file; in the positional form an output that is the input or an existing file that is "
                     "not a Zentrimo result; nothing is read or written");
    appendExitStatus(text, kUnreadableInstrumentData,
                     "an RDML or RDES input cannot be used (damaged archive, not RDML, a reaction without data, "
                     "no curve the selection takes, cycles out of order, a reading that is not a number), or a "
                     "plate table has a quote never closed; one line names the file and the problem, nothing "
                     "is written");
    appendExitStatus(text, kOutOfMemoryExit,
                     "not enough memory: one line names the file, nothing is written for it");
    // This paragraph is already laid out in two-space-indented lines and is appended as it stands,
    // outside the wrapping.
    text += "  The positional form exits with its analyzer's status instead: that of the\n"
            "  last sample (0 analysed, 2 no exponential window accepted, 3 no\n"
            "  exponential phase, 7 logistic fit failed) or of what stopped the run.\n"
            "  With several inputs every file is analysed and the exit status is that of\n"
            "  the first file whose status is not 0. SIGINT, SIGTERM or SIGHUP remove an\n"
            "  unfinished result and end the run by that signal (128 + signal in a shell).\n"
            "\n";
    return text;
}

// ZENTRIMO_VERSION comes from the build, and the #error above stops compilation when it is
// missing. It must expand to something that converts to const char*, such as a string literal.
const char* programVersion() { return ZENTRIMO_VERSION; }

// One line: "zentrimo ", the version and a line feed.
std::string versionText() { return std::string("zentrimo ") + programVersion() + "\n"; }

const std::string& namedHelpText() {
    // The function-local static is built on the first call, and its initialization is thread-safe
    // in C++11 and later. Every later call returns the same string, so the defaults and statuses
    // it shows are fixed at that first call.
    static const std::string text = usageAndOptions() + exitStatusHelp() + kExamples;
    return text;
}

}  // namespace zentrimo
