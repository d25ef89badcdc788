// Zentrimo: the analyzer of one plate.
//
// It is at once the four-parameter logistic fitter of the sample under analysis
// (it derives from fit4logistic) and the owner of the run: the settings, the
// working fields of the current sample, one result row per sample, the
// replicate and gene statistics, the result titles and the message lists. It
// also owns the exponential model that fits each window of a sample's
// exponential phase. The command line builds one, sets the five settings
// (AnalysisSettings, the analyzer's base: analyzer.maxPValue and so on, or
// settings() as one unit) and calls plateAnalyze and saveResults.
#ifndef ZENTRIMO_ANALYSIS_ZENTRIMO_H
#define ZENTRIMO_ANALYSIS_ZENTRIMO_H

#include "analysis/analysisSettings.h"
#include "analysis/firstIndexOfName.h"
#include "analysis/plateResults.h"
#include "fit/fit3exp.h"
#include "fit/fit4logistic.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zentrimo {
struct PlateParse;
}

class Zentrimo : public zentrimo::AnalysisSettings, public zentrimo::PlateResults, private virtual fit4logistic {
public:
    using Record = zentrimo::PlateResults::Record;
    using SampleCurve = zentrimo::SampleCurve;
    using PhaseCycles = zentrimo::PhaseCycles;

    Zentrimo();
    Zentrimo(const Zentrimo&) = default;
    Zentrimo& operator=(const Zentrimo&) = default;

    // --- Plate operations (plate/) -------------------------------------
    // Reads, normalises and parses the plate table, analyses every sample and
    // builds the replicate and gene statistics. iDirection 1: samples by row;
    // anything else: samples by column. Each returns errorCode: the outcome of
    // the last sample, or the input error that stopped the run (kNoData,
    // kInputOpenFailed, kInputEmpty, kEqualCycles, kFirstDataIndexOutOfRange),
    // or kDataWarnings when warnings came and no sample ran (resultLayout.h).
    int plateAnalyze(const std::filesystem::path& inputFile, int iDirection);
    int plateAnalyze(std::istream& inputFile, int iDirection);
    int plateAnalyze(std::string inputData, int iDirection);
    // The same as plateAnalyze(std::istream&) on a stream holding `raw`,
    // without a copy: an empty input stops the run as an empty file does,
    // the text ends at a NUL byte, and CR LF reads as one line end.
    int plateAnalyzeBytes(std::string raw, int iDirection);

    // One sample's curve as an instrument export gives it: its name
    // (gene_sample_replicate), its strictly increasing cycle values and one
    // reading per cycle.
    struct NamedCurve {
        std::string name;
        std::vector<double> cycles;
        std::vector<double> readings;
    };
    // Analyses curves that need not share their cycles, with no plate table
    // between them and the analysis: each curve keeps its own cycles, and the
    // first firstDataIndex - 1 readings of each are left out, as the lines
    // before the first data line of a table are. One run over all of them, as
    // plateAnalyze runs over a table by column whose top-left cell is
    // `corner` and whose columns are the curves: where the curves share
    // their cycles, the results, diagnostic and error lines are those of that
    // table (and memory stays proportional to the readings where they do not).
    // Returns errorCode as plateAnalyze does; no curves is a header without
    // samples, and a curve without readings stops the run as a table without
    // data lines does (kNoData).
    int curvesAnalyze(const std::vector<NamedCurve>& curves, const std::string& corner = "Cycle");

    // Writes the result table (oDirection 1: one sample per line; anything
    // else: one quantity per line) followed by the closing text.
    // The text overload appends to outputData. The others return kOutputFailed when
    // the output cannot be written, otherwise errorCode unchanged.
    int saveResults(std::string& outputData, int oDirection);
    int saveResults(std::ostream& outputFile, int oDirection);
    int saveResults(const std::filesystem::path& outputFile, int oDirection);
    // Hands the run's results over (moved out: the analyzer's result fields
    // are left empty), with curvesKept as the run's hooks asked.
    zentrimo::PlateResults takeResults();

