/*
 * Reads the positional command line, decides what kind of input it names and where its result may
 * go, then runs the analysis. parseCommandLine() fills RunSettings from the values by their count.
 * settleInput() looks at the input's own bytes, through positionalInputFormat() and xmlRootName(),
 * and may give an export a result name beside it. outputRefusal() then decides whether the chosen
 * output may be written at all. runAnalysis() handles a plate table and runExportAnalysis() an
 * instrument export, and both build the result as text before writing it through a WholeFile.
 */
#include "app/commandLine.h"

#include "analysis/Zentrimo.h"
#include "app/namedOptions.h"
#include "base/numberText.h"
#include "input/rdesReader.h"
#include "input/rdmlArchive.h"
#include "pipeline/analyzePlate.h"
#include "pipeline/runMessages.h"
#include "platform/wholeFile.h"

#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

namespace zentrimo {

namespace {

// Only the exact text "1" means by row. "01", " 1" or "true" all fall back to 0, by column.
int direction(const std::string& value) { return value == "1" ? 1 : 0; }

// What the named form offers instead, for a command line that spread several
// plates over the positional values.
constexpr const char* kSeveralPlates = "; to analyse several plates use: zentrimo --output-dir DIR PLATE...";

// The closing text alone is what a run that stopped before its first sample
// writes (Zentrimo::saveResults): an empty line, then this.
constexpr const char* kFailedRunStart = "\nAnalysis completed ";

// Returns false whenever the text is shorter than the start, because compare() then sees unequal
// lengths.
bool beginsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// How far into a file positionalInputFormat() looks for the root element of
// an XML document, past its declaration, comments and document type.
constexpr std::size_t kRootProbeBytes = 64 * 1024;

// The name of the root element of the XML document that `text` begins with
// (its namespace prefix dropped), or "" when the text is no XML document or
// its root lies beyond it.
std::string_view xmlRootName(std::string_view text) {
    // Drops a UTF-8 byte order mark, so a document saved with one is still recognised.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t at = 0;
    // Each pass skips whitespace and one construct that may come before the root. The loop ends at
    // the first element start, or at anything that shows the text is not XML.
    while (true) {
        at = text.find_first_not_of(" \t\r\n", at);
        // Covers both an empty text and one whose first non-blank character is not markup, such as
        // a plate table.
        if (at == std::string_view::npos || text[at] != '<') return {};
        const std::string_view rest = text.substr(at);
        // The declaration and processing instructions, comments, the
        // document type (with its internal subset) come before the root.
        std::size_t end = std::string_view::npos;
        if (rest.substr(0, 2) == "<?") {
            end = rest.find("?>");
            if (end != std::string_view::npos) end += 2;
        } else if (rest.substr(0, 4) == "<!--") {
            // The search starts at 4 so that the dashes of the opening "<!--" cannot close it. In
            // "<!-->" the "-->" at offset 2 is not taken.
            end = rest.find("-->", 4);
            if (end != std::string_view::npos) end += 3;
        } else if (rest.substr(0, 2) == "<!") {
            // A document type with an internal subset holds '>' inside it. When '[' comes before
            // the first '>', the end is the first '>' after the first ']'. In "<!DOCTYPE r
            // [<!ENTITY a 'b'>]>" this skips the entity's '>'.
            const std::size_t subset = rest.find('[');
            const std::size_t close = rest.find('>');
            end = subset < close ? rest.find("]", subset) : close;
            if (end != std::string_view::npos && subset < close) end = rest.find('>', end);
            if (end != std::string_view::npos) end += 1;
        } else {
            // The element name ends at whitespace, '/' or '>'. When none of these appears, the
            // root is cut off by the probe limit and nothing is returned.
            const std::size_t nameEnd = rest.find_first_of(" \t\r\n/>", 1);
            if (nameEnd == std::string_view::npos) return {};
            std::string_view name = rest.substr(1, nameEnd - 1);
            // A prefixed root such as "<r:rdml" yields "rdml".
            const std::size_t colon = name.rfind(':');
            if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
            return name;
        }
        // A declaration, comment or document type that never closes leaves no root to find.
        if (end == std::string_view::npos) return {};
        // The offset end is relative to rest, which starts at at, so adding it moves past the
        // whole construct.
        at += end;
    }
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& values) {
    CommandLine line;
    RunSettings& s = line.settings;
    const std::size_t N = values.size();
    // "/?" asks for help only when it stands alone. Among other values it is read as the input
    // file's name.
    if (N == 1 && values[0] == "/?") {
        line.helpRequested = true;
        return line;
    }
    // With no values, or with ten or more, the defaults inputfile.txt and outputfile.txt are used
    // and outputNamed stays false.
    if (N == 0 || N >= 10) return line;
    s.inputFile = values[0];
    line.outputNamed = N >= 2;
    // Two values are input and output, so both directions keep their default of by column.
    if (N == 2) {
        s.outputFile = values[1];
        return line;
    }
    // From three values on, the second value is the input direction. So "a.tsv 1 out.txt" reads by
    // row and writes out.txt by column.
    if (N >= 3) {
        s.iDirection = direction(values[1]);
        s.outputFile = values[2];
    }
    if (N >= 4) s.oDirection = direction(values[3]);
    if (N >= 5) s.maxPValue = readNumber(values[4]);
    if (N >= 6) s.maxEfficiency = readNumber(values[5]);
    if (N >= 7) s.minEfficiency = readNumber(values[6]);
    if (N >= 8) s.maxExpPhaseSize = readNumber(values[7]);
    // The ninth value is firstDataIndex, which the positional help text does not list.
    if (N >= 9) s.firstDataIndex = readWholeNumber(values[8]);
    return line;
}

// The positional help is kept word for word as users have always seen it,
// defaults included: it names "inputFile.txt" and an exponential phase of 11,
// while RunSettings holds "inputfile.txt" and 8, so unlike the named help its
// defaults cannot be printed from RunSettings without changing its bytes.
const std::string& helpText() {
    // The lambda runs once, on the first call, and later calls return the same string.
    static const std::string text = [] {
        static const char* const lines[] = {
            // clang-format off
            "--------------------------------------------------------------------------------",
            "Zentrimo is a tool for analyze Real-time PCR data. It calculate the \"Efficiency\" and \"CT\" values for PCR samples from raw data without the need of standard curve.",
            "",
            "Reference for the algorithm: ",
            "\tEach curve is fitted with a four-parameter logistic model; the exponential phase runs from the noise crossing to the second-derivative maximum, every subset of four or more of its readings is fitted with an exponential model, and the accepted fits give a weighted efficiency; CT is read at a threshold halfway between noise and the second-derivative maximum.",
            "",
            "How to use Zentrimo.exe?",
            "\tParameters for Zentrimo:",
            "\t\t<iFN>:\t\t\tInput file's name, default file is \"inputFile.txt\";",
            "\t\t<iD>:\t\t\tInput file's direction, \"1\" by row, otherwise by column, default is by column (not 1);",
            "\t\t<oFN>:\t\t\tOutput file's name, default file is \"outputFile.txt\";",
            "\t\t<oD>:\t\t\tOutput file's direction, \"1\" by row, otherwise by column, default is by column (not 1);",
            "\t\t<MAX_EXP3_FP>:\t\t\tThe Max P-value of the efficiency, default value = 0.05;",
            "\t\t<MAX_EFF>:\t\tThe Max Efficiency, default value = 1.5;",
            "\t\t<MIN_EFF>:\t\tThe Min Efficiency, default value = 0.5;",
            "\t\t<MAX_EP_Size>:\t\tThe Max Exponential phase size, default value = 11;",
            "",
            "\tCommand line for Zentrimo:",
            "\t\tFull version: Zentrimo <iFN> <iD> <oFN> <oD> <MAX_FP> <MAX_EFF> <MIN_EFF> <MAX_EP_Size>",
            "\t\t\tExample:\tZentrimo inputFile.txt 0 outputFile.txt 1 0.05 1.5 0.5 10",
            "\t\t\tNote:\tInput file by column, output file by row, 0.05 for Max P-value, 1.5 for Max Efficiency, 0.5 for Min Efficiency, and 10 cycles for Exponential phase.",
            "\t\t7 parameters: Zentrimo <iFN> <iD> <oFN> <oD> <MAX_FP> <MAX_EFF> <MIN_EFF>",
            "\t\t\tExample:\tZentrimo inputFile.txt 0 outputFile.txt 1 0.05 1.5 0.5",
            "\t\t\tNote:\tInput file by column, output file by row, 0.05 for Max P-value, 1.5 for Max Efficiency, and 0.5 for Min Efficiency.",
            "\t\t6 parameters: Zentrimo <iFN> <iD> <oFN> <oD> <MAX_FP> <MAX_EFF>",
            "\t\t\tExample:\tZentrimo inputFile.txt 0 outputFile.txt 1 0.05 1.5",
            "\t\t\tNote:\tInput file by column, output file by row, 0.05 for Max P-value, 1.5 for Max Efficiency, and default value for Min Efficiency.",
            "\t\t5 parameters: Zentrimo <iFN> <iD> <oFN> <oD> <MAX_FP>",
            "\t\t\tExample:\tZentrimo inputFile.txt 0 outputFile.txt 1 0.05",
            "\t\t\tNote:\tInput file by column, output file by row, 0.05 for Max P-value, default value for Max Efficiency, and Min Efficiency.",
            "\t\t4 parameters: Zentrimo <iFN> <iD> <oFN> <oD>",
            "\t\t\tExample:\tZentrimo inputFile.txt 0 outputFile.txt 1",
            "\t\t\tNote:\tInput file by column, output file by row, default value for Max P-value, Max Efficiency, and Min Efficiency.",
            "\t\t3 parameters: Zentrimo <iFN> <iD> <oFN>",
            "\t\t\tExample:\tZentrimo inputFile.txt 0 outputFile.txt",
            "\t\t\tNote:\tInput file by column, output file by default setting, default value for Max P-value, Max Efficiency, and Min Efficiency.",
            "\t\t2 parameters: Zentrimo <iFN> <oFN>",
            "\t\t\tExample:\tZentrimo inputFile.txt outputFile.txt",
            "\t\t\tNote:\tInput file by default setting, output file by default setting, default value for Max P-value, Max Efficiency, and Min Efficiency.",
            "\t\t1 parameter: Zentrimo <iFN>",
            "\t\t\tExample:\tZentrimo inputFile.txt",
            "\t\t\tNote:\tInput file by default setting, use default output file by default setting, default value for Max P-value, Max Efficiency, and Min Efficiency.",
            "\t\tNon parameter: Zentrimo",
            "\t\t\tExample:\tZentrimo",
            "\t\t\tNote:\tUse default input file by default setting, use default output file by default setting, default value for Max P-value, Max Efficiency, and Min Efficiency.",
            "",
            "--------------------------------------------------------------------------------",
        };
        // clang-format on
        std::string all;
        // Every line gets a line feed, the last one included, so the text ends with one.
        for (const char* line : lines) {
            all += line;
            all += '\n';
        }
        return all;
    }();
    return text;
}

// Only the settings are handed over here. File names and directions go to plateAnalyze() and
// saveResults() as separate arguments.
void applySettings(Zentrimo& analyzer, const RunSettings& settings) { analyzer.settings() = settings; }

std::string outputRefusal(const RunSettings& settings) {
    const std::string& output = settings.outputFile;
    struct stat target {};
    // Passes when the output names a descriptor, when it cannot be examined (most often because it
    // does not exist yet), or when it is not a regular file.
    if (namedDescriptor(output) >= 0 || ::stat(output.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return "";
    struct stat input {};
    // Equal device and inode numbers mean one file, however differently the two names are spelt.
    if (::stat(settings.inputFile.c_str(), &input) == 0 && input.st_dev == target.st_dev &&
        input.st_ino == target.st_ino) {
        return "the result '" + output + "' would replace the input '" + settings.inputFile + "'" + kSeveralPlates;
    }
    // An empty file holds nothing to lose.
    if (target.st_size == 0) return "";
    // Reads just enough bytes to compare against the longer of the two accepted beginnings.
    std::ifstream file(output, std::ios::binary);
    // The corner title comes from a freshly built analyzer, so the check follows whatever titles
    // the results are written with.
    const std::string corner = Zentrimo().resultTitles[kCornerTitle];
    std::string start(std::max(corner.size(), std::char_traits<char>::length(kFailedRunStart)), '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A short file sets the end and failure flags but still reports the bytes it read, so only a
    // read that yields nothing counts as unreadable.
    if (file.bad() || (file.gcount() == 0 && !file)) {
        return "'" + output + "' exists and cannot be read to tell whether it is a Zentrimo result" + kSeveralPlates;
    }
    // Trims the buffer to the bytes actually read. A five-byte file "hello" then matches neither
    // beginning and is refused.
    start.resize(static_cast<std::size_t>(file.gcount()));
    if (beginsWith(start, corner) || beginsWith(start, kFailedRunStart)) return "";
    return "'" + output + "' exists and is not a Zentrimo result" + kSeveralPlates;
}

// Returns the analyzer's run status, not an exit status. The caller maps it through exitStatus(),
// while runExportAnalysis() maps its own.
int runAnalysis(const RunSettings& settings) {
    Zentrimo analyzer;
    applySettings(analyzer, settings);
    WholeFile result(settings.outputFile);
    analyzer.plateAnalyze(std::filesystem::path(settings.inputFile), settings.iDirection);
    std::string text;
    analyzer.saveResults(text, settings.oDirection);
    // The result may go to the standard output the diagnostic lines went to.
    std::cout.flush();
    // A failed write replaces the analysis status with the one reportOutputFailure() gives.
    if (!result.write(text)) return analyzer.reportOutputFailure();
    return analyzer.errorCode;
}

InputFormat positionalInputFormat(const std::string& inputFile) {
    // Only a regular file can be read twice: the first bytes of a pipe or a
    // device read here would be missing from the table read after.
    std::error_code error;
    // A missing file also lands here, since the error code is set. It is read as a plate table,
    // and that reading reports the failure.
    if (!std::filesystem::is_regular_file(inputFile, error)) return InputFormat::tsv;
    std::ifstream file(inputFile, std::ios::binary);
    std::string start(kRootProbeBytes, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A file shorter than the probe keeps only the bytes it has.
    start.resize(static_cast<std::size_t>(file.gcount()));
    // A zip archive counts as RDML before any RDES test runs.
    if (isZipArchive(start) || xmlRootName(start) == "rdml") return InputFormat::rdml;
    if (looksLikeRdes(start)) return InputFormat::rdes;
    return InputFormat::tsv;
}

InputFormat settleInput(CommandLine& line) {
    const InputFormat format = positionalInputFormat(line.settings.inputFile);
    // A plate table keeps outputfile.txt. Only an export without a named output is moved beside
    // its input.
    if (format != InputFormat::tsv && !line.outputNamed) {
        const std::string& input = line.settings.inputFile;
        // For "x.rdml" in the working folder the parent path is empty, so the result name stands
        // alone in that folder.
        line.settings.outputFile =
            (std::filesystem::path(input).parent_path() / outputFileName(input, ResultFormat::table)).string();
    }
    return format;
}

int runExportAnalysis(const RunSettings& settings, InputFormat format) {
    const RunMessages messages(std::cerr, settings.inputFile, false);
    // The result exists before the input is read. An early return destroys it unwritten, which
    // leaves nothing behind.
    WholeFile result(settings.outputFile);
    std::string bytes;
    PlateInput input;
    // The whole input is loaded first, and its bytes are only parsed when loading raised no
    // problem.
    input.problem = readNamedInput(settings.inputFile, format, bytes);
    if (!input.problem) input = readPlateBytes(settings.inputFile, std::move(bytes), format, InstrumentSelection{});
    if (input.problem) {
        messages.say(input.problem.text);
        return problemExitStatus(input.problem.kind);
    }
    sayInputNotes(input, messages);
    Zentrimo analyzer;
    applySettings(analyzer, settings);
    analyzeInput(analyzer, input, settings.iDirection);
    std::string text;
    analyzer.saveResults(text, settings.oDirection);
    std::cout.flush();
    // A failed write ends with the output-failure status, mapped like any other run status.
    if (!result.write(text)) return exitStatus(analyzer.reportOutputFailure());
    return exitStatus(analyzer.errorCode);
}

}  // namespace zentrimo
