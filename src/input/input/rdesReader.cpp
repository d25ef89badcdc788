#include "input/rdesReader.h"

#include "base/tabText.h"

#include "base/sampleType.h"
#include "input/curveSelection.h"

#include <algorithm>
#include <array>

namespace zentrimo {

namespace {

constexpr std::array<std::string_view, 7> kMetadataColumns = {"Well",        "Sample", "Sample Type", "Target",
                                                              "Target Type", "Dye",    "Cq"};
constexpr std::size_t kWell = 0, kSample = 1, kSampleType = 2, kTarget = 3, kTargetType = 4, kDye = 5, kCq = 6;

bool readHeader(std::string_view line, std::vector<double>& cycles, std::string& problem) {
    const std::vector<std::string_view> cells = tabCells(line);
    if (cells.size() > 6 && cells[6] == "Tm") {
        problem = "RDES table holds melting data (Tm), not amplification data";
        return false;
    }
    for (std::size_t c = 0; c < kMetadataColumns.size(); ++c) {
        if (c >= cells.size() || cells[c] != kMetadataColumns[c]) {
            problem = "RDES header: column " + std::to_string(c + 1) + " must be " + shownId(kMetadataColumns[c]);
            return false;
        }
    }
    for (std::size_t c = kMetadataColumns.size(); c < cells.size(); ++c) {
        double cycle = 0;
        if (!readFileNumber(cells[c], cycle)) {
            problem =
                "RDES header: cycle " + shownId(cells[c]) + " in column " + std::to_string(c + 1) + " is not a number";
            return false;
        }
        if (!cycles.empty() && cycle <= cycles.back()) {
            // The cell as read: the spaces and line-end bytes a number may
            // carry around it would break the one-line message.
            std::string_view shown = cells[c];
            shown.remove_prefix(std::min(shown.size(), shown.find_first_not_of(" \t\r\n")));
            shown = shown.substr(0, shown.find_last_not_of(" \t\r\n") + 1);
            problem = "RDES header: cycles out of order (cycle " + std::string(shown) + " in column " +
                      std::to_string(c + 1) + ")";
            return false;
        }
        cycles.push_back(cycle);
    }
    if (cycles.empty()) {
        problem = "RDES header has no cycle columns";
        return false;
    }
    return true;
}

bool readLine(std::size_t number, std::string_view line, const std::vector<double>& cycles, InstrumentSample& sample,
              std::string& problem) {
    const std::vector<std::string_view> cells = tabCells(line);
    const std::string where = "line " + std::to_string(number);
    if (cells.size() > kMetadataColumns.size() + cycles.size()) {
        problem = where + " has more cells than the header";
        return false;
    }
    if (cells.size() < kMetadataColumns.size()) {
        problem = where + " lacks the seven leading columns";
        return false;
    }
    sample.well = nameComponent(cells[kWell]);
    sample.sample = std::string(cells[kSample]);
    sample.sampleType = cells[kSampleType].empty() ? std::string(sampleTypeName(SampleType::unknown))
                                                   : nameComponent(cells[kSampleType]);
    sample.target = std::string(cells[kTarget]);
    sample.targetType = std::string(cells[kTargetType]);
    sample.dye = std::string(cells[kDye]);
    // An empty Cq cell is a Cq the instrument did not give, -1 one it tried
    // and failed to find; neither is a cycle.
    double cq = 0;
    if (readFileNumber(cells[kCq], cq) && cq != -1) sample.instrumentCq = cq;
    for (std::size_t c = kMetadataColumns.size(); c < cells.size(); ++c) {
        const double cycle = cycles[c - kMetadataColumns.size()];
        // An empty cell is a reading the instrument did not take.
        if (cells[c].find_first_not_of(' ') == std::string_view::npos) continue;
        double fluor = 0;
        if (!readFileNumber(cells[c], fluor)) {
            problem = where + " (well " + shownId(cells[kWell]) + "): fluorescence " + shownId(cells[c]) +
                      " in column " + std::to_string(c + 1) + " is not a number";
            return false;
        }
        sample.cycles.push_back(cycle);
        sample.readings.push_back(fluor);
    }
    if (sample.readings.empty()) {
        problem = where + " (well " + shownId(cells[kWell]) + ") has no readings";
        return false;
    }
    return true;
}

// The 0-based row and column of a well label: one capital letter for the
// row, then a column number from 1 ("A1", "P24", also "A01"); false for any
// other label.
bool wellPosition(std::string_view well, int& row, int& column) {
    if (well.size() < 2 || well.size() > 3 || well[0] < 'A' || well[0] > 'Z') return false;
    column = 0;
    for (std::size_t k = 1; k < well.size(); ++k) {
        if (well[k] < '0' || well[k] > '9') return false;
        column = column * 10 + (well[k] - '0');
    }
    if (column < 1) return false;
    row = well[0] - 'A';
    column -= 1;
    return true;
}

// A table names its wells but not its plate: the smallest usual plate (8 x
// 12, then 16 x 24) that holds every well of the table, the lines the
// selection leaves out included, gives the grid; a well of another form or
// beyond 16 x 24 leaves the whole table without one.
void placeOnPlate(const std::vector<std::string>& wells, std::vector<InstrumentSample>& samples) {
    constexpr int kPlates[][2] = {{8, 12}, {16, 24}};
    int rows = 0;
    int columns = 0;
    for (const auto& plate : kPlates) {
        const bool fits = std::all_of(wells.begin(), wells.end(), [&plate](const std::string& well) {
            int row = 0;
            int column = 0;
            return wellPosition(well, row, column) && row < plate[0] && column < plate[1];
        });
        if (fits) {
            rows = plate[0];
            columns = plate[1];
            break;
        }
    }
    if (rows == 0) return;
    for (InstrumentSample& sample : samples) {
        sample.plateRows = rows;
        sample.plateColumns = columns;
        int row = 0;
        int column = 0;
        if (!wellPosition(sample.well, row, column)) continue;
        sample.wellRow = row;
        sample.wellColumn = column;
    }
}

template <typename List>
void addOnce(List& list, const std::string& id) {
    for (const std::string& known : list) {
        if (known == id) return;
    }
    list.push_back(id);
}

}  // namespace

bool looksLikeRdes(std::string_view start) {
    if (start.substr(0, 3) == "\xEF\xBB\xBF") start.remove_prefix(3);
    return start.substr(0, 30) == "Well\tSample\tSample Type\tTarget";
}

Problem readRdes(std::string_view text, const InstrumentSelection& selection, InstrumentPlate& plate) {
    plate = InstrumentPlate();
    plate.found.format = "RDES";
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const auto lines = nonBlankLines(text);
    std::vector<double> cycles;
    std::vector<CurveIds> curves;    // every line's, for a selection that takes none
    std::vector<std::string> wells;  // every line's, for the grid of the plate
    if (lines.empty()) return {ProblemKind::unreadableData, "RDES table is empty"};
    std::string problem;
    if (!readHeader(lines[0].second, cycles, problem)) return {ProblemKind::unreadableData, std::move(problem)};
    for (std::size_t k = 1; k < lines.size(); ++k) {
        InstrumentSample sample;
        if (!readLine(lines[k].first, lines[k].second, cycles, sample, problem)) {
            plate.samples.clear();
            return {ProblemKind::unreadableData, std::move(problem)};
        }
        ++plate.found.reactions;
        addOnce(plate.found.targets, sample.target);
        curves.push_back({"", "", sample.target, sample.dye});
        wells.push_back(sample.well);
        if (!selection.target.empty() && selection.target != sample.target) continue;
        if (!selection.dye.empty() && selection.dye != sample.dye) continue;
        plate.samples.push_back(std::move(sample));
    }
    if (plate.samples.empty()) {
        // A table has no experiments and runs to select by.
        InstrumentSelection taken = selection;
        taken.experiment.clear();
        taken.run.clear();
        return {ProblemKind::unreadableData,
                plate.found.reactions == 0 ? "RDES table has no reactions" : noCurveMatches(taken, curves)};
    }
    placeOnPlate(wells, plate.samples);
    nameSamples(plate.samples, selection.namesFromDescription);
    return {};
}

}  // namespace zentrimo
