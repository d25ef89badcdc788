// Feeds arbitrary bytes to the readers alone, without the analysis: every
// input goes through the RDML reader (zip archive -> XML document -> plate),
// through the RDES reader and through the design reader; a plate that was
// read is turned into its plate table and contents summary, and a design is
// applied to reactions named by its own rows. Both readers see every
// input because a wrong one gives up within the first bytes, and because the
// command line lets a user force either format on any file. Whatever a file
// holds, a reader must return a plate that keeps the promises of
// instrumentPlate.h or one line saying why it cannot, never crash, read out
// of range or hang.
#include "base/problem.h"
#include "input/instrumentPlate.h"
#include "input/rdesReader.h"
#include "input/rdmlReader.h"
#include "quant/design.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zentrimo;

// The program refuses documents over 512 MiB; a tiny archive can expand to
// that, and the fuzzer would spend its memory limit on one input. The same
// refusal at 16 MiB is still exercised, and real exports are far below it.
constexpr std::size_t kFuzzDocumentBytes = std::size_t{16} * 1024 * 1024;

void require(bool holds) {
    if (!holds) std::abort();
}

bool oneLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

// What every reader promises about a read it reports, good or bad.
void checkRead(const Problem& problem, const InstrumentPlate& plate) {
    if (problem) {
        require(problem.kind == ProblemKind::unreadableData);
        require(!problem.text.empty() && oneLine(problem.text));
        return;
    }
    require(!plate.samples.empty());
    std::set<std::string> names;
    for (const InstrumentSample& sample : plate.samples) {
        require(names.insert(sample.name).second);
        require(!sample.cycles.empty() && sample.cycles.size() == sample.readings.size());
        for (std::size_t k = 0; k < sample.cycles.size(); ++k) {
            require(std::isfinite(sample.cycles[k]) && std::isfinite(sample.readings[k]));
            if (k > 0) require(sample.cycles[k - 1] < sample.cycles[k]);
        }
    }
    for (const std::string& warning : plate.warnings) require(!warning.empty() && oneLine(warning));
    // The plate text is what the analyzer would read; it is built but never
    // analysed here.
    require(plateText(plate.samples).compare(0, 5, "Cycle") == 0);
    require(oneLine(contentsSummary(plate)));
}

// Inputs up to this size are read a second time with a selection. The real
// exports run to hundreds of KB and expand to megabytes of XML; reading those
// twice would halve the rate for a path that small files reach as well.
constexpr std::size_t kSelectionReadBytes = 64 * 1024;

// Reads once taking everything, and for a small input again taking only the
// first curve's target, which must find that curve again. An empty target id
// cannot be chosen: an empty selection takes every curve.
template <typename Read>
void readTwice(std::size_t size, Read read) {
    InstrumentPlate plate;
    const Problem problem = read(InstrumentSelection{}, plate);
    checkRead(problem, plate);
    if (problem || size > kSelectionReadBytes || plate.samples.front().target.empty()) return;
    InstrumentSelection byTarget;
    byTarget.target = plate.samples.front().target;
    InstrumentPlate chosen;
    const Problem chosenProblem = read(byTarget, chosen);
    require(!chosenProblem);
    checkRead(chosenProblem, chosen);
    for (const InstrumentSample& sample : chosen.samples) require(sample.target == byTarget.target);
}

// A design read, or one line saying why not (and then no rows); applied to
// reactions that its rows name, and to one no row names, it warns in lines.
void readDesignOf(std::string_view bytes) {
    Design design;
    const std::string problem = readDesign(std::string(bytes), design);
    if (!problem.empty()) {
        require(oneLine(problem) && design.size() == 0);
        return;
    }
    require(design.size() > 0);
    std::set<std::string> names;
    std::vector<QuantReaction> reactions;
    for (std::size_t k = 0; k < design.size(); ++k) {
        const DesignRow row = design.row(k);
        require(!row.name.empty() || row.sample.has_value());
        require(!row.quantity || std::isfinite(*row.quantity));
        if (row.name.empty()) continue;
        require(names.insert(std::string(row.name)).second);
        QuantReaction reaction;
        reaction.name = std::string(row.name);
        reaction.sample = std::string(row.sample.value_or(""));
        reactions.push_back(std::move(reaction));
    }
    QuantReaction unnamed;
    unnamed.name = "\x01 not in any design";
    reactions.push_back(unnamed);
    applyDesign(design, reactions, [](const std::string& warning) { require(!warning.empty() && oneLine(warning)); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readTwice(size, [&](const InstrumentSelection& selection, InstrumentPlate& plate) {
        return readRdml(bytes, selection, plate, kFuzzDocumentBytes);
    });
    readTwice(size, [&](const InstrumentSelection& selection, InstrumentPlate& plate) {
        return readRdes(bytes, selection, plate);
    });
    readDesignOf(bytes);
    return 0;
}
