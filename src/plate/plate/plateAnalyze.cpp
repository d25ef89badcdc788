#include "analysis/Zentrimo.h"
#include "analysis/resultLayout.h"
#include "base/numberText.h"
#include "base/sampleNaming.h"
#include "plate/plateTable.h"
#include "plate/sampleLoop.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

using namespace zentrimo;

Zentrimo::SampleSource::SampleSource(const Table& table, bool byRow) : table_(&table), byRow_(byRow) {
    // Data cells of a sample: lines below the header (by column) or cells
    // right of the name (by row); every row of the table is as long as the header.
    const std::size_t lineCells = byRow ? table[0].size() : table.size();
    tableDataCells_ = lineCells > 0 ? lineCells - 1 : 0;
}

Zentrimo::SampleSource::SampleSource(const std::vector<NamedCurve>& curves) : curves_(&curves) {}

std::size_t Zentrimo::SampleSource::count() const {
    if (curves_ != nullptr) return curves_->size();
    const std::size_t columnCount = (*table_)[0].size();
    return byRow_ ? table_->size() - 1 : (columnCount > 0 ? columnCount - 1 : 0);
}

const std::string& Zentrimo::SampleSource::name(std::size_t sample) const {
    if (curves_ != nullptr) return (*curves_)[sample - 1].name;
    return byRow_ ? (*table_)[sample][0] : (*table_)[0][sample];
}

std::size_t Zentrimo::SampleSource::dataCells(std::size_t sample) const {
    if (curves_ == nullptr) return tableDataCells_;
    const NamedCurve& curve = (*curves_)[sample - 1];
    return std::min(curve.cycles.size(), curve.readings.size());
}

bool Zentrimo::SampleSource::points(std::size_t sample, int firstDataIndex, std::vector<double>& x,
                                    std::vector<double>& y) const {
    const std::size_t first = static_cast<std::size_t>(firstDataIndex);
    if (curves_ != nullptr) {
        const NamedCurve& curve = (*curves_)[sample - 1];
        const std::size_t count = dataCells(sample);
        for (std::size_t k = first - 1; k < count; ++k) {
            if (!x.empty() && curve.cycles[k] == x.back()) return false;
            x.push_back(curve.cycles[k]);
            y.push_back(curve.readings[k]);
        }
        return true;
    }
    const Table& table = *table_;
    const std::size_t lineCount = byRow_ ? table[0].size() : table.size();
    for (std::size_t line = first; line < lineCount; ++line) {
        const std::string& cycleCell = byRow_ ? table[0][line] : table[line][0];
        const std::string& readingCell = byRow_ ? table[sample][line] : table[line][sample];
        if (isEmptyCell(readingCell)) continue;
        const double cycle = readNumber(cycleCell);
        if (!x.empty() && cycle == x.back()) return false;
        x.push_back(cycle);
        y.push_back(readNumber(readingCell));
    }
    return true;
}

int Zentrimo::plateAnalyze(const std::filesystem::path& inputFile, int iDirection) {
    // A directory opens for reading on Linux but holds no text: it is not an
    // input file that can be opened.
    std::error_code ignored;
    std::ifstream file;
    if (std::filesystem::is_directory(inputFile, ignored)) {
        file.setstate(std::ios::failbit);
    } else {
        file.open(inputFile, std::ios::in | std::ios::binary);
    }
    errorCode = plateAnalyze(static_cast<std::istream&>(file), iDirection);
    return errorCode;
}

int Zentrimo::plateAnalyze(std::istream& inputFile, int iDirection) {
    if (!inputFile)
        return stopRun(kInputOpenFailed, "Open input file failed!\n", "Error found! Open input file failed!");

    std::string raw((std::istreambuf_iterator<char>(inputFile)), std::istreambuf_iterator<char>());
    return plateAnalyzeBytes(std::move(raw), iDirection);
}

int Zentrimo::plateAnalyzeBytes(std::string raw, int iDirection) {
    if (raw.empty()) {
        return stopRun(kInputEmpty, "No data found in input file!\n", "Error found! No data found in input file!");
    }
    const std::size_t nul = raw.find('\0');
    if (nul != std::string::npos) raw.resize(nul);
    // Instruments on Windows end lines with CR LF; the pair reads as one line
    // end, as a text-mode read would give it, and a CR elsewhere is kept. In
    // place: the kept bytes move down over the dropped ones.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        raw[kept++] = raw[i];
    }
    raw.resize(kept);
    return plateAnalyze(std::move(raw), iDirection);
}

int Zentrimo::plateAnalyze(std::string inputData, int iDirection) {
    const std::string text = zentrimo::normalizePlateText(inputData);
    zentrimo::PlateParse parse = zentrimo::parsePlateText(text, warningMessages);
    if (parse.warned) errorCode = kDataWarnings;
    if (parse.headerMissing) {
        return stopRun(kNoData, "No data found in input file!!\n", "Error found! No data found in input file!");
    }
    zentrimo::removeEmptyColumns(parse.table);
    if (firstDataIndex >= 1) readCellsWithoutNumber(parse, iDirection == 1);
    return analyzeTable(parse.table, iDirection);
}