    // Records an output that could not be written: errorCode kOutputFailed,
    // the message "Open output file failed!" and its error line; returns it.
    int reportOutputFailure();

    // --- Per-sample operations (analysis/) -----------------------------
    // Fits the logistic model to sampleX/sampleY; kLogisticFitFailed with fewer than 4
    // readings, otherwise the fit's 0 or 21. The outcome stays in errorCode.
    void sampleFit();
    // From the fitted logistic: CP(SPE), the derivative maxima, the dynamic
    // threshold and CT, the exponential phase and its weighted efficiency.
    // Returns (and leaves in errorCode) kAnalysed, kNoExponentialWindow or
    // kNoExponentialPhase.
    int sampleAnalyze();
    // Fits the exponential model to every n-point subset of the readings
    // expPhaseStart..expPhaseEnd and accumulates the accepted windows.
    // Returns windowCount. Caller's duty: 4 <= n <= expPhaseEnd - expPhaseStart + 1.
    int windowFitAll3exp(int n);
    // Appends the sample's 19-value row and replicate record and merges the
    // record into its replicate group; clears sampleX and sampleY.
    void sampleResultData();
    // The closing text of the result file: every warning and error, numbered.
    std::string getErrorInfo();
    // Sets the three acceptance limits to their defaults and fills resultTitles.
    void initialResultTitle();

    // The logistic fit of the current sample, shared with the plate driver,
    // the writer and anyone who inspects the analyzer.
    using curvefit::errorCode;
    using curvefit::description;
    using curvefit::errorStream;
    using curvefit::errReport;
    using curvefit::NPT;
    using curvefit::X;
    using curvefit::Y;
    using curvefit::A;
    using curvefit::SigA;
    using curvefit::pValueF;
    using curvefit::chisq;
    using curvefit::setNPT;
    using curvefit::setData;
    using nonlinearML::fit;
    using fit4logistic::funcs;
    using fit4logistic::solveFuncs;
    using fit4logistic::getX_FDM;
    using fit4logistic::getX_SDM;

    // --- Exponential phase of the current sample -------------------------
    int expPhaseStart = 0;    // 0-based index into X of the phase's first reading
    int expPhaseEnd = 0;      // 0-based index into X of the phase's last reading
    int expPhasePoints = 0;   // readings in the phase, the largest window size
    int possibleWindows = 0;  // subsets of 4 or more readings of the phase
    int windowCount = 0;      // accepted windows
    int sampleIndex = 0;      // 1-based number of the sample under analysis

    // --- Settings ---------------------------------------------------------
    // maxPValue, maxEfficiency, minEfficiency, maxExpPhaseSize and
    // firstDataIndex are inherited fields; these give them as one unit.
    zentrimo::AnalysisSettings& settings() { return *this; }
    const zentrimo::AnalysisSettings& settings() const { return *this; }

    // --- Results of the current sample (cycles and fluorescence units) -----
    double CP_SPE = 0.0;            // cycle where the curve reaches A[0] + SigA[0]
    double CP_SDM = 0.0;            // cycle of the second-derivative maximum
    double Y_SDM = 0.0;             // fluorescence at CP_SDM
    double X_FDM = 0.0;             // cycle of the first-derivative maximum
    double Y_FDM = 0.0;             // fluorescence at X_FDM
    double dynamicThreshold = 0.0;  // (A[0] + SigA[0] + Y_SDM) / 2
    double weightedEfficiency = 0.0;
    double minEffFound = 0.0;
    double maxEffFound = 0.0;
    double weightedEfficiencyStderr = 0.0;
    double efficiencySum = 0.0;
    double efficiencySumSq = 0.0;
    double weightedPValue = 0.0;
    double pValueSum = 0.0;
    double pValueSumSq = 0.0;
    double weightedPValueStderr = 0.0;
    double weightSum = 0.0;
    double weightSumSq = 0.0;
    double CT = 0.0;  // cycle where the curve reaches dynamicThreshold

