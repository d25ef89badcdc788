/*
 * Assembles the named form's help text and version line. usageAndOptions() supplies the usage and
 * input description and splices in the option sections from the option table. exitStatusHelp()
 * lays out every exit status through appendExitStatus(), in a fixed-width, right-aligned column
 * with wrapped meanings. namedHelpText() joins these with the examples once and keeps the result
 * for later calls. The version comes from the ZENTRIMO_VERSION build macro, and the build stops
 * when that macro is undefined.
 */
#include "app/helpText.h"

#include "analysis/resultLayout.h"
#include "app/commandLine.h"
#include "app/optionTable.h"
#include "output/runOutcome.h"

#ifndef ZENTRIMO_VERSION
#error "ZENTRIMO_VERSION must name the version of this build"
#endif

namespace zentrimo {

namespace {

// Everything above the exit statuses; the options' sections come from the
// table of options (app/optionTable.cpp).
std::string usageAndOptions() {
    // The text is built afresh on each call. namedHelpText() calls it only once and keeps what it
    // returns.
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
           "\n" +
           helpOptionSections() +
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
    constexpr std::size_t kWidth = 76;
    constexpr std::size_t kIndent = 6;
    // The status is right-aligned in four columns, so 0 becomes "   0", and a longer number gets
    // no padding.
    std::string line = std::to_string(exitStatus);
    line.insert(0, line.size() < 4 ? 4 - line.size() : 0, ' ');
    // This space plus the one put before each word makes the two spaces after the number, so the
    // meaning starts at column 6.
    line += ' ';
    std::size_t start = 0;
    while (start < meaning.size()) {
        std::size_t end = meaning.find(' ', start);
        if (end == std::string::npos) end = meaning.size();
        const std::string word = meaning.substr(start, end - start);
        // A line no longer than the indent is never broken. The first word therefore always stays
        // beside the number, and a word wider than 76 columns gets a line of its own instead of an
        // empty one.
        if (line.size() + 1 + word.size() > kWidth && line.size() > kIndent) {
            text += line + '\n';
            // Five spaces here plus the space before the next word put continuation lines in
            // column 6, under the first line's meaning.
            line.assign(kIndent - 1, ' ');
        }
        line += ' ' + word;
        // After the last word start passes the end of the meaning and the loop stops. Two spaces
        // in a row give an empty word and one extra space.
        start = end + 1;
    }
    text += line + '\n';
}

}  // namespace

// The order is fixed: 0, completed with failed samples, the run statuses from the table, any other
// status, then usage, unusable export and out of memory, then the prose notes.
std::string exitStatusHelp() {
    std::string text = "Exit status:\n";
    appendExitStatus(text, 0, "every sample analysed (a negative control without amplification counts as analysed)");
    appendExitStatus(text, kCompletedWithFailedSamplesExit, "completed with failed samples; the results are written");
    // A sample's own outcome decides no exit status here: the run's counts do.
    for (const StatusMeaning& entry : kStatusMeanings) {
        // Per-sample statuses are left out here.
        if (!isSampleStatus(entry.status)) appendExitStatus(text, entry.exitStatus, entry.meaning);
    }
    appendExitStatus(text, kOtherStatusExit, "any other status");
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
    appendExitStatus(text, kOutOfMemoryExit, "not enough memory: one line names the file, nothing is written for it");
    text +=
        "  The positional form exits with its analyzer's status instead: that of the\n"
        "  last sample (0 analysed, 2 no exponential window accepted, 3 no\n"
        "  exponential phase, 7 logistic fit failed) or of what stopped the run;\n"
        "  an RDML or RDES export it cannot use ends with 65 as above.\n"
        "  With several inputs every file is analysed and the exit status is that of\n"
        "  the first file whose status is not 0. SIGINT, SIGTERM, SIGHUP and the other\n"
        "  terminating signals remove every unfinished file and end the run by that\n"
        "  signal (128 + signal in a shell); an input's files are all new or all as\n"
        "  they were.\n"
        "\n";
    return text;
}

// The #error above stops any build that does not define this macro.
const char* programVersion() { return ZENTRIMO_VERSION; }

std::string versionText() { return std::string("zentrimo ") + programVersion() + "\n"; }

// Built once on the first call and reused after that.
const std::string& namedHelpText() {
    static const std::string text = usageAndOptions() + exitStatusHelp() + kExamples;
    return text;
}

}  // namespace zentrimo