// "Undetermined" or "N/A" where a reading belongs would otherwise be read as
// a reading of 0 without a word: the sample then fails, or its curve dips to
// 0. Either reading says which cells it concerns, once per table.
void Zentrimo::readCellsWithoutNumber(zentrimo::PlateParse& parse, bool byRow) {
    const zentrimo::CellsWithoutNumber cells =
        zentrimo::findCellsWithoutNumber(parse, byRow, static_cast<std::size_t>(firstDataIndex), nonNumbersMissing);
    if (cells.count == 0) return;
    if (nonNumbersMissing) {
        warningMessages.push_back(zentrimo::cellsWithoutNumberText(cells, "missing") + "\n");
        errorCode = kDataWarnings;
    } else {
        errReport(("Warning found! " + zentrimo::cellsWithoutNumberText(cells, "0")).c_str());
    }
}

int Zentrimo::stopRun(int code, const std::string& message, const char* report) {
    errorCode = code;
    errorMessages.push_back(message);
    errReport(report);
    return code;
}

int Zentrimo::analyzeTable(const PlateTable& table, int iDirection) {
    // A first data line before the first cycle line would take the header (or
    // the name column) as readings.
    if (firstDataIndex < 1) {
        return stopRun(kFirstDataIndexOutOfRange, "First data index out of range!\n",
                       "Error found! First data index out of range!");
    }
    sampleNames.push_back(table[0].empty() ? std::string() : table[0][0]);
    return analyzeSamples(SampleSource(table, iDirection == 1));
}

int Zentrimo::curvesAnalyze(const std::vector<NamedCurve>& curves, const std::string& corner) {
    // What the table by column would give: a header without a sample has no
    // data, and a first data index below 1 stops the run.
    if (curves.empty()) {
        return stopRun(kNoData, "No data found in input file!!\n", "Error found! No data found in input file!");
    }
    if (firstDataIndex < 1) {
        return stopRun(kFirstDataIndexOutOfRange, "First data index out of range!\n",
                       "Error found! First data index out of range!");
    }
    sampleNames.push_back(corner);
    return analyzeSamples(SampleSource(curves));
}

int Zentrimo::analyzeSamples(const SampleSource& source) {
    sampleIndex = 0;
    const std::size_t sampleCount = source.count();
    // A table without a single sample and without any warning would end with
    // the "no data" status while its result file reports success; it is
    // reported like a sample without data.
    if (sampleCount == 0 && errorCode == kNoData) return stopForNoData(source.byRow());

    // One loop for every thread count: each sample is analysed into an
    // outcome, here or by the threads of a parallel run, and the outcomes are
    // recorded in sample order.
    std::optional<ParallelSamples> parallel;
    if (hooks.jobs > 1 && sampleCount > 1 && source.dataCells(1) >= 1) parallel.emplace(*this, source);
    bool stopped = false;
    for (std::size_t sample = 1; sample <= sampleCount; ++sample) {
        SampleOutcome outcome;
        if (parallel) {
            parallel->take(sample, outcome);
        } else {
            runSample(source, sample, outcome);
        }
        if (!recordOutcome(source, sample, outcome)) {
            stopped = true;
            break;
        }
    }
    if (parallel) parallel->finish();
    if (stopped) return errorCode;
    finishStatistics();
    return errorCode;
}

void Zentrimo::runSample(const SampleSource& source, std::size_t sample, SampleOutcome& outcome) {
    sampleIndex = static_cast<int>(sample);
    *diagnosticStream << "Sample " << sampleIndex << std::endl;
    const std::size_t dataCells = source.dataCells(sample);
    setNPT(static_cast<int>(dataCells));
    if (dataCells < 1) {
        outcome.stop = SampleOutcome::Stop::noData;
        return;
    }
    // Messages name the sample through sampleNames[sampleIndex].
    sampleNames.push_back(source.name(sample));

    outcome.chisqIn = chisqReduced;
    fitInSample_ = false;
    dependsOnEarlierFit_ = false;
    const std::size_t earlierErrors = errorMessages.size();
    if (!source.points(sample, firstDataIndex, sampleX, sampleY)) {
        outcome.stop = SampleOutcome::Stop::equalCycles;
        return;
    }
    if (hooks.keepReadings) outcome.readings = SampleCurve{sampleX, sampleY};
    // The whole run is kept before the fit cuts its ends off.
    if (hooks.keepCurves) outcome.curve = SampleCurve{{}, {}, sampleX, sampleY};
    analyzeSample(sampleX.size());
    outcome.code = errorCode;
    buildSampleRecords(outcome.row, outcome.replicate);
    if (hooks.keepCurves) {
        outcome.curve.cycles = sampleX;
        outcome.curve.readings = sampleY;
    }
    outcome.phase = currentPhaseCycles();
    const auto firstNew = errorMessages.begin() + static_cast<std::ptrdiff_t>(earlierErrors);
    outcome.errors.assign(std::make_move_iterator(firstNew), std::make_move_iterator(errorMessages.end()));
    errorMessages.erase(firstNew, errorMessages.end());
    sampleX.clear();
    sampleY.clear();
    outcome.dependsOnEarlierFit = dependsOnEarlierFit_;
    outcome.fitRan = fitInSample_;
    outcome.chisqOut = chisqReduced;
}