    // The names, titles, messages and records of the run are the fields of
    // PlateResults, the analyzer's base.

    // --- Readings of the current sample ---------------------------------------
    std::vector<double> sampleX;  // cycle values
    std::vector<double> sampleY;  // fluorescence values
    Record recordBuffer;          // scratch for assembling a record

    fit3exp expModel;  // the model of every exponential window

    // Where the per-sample progress and diagnostic lines go (standard output
    // unless pointed elsewhere). Not owned.
    std::ostream* diagnosticStream;
    // Points the diagnostic lines and every error line of the analyzer and of
    // its window model at the given streams.
    void setStreams(std::ostream& diagnostics, std::ostream& errors);

    // How a plate table's reading cell that is not a number is read (see
    // holdsNumber(), numberText.h). false, the classic reading: as 0, with
    // one line on the error stream per table naming such cells; the result
    // is what it always was. true: as a missing reading, exactly as an empty
    // cell, with one warning in warningMessages per table naming them.
    bool nonNumbersMissing = false;

    // How a run goes, beyond the analysis settings: none of these changes a
    // result, a diagnostic line or an error line.
    struct RunHooks {
        // Threads the sample loop may use; the results, the diagnostic lines
        // and the error lines are the same for every value.
        int jobs = 1;
        // Called after each sample is recorded with the number of samples
        // done and the number of samples in the table (for a progress display).
        std::function<void(std::size_t done, std::size_t total)> onSampleDone;
        // Keep each sample's curve in sampleCurves (a report draws them; the
        // table does not need them).
        bool keepCurves = false;
        // Keep each sample's readings as the plate gave them in
        // sampleReadings (results written as a new RDML document carry them).
        bool keepReadings = false;
    };
    RunHooks hooks;

private:
    struct SampleOutcome;
    class ParallelSamples;
    class SampleSource;
    using Table = std::vector<std::vector<std::string>>;

    // Plate driver internals (plate/).
    int analyzeTable(const Table& table, int iDirection);
    // Finds the reading cells that are not numbers and reads them as
    // nonNumbersMissing asks, with its warning.
    void readCellsWithoutNumber(zentrimo::PlateParse& parse, bool byRow);
    // The sample loop, the same for every thread count and for tables and
    // curves alike.
    int analyzeSamples(const SampleSource& source);
    // Analyses one sample on this analyzer (the run itself, or a worker of a
    // parallel run) into outcome, printing as it goes.
    void runSample(const SampleSource& source, std::size_t sample, SampleOutcome& outcome);
    // Records an outcome in the run, in sample order: its collected lines,
    // names, messages, row, record, curve and progress. False when the sample
    // stops the run (its status then stands in errorCode).
    bool recordOutcome(const SampleSource& source, std::size_t sample, SampleOutcome& outcome);
    void analyzeSample(std::size_t pointCount);
    void reportLogisticFailure();
    void finishStatistics();
    int stopRun(int code, const std::string& message, const char* report);
    int stopForNoData(bool byRow);

    // Per-sample internals (analysis/).
    // The sample's result row and replicate record, from its outcome.
    void buildSampleRecords(Record& row, Record& replicate) const;
    // The cycles of the current sample's exponential phase, from sampleX.
    PhaseCycles currentPhaseCycles() const;
    // Appends them and merges the record into its replicate group.
    void recordSample(const Record& row, const Record& replicate);
    int failSample(int code, const char* message);
    int failNoPhase();
    int failNoWindow();
    void printDiagnostics();

    // Whether a logistic fit ran for the current sample, and whether its first
    // fit took the reduced chi-square of an earlier sample (no residual
    // degree of freedom). Set by sampleFit, reset per sample by runSample.
    bool fitInSample_ = false;
    bool dependsOnEarlierFit_ = false;

    // Where each replicate group name first stands in replicateNames.
    zentrimo::FirstIndexOfName replicateGroupIndex_;
};

#endif
