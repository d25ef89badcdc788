// The plate an instrument export describes, as the readers of RDML and RDES
// files hand it over: one sample per reaction and target, with its well, its
// sample type and its readings. plateText() turns it into a plate table (by
// column); where the samples share their cycles (shareCycles()), the analysis
// of that table is the analysis of the curves. Nothing here knows about the
// analysis.
#ifndef ZENTRIMO_INPUT_INSTRUMENTPLATE_H
#define ZENTRIMO_INPUT_INSTRUMENTPLATE_H

#include "base/exitStatus.h"
#include "input/sampleOrigin.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zentrimo {

// Reading results: a reader returns no problem when the plate was read, or a
// problem of kind unreadableData when the file cannot be used (its text says
// why); the command line ends with that kind's exit status
// (kUnreadableInstrumentData).

// Decompressed RDML documents larger than this are refused: a small archive
// member could otherwise expand until memory runs out.
constexpr std::size_t kMaxDocumentBytes = std::size_t{512} * 1024 * 1024;

// A sample is its origin (well, roles, target, dye; see sampleOrigin.h) with the
// name it is analysed under and its curve.
struct InstrumentSample : SampleOrigin {
    std::string name;              // gene_sample_replicate, see nameSamples()
    std::vector<double> cycles;    // strictly increasing cycle numbers
    std::vector<double> readings;  // fluorescence, one per cycle
};

// What a file held, for the summary on standard error.
struct InstrumentContents {
    std::string format;  // "RDML 1.1", "RDES"
    std::vector<std::string> experiments;
    std::vector<std::string> runs;
    std::vector<std::string> targets;
    std::size_t reactions = 0;
};

struct InstrumentPlate {
    InstrumentContents found;
    std::vector<InstrumentSample> samples;  // the selected ones, in file order
    // What was skipped or assumed while reading a usable file, one line each
    // (no line end), in file order: shown after the contents summary.
    std::vector<std::string> warnings;
};

// Which curves to take, and how to name them; an empty value takes all. Ids are compared as they
// stand in the file.
struct InstrumentSelection {
    std::string experiment;
    std::string run;
    std::string target;
    std::string dye;
    // Name samples after their description instead of their id
    // (--sample-name description); see nameSamples().
    bool namesFromDescription = false;
};

// An id made fit for one part of a gene_sample_replicate name: "_", spaces,
// tabs, line ends and other control characters, and "," (which the plate
// table reads as a decimal point) each become "-"; an empty id becomes "-".
// Every other character, UTF-8 included, stays.
std::string nameComponent(std::string_view id);

// Gives every sample its name target_sample_replicate, from its target and
// sample ids through nameComponent() (or, fromDescription, its description,
// the id where it has none); the replicate counts from 1 in file order among
// the samples whose first two parts are equal, so names never repeat.
void nameSamples(std::vector<InstrumentSample>& samples, bool fromDescription = false);

// The plate table by column: "Cycle" and the sample names, then one line per
// cycle that any sample has, in increasing order; a sample without a reading
// at that cycle has an empty cell. Numbers are the shortest text that reads
// back as the same double. Samples whose cycles differ make a table that
// grows with the number of samples times the number of distinct cycles.
std::string plateText(const std::vector<InstrumentSample>& samples);

// Whether every sample has the same cycle values (true for none or one): the
// plate table of such samples holds each reading of each sample and no empty
// cell.
bool shareCycles(const std::vector<InstrumentSample>& samples);

// Whether the plate table of the samples (plateText()) would hold at most as
// many empty cells as readings: true where a few curves lack a few of the
// others' cycles, false where curves have cycles of their own and the table
// would grow with the square of their number.
bool tableStaysSmall(const std::vector<InstrumentSample>& samples);

// One line (without line end) describing what the file held and what was
// selected, e.g. "RDML 1.1: 1 experiment, 2 runs, 60 reactions, 4 targets
// (EvaGreen, Cy5, Cy5-2, Cy5-2_rr); 60 curves selected".
std::string contentsSummary(const InstrumentPlate& plate);

// An id as messages show it: in quotes, control characters as "?", cut at
// 60 characters.
std::string shownId(std::string_view id);

// Reads a number as the files write it (optional sign, digits,
// decimal point, exponent; surrounding XML white space allowed). false for
// anything else, NaN and infinities included.
bool readFileNumber(std::string_view text, double& value);

}  // namespace zentrimo

#endif