bool Zentrimo::recordOutcome(const SampleSource& source, std::size_t sample, SampleOutcome& outcome) {
    sampleIndex = static_cast<int>(sample);
    // A sample analysed here printed its lines and took its name as it went.
    if (outcome.byWorker) {
        *diagnosticStream << outcome.diagnostics << std::flush;
        *errorStream << outcome.errorLines << std::flush;
    }
    if (outcome.stop == SampleOutcome::Stop::noData) {
        stopForNoData(source.byRow());
        return false;
    }
    const std::string& name = source.name(sample);
    if (outcome.byWorker) sampleNames.push_back(name);
    replicateNames.push_back(zentrimo::replicateGroupName(name));
    if (outcome.stop == SampleOutcome::Stop::equalCycles) {
        stopRun(kEqualCycles, "Equal Cycle number found!\n", "Error found! Equal Cycle number found!");
        return false;
    }
    for (std::string& text : outcome.errors) errorMessages.push_back(std::move(text));
    errorCode = outcome.code;
    recordSample(outcome.row, outcome.replicate);
    if (hooks.keepCurves) sampleCurves.push_back(std::move(outcome.curve));
    if (hooks.keepReadings) sampleReadings.push_back(std::move(outcome.readings));
    phaseCycles.push_back(outcome.phase);
    if (hooks.onSampleDone) hooks.onSampleDone(sample, source.count());
    return true;
}

// The texts differ with the direction of the table.
int Zentrimo::stopForNoData(bool byRow) {
    if (byRow) return stopRun(kNoData, "No Data found in input file!\n", "Error found! No data found in input file!");
    return stopRun(kNoData, "Error found! No Data found in input file!\n", "Error found! No Data found in input file!");
}

void Zentrimo::reportLogisticFailure() { failSample(kLogisticFitFailed, ", Logistic regression failed!\n"); }

void Zentrimo::analyzeSample(std::size_t pointCount) {
    // The plateau tail: nothing after the last occurrence of the maximum.
    if (!sampleY.empty()) {
        std::size_t top = 0;
        for (std::size_t i = 1; i < sampleY.size(); ++i) {
            if (sampleY[i] >= sampleY[top]) top = i;
        }
        sampleX.resize(top + 1);
        sampleY.resize(top + 1);
    }

    sampleFit();
    if (errorCode < 0) {
        reportLogisticFailure();
        return;
    }

    X_FDM = getX_FDM(&Y_FDM);
    CP_SDM = getX_SDM(&Y_SDM);
    CP_SPE = solveFuncs(A[0] + SigA[0]);

    // Trim only on a curve with a usable shape; a NaN passes every test.
    const bool unusableShape = CP_SPE < 0 || CP_SDM > sampleX.back() || CP_SDM <= 0 || Y_SDM <= 0 ||
                               Y_SDM >= A[0] + A[1] || X_FDM <= CP_SDM || Y_FDM <= Y_SDM;
    if (unusableShape) {
        errorCode = sampleAnalyze();
        return;
    }

    // Late tail: as far past the inflection as the rise began before it.
    // The positions are cycle values used as point indices as they are.
    const double lateEnd = std::trunc(2 * X_FDM - CP_SPE + 1);
    if (lateEnd > 0 && lateEnd < static_cast<double>(pointCount)) {
        const std::size_t keep = static_cast<std::size_t>(lateEnd) + 1;
        if (keep < sampleX.size()) {
            sampleX.resize(keep);
            sampleY.resize(keep);
        }
    }
    // Flat start: as far before the noise crossing as the phase is long.
    const double flatStart = std::trunc(2 * CP_SPE - CP_SDM - 1);
    if (flatStart > 0 && flatStart < static_cast<double>(sampleX.size())) {
        const auto cut = static_cast<std::ptrdiff_t>(flatStart);
        sampleX.erase(sampleX.begin(), sampleX.begin() + cut);
        sampleY.erase(sampleY.begin(), sampleY.begin() + cut);
    }

    sampleFit();
    if (errorCode < 0) {
        reportLogisticFailure();
        return;
    }
    errorCode = sampleAnalyze();
}
