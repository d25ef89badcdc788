/*
 * Writes a finished run's view as tab-separated text: one header line, then one line per sample.
 * When the view came from an instrument export, the origin columns go after "sample" and
 * ntc_ct_gap goes after "flags", in both the header and every row. Numbers are written with
 * shortestNumber and absent ones as empty cells. Text goes through cellText.
 */
#include "output/tidyResults.h"

#include "base/numberText.h"
#include "base/tabText.h"
#include "output/resultCells.h"
#include "output/runOutcome.h"

#include <cmath>
#include <optional>

namespace zentrimo {

namespace {

// An empty optional, a quantity or Cq the export did not give, becomes an empty cell.
std::string numberCell(const std::optional<double>& value) { return value ? shortestNumber(*value) : ""; }

// The cells that follow "sample" for a sample from an export, each after a tab.
std::string originCells(const SampleOrigin& o) {
    std::string annotations;
    for (const auto& a : o.annotations) {
        // Example: annotations {a,1},{b,2} become "a=1;b=2". cellText is applied later to the
        // joined text as a whole.
        if (!annotations.empty()) annotations += ';';
        annotations += a.first + '=' + a.second;
    }
    std::string cells;
    for (const std::string& cell :
         {o.well, o.sampleType, o.run, o.sample, o.sampleDescription, numberCell(o.quantity), o.quantityUnit,
          annotations, o.target, o.targetType, numberCell(o.targetEfficiency), numberCell(o.instrumentCq)}) {
        cells += '\t' + cellText(cell);
    }
    return cells;
}

}  // namespace

const std::vector<std::string>& originColumns() {
    static const std::vector<std::string> columns{
        "well",          "sample_type", "run",    "sample_id",   "sample_description", "quantity",
        "quantity_unit", "annotations", "target", "target_type", "target_efficiency",  "instrument_cq"};
    return columns;
}

const std::vector<std::string>& tidyColumns() {
    static const std::vector<std::string> columns = [] {
        // "sample", then sampleNumberNames() in order, then the five trailing columns. The origin
        // and ntc_ct_gap columns are not in this list; tidyResults inserts them.
        std::vector<std::string> names{"sample"};
        for (const char* name : sampleNumberNames()) names.emplace_back(name);
        for (const char* name : {"replicate_group", "gene", "status", "flags", "message"}) names.emplace_back(name);
        return names;
    }();
    return columns;
}

std::string tidyResults(const FinishedRun& run) {
    const ResultView& results = run.view;
    std::string out;
    const std::vector<std::string>& columns = tidyColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) out += '\t';
        out += columns[c];
        if (c == 0 && results.fromInstrument) {
            for (const std::string& name : originColumns()) out += '\t' + name;
        }
        // Matched by name, so renaming the "flags" column would move or drop the ntc_ct_gap
        // header.
        if (columns[c] == "flags" && results.fromInstrument) out += "\tntc_ct_gap";
    }
    out += '\n';
    for (const SampleView& sample : results.samples) {
        out += cellText(sample.name);
        // viewRun sets origin for every sample exactly when the view is fromInstrument, so the
        // row's cells line up with the header.
        if (sample.origin) out += originCells(*sample.origin);
        for (const SampleNumber& number : sampleNumbers(sample)) {
            out += '\t';
            // A value that is not present leaves nothing between the tabs, which makes an empty
            // cell.
            if (number.present) out += shortestNumber(number.value);
        }
        out += '\t';
        out += cellText(sample.group);
        out += '\t';
        out += cellText(sample.gene);
        out += '\t';
        out += std::to_string(sample.status);
        out += '\t';
        out += flagList(sample.flags, kFlagSeparator);
        if (results.fromInstrument) {
            out += '\t';
            // A NaN gap is an empty cell. This cell exists only in export tables, matching the
            // header.
            if (!std::isnan(sample.ntcCtGap)) out += shortestNumber(sample.ntcCtGap);
        }
        out += '\t';
        // The message cell is the outcome's explanation sentence, not the raw messages recorded
        // for the sample.
        out += cellText(sampleExplanation(sample));
        out += '\n';
    }
    return out;
}

}  // namespace zentrimo
