/*
 * Turns the samples an export's reader filled into what the rest of the input path uses: names
 * built from target and sample ids, a plate table by column, and one summary line of what the file
 * held. nameSamples() must run before plateText(), whose header takes each sample's name.
 * shareCycles() and tableStaysSmall() only inspect the cycle lists, to tell whether that table
 * keeps every reading or would grow too large. shownId() and readFileNumber() serve the readers'
 * messages and numbers.
 */
#include "input/instrumentPlate.h"

#include "base/numberText.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace zentrimo {

namespace {

// Characters a name part must not hold: "_" separates the parts, spaces are
// removed by the plate reader, tabs and line ends cut cells and lines, and a
// comma is read as a decimal point.
bool breaksName(unsigned char c) { return c == '_' || c == ' ' || c == ',' || c < 0x20 || c == 0x7f; }

// The four characters XML counts as white space; readFileNumber() trims them before reading the
// number.
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string countOf(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The ids of a list, comma-separated, at most eight of them.
std::string idList(const std::vector<std::string>& ids) {
    constexpr std::size_t kShown = 8;
    std::string list;
    for (std::size_t k = 0; k < ids.size() && k < kShown; ++k) {
        if (k > 0) list += ", ";
        // Control characters become "?" so that no id can break the one-line summary.
        for (char c : ids[k]) list += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    // Only eight ids are listed; ", ..." marks that more exist without saying how many.
    if (ids.size() > kShown) list += ", ...";
    return list;
}

}  // namespace

std::string nameComponent(std::string_view id) {
    if (id.empty()) return "-";
    std::string part;
    part.reserve(id.size());
    // Each offending byte becomes one "-", so the part keeps the id's length: "a_b c" becomes
    // "a-b-c".
    for (char c : id) part += breaksName(static_cast<unsigned char>(c)) ? '-' : c;
    return part;
}

void nameSamples(std::vector<InstrumentSample>& samples, bool fromDescription) {
    std::map<std::string, int> replicates;
    for (InstrumentSample& s : samples) {
        // A sample without a description keeps its sample id even when descriptions are asked for.
        const bool described = fromDescription && !s.sampleDescription.empty();
        const std::string group =
            nameComponent(s.target) + "_" + nameComponent(described ? s.sampleDescription : s.sample);
        // Replicates count per group in file order: two samples of target "GAPDH" and sample "S1"
        // become GAPDH_S1_1 and GAPDH_S1_2.
        s.name = group + "_" + std::to_string(++replicates[group]);
    }
}

std::string plateText(const std::vector<InstrumentSample>& samples) {
    // The set both sorts the cycles and merges equal values, giving one line per distinct cycle.
    std::set<double> cycles;
    for (const InstrumentSample& s : samples) cycles.insert(s.cycles.begin(), s.cycles.end());

    std::string text = "Cycle";
    for (const InstrumentSample& s : samples) text += "\t" + s.name;
    text += '\n';
    // Each sample's cycles increase, so one cursor per sample walks them.
    std::vector<std::size_t> next(samples.size(), 0);
    for (double cycle : cycles) {
        text += shortestNumber(cycle);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            text += '\t';
            const InstrumentSample& s = samples[k];
            // The set holds the very values the samples hold, so exact equality finds them; a
            // sample lacking this cycle keeps its cursor and leaves the cell empty.
            if (next[k] < s.cycles.size() && s.cycles[next[k]] == cycle) {
                text += shortestNumber(s.readings[next[k]]);
                ++next[k];
            }
        }
        text += '\n';
    }
    return text;
}

bool shareCycles(const std::vector<InstrumentSample>& samples) {
    for (const InstrumentSample& s : samples) {
        // With no samples the loop never runs, so front() is only reached on a non-empty list.
        if (s.cycles != samples.front().cycles) return false;
    }
    return true;
}

bool tableStaysSmall(const std::vector<InstrumentSample>& samples) {
    std::size_t readings = 0;
    for (const InstrumentSample& s : samples) readings += s.cycles.size();
    std::vector<double> cycles;
    cycles.reserve(readings);
    for (const InstrumentSample& s : samples) cycles.insert(cycles.end(), s.cycles.begin(), s.cycles.end());
    std::sort(cycles.begin(), cycles.end());
    const std::size_t lines = static_cast<std::size_t>(std::unique(cycles.begin(), cycles.end()) - cycles.begin());
    // lines * samples cells, of which `readings` hold a reading: at most as
    // many empty ones as readings is lines * samples <= 2 * readings, asked
    // without a product that could overflow.
    return samples.empty() || lines <= 2 * readings / samples.size();
}

std::string contentsSummary(const InstrumentPlate& plate) {
    const InstrumentContents& f = plate.found;
    std::string line = f.format + ": ";
    if (!f.experiments.empty()) {
        line += countOf(f.experiments.size(), "experiment", "experiments") + " (" + idList(f.experiments) + "), ";
    }
    if (!f.runs.empty()) line += countOf(f.runs.size(), "run", "runs") + " (" + idList(f.runs) + "), ";
    line += countOf(f.reactions, "reaction", "reactions") + ", ";
    line += countOf(f.targets.size(), "target", "targets") + " (" + idList(f.targets) + "); ";
    // Counts only the selected samples, while the reactions count covers every reaction read.
    line += countOf(plate.samples.size(), "curve", "curves") + " selected";
    return line;
}

std::string shownId(std::string_view id) {
    constexpr std::size_t kLongest = 60;
    std::string shown = "'";
    for (std::size_t k = 0; k < id.size() && k < kLongest; ++k) {
        const unsigned char c = static_cast<unsigned char>(id[k]);
        shown += c < 0x20 || c == 0x7f ? '?' : id[k];
    }
    // The quotes go outside the 60-character cut, so the shown text has at most 65 characters.
    if (id.size() > kLongest) shown += "...";
    return shown + "'";
}

bool readFileNumber(std::string_view text, double& value) {
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    return readDecimalInRange(text, value);
}

}  // namespace zentrimo
