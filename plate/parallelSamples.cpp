// The sample loop on several threads. Each thread analyses whole samples with
// an analyzer of its own and collects what the sample would have printed and
// recorded; this analyzer takes the outcomes in sample order and records,
// prints and reports them exactly as a run on one thread does, so the result
// file, standard output and standard error do not depend on the thread count.
#include "analysis/Zentrimo.h"
#include "analysis/sampleNaming.h"
#include "plate/plateTable.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

struct Zentrimo::SampleOutcome {
    bool stopped = false;  // equal cycle numbers: the run stops at this sample
    int code = 0;          // the sample's outcome, left in errorCode
    Record row;
    Record replicate;
    SampleCurve curve;                // kept only when the run keeps curves
    std::vector<std::string> errors;  // texts for errorMessages
    std::string diagnostics;          // what went to the diagnostic stream
    std::string errorLines;           // what went to the error stream

    // A logistic fit without residual degree of freedom keeps the reduced
    // chi-square of the fit before it. The outcome is valid only if that value
    // (chisqIn) is the one a single-threaded run would have had at this point.
    bool dependsOnEarlierFit = false;
    double chisqIn = 0.0;
    bool fitRan = false;     // a fit ran: chisqOut is what the next sample sees
    double chisqOut = 0.0;
};

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A thread's own analyzer, with the run's settings and its streams collected.
struct Worker {
    explicit Worker(const Zentrimo& run) {
        analyzer.maxPValue = run.maxPValue;
        analyzer.maxEfficiency = run.maxEfficiency;
        analyzer.minEfficiency = run.minEfficiency;
        analyzer.maxExpPhaseSize = run.maxExpPhaseSize;
        analyzer.firstDataIndex = run.firstDataIndex;
        analyzer.keepCurves = run.keepCurves;
        analyzer.setStreams(diagnostics, errors);
    }
    Zentrimo analyzer;
    std::ostringstream diagnostics;
    std::ostringstream errors;
};

}  // namespace

// Analyses one sample on this analyzer (a worker) and fills outcome with all
// it produced. The caller has set chisqReduced to the value this sample
// should start from.
void Zentrimo::runSample(const Table& table, bool byRow, std::size_t sample, std::size_t dataCells,
                         SampleOutcome& outcome) {
    std::ostringstream& diagnostics = static_cast<std::ostringstream&>(*diagnosticStream);
    std::ostringstream& errors = static_cast<std::ostringstream&>(*errorStream);
    diagnostics.str("");
    errors.str("");
    errorMessages.clear();

    sampleIndex = static_cast<int>(sample);
    *diagnosticStream << "Sample " << sampleIndex << std::endl;
    setNPT(static_cast<int>(dataCells));
    // Messages name the sample through sampleNames[sampleIndex].
    if (sampleNames.size() <= sample) sampleNames.resize(sample + 1);
    sampleNames[sample] = byRow ? table[sample][0] : table[0][sample];

    outcome.chisqIn = chisqReduced;
    fitInSample_ = false;
    dependsOnEarlierFit_ = false;
    sampleX.clear();
    sampleY.clear();
    if (!collectPoints(table, byRow, sample)) {
        outcome.stopped = true;
    } else {
        analyzeSample(sampleX.size());
        outcome.code = errorCode;
        buildSampleRecords(outcome.row, outcome.replicate);
        if (keepCurves) outcome.curve = SampleCurve{sampleX, sampleY};
        outcome.errors = std::move(errorMessages);
        errorMessages.clear();
    }
    sampleX.clear();
    sampleY.clear();
    sampleNames[sample].clear();
    outcome.dependsOnEarlierFit = dependsOnEarlierFit_;
    outcome.fitRan = fitInSample_;
    outcome.chisqOut = chisqReduced;
    outcome.diagnostics = diagnostics.str();
    outcome.errorLines = errors.str();
}

int Zentrimo::analyzeSamplesInParallel(const Table& table, bool byRow, std::size_t sampleCount, std::size_t dataCells) {
    std::vector<SampleOutcome> outcomes(sampleCount + 1);
    std::vector<char> ready(sampleCount + 1, 0);
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::atomic<std::size_t> nextSample{1};
    // Samples after one that stops the run need not be analysed.
    std::atomic<std::size_t> stopAt{std::numeric_limits<std::size_t>::max()};

    auto work = [&] {
        Worker worker(*this);
        for (;;) {
            const std::size_t sample = nextSample.fetch_add(1);
            if (sample > sampleCount || sample > stopAt.load()) break;
            SampleOutcome outcome;
            worker.analyzer.runSample(table, byRow, sample, dataCells, outcome);
            if (outcome.stopped) {
                std::size_t current = stopAt.load();
                while (sample < current && !stopAt.compare_exchange_weak(current, sample)) {
                }
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                outcomes[sample] = std::move(outcome);
                ready[sample] = 1;
            }
            readyChanged.notify_all();
        }
    };

    std::vector<std::thread> threads;
    const std::size_t threadCount = std::min<std::size_t>(static_cast<std::size_t>(jobs), sampleCount);
    for (std::size_t t = 0; t < threadCount; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for; at least this one works
        }
    }
    if (threads.empty()) work();

    // The chain of reduced chi-squares a single-threaded run would carry from
    // one sample's last fit to the next sample's first.
    double chisqChain = chisqReduced;
    Worker redo(*this);
    int status = 0;
    bool stopped = false;
    for (std::size_t sample = 1; sample <= sampleCount; ++sample) {
        SampleOutcome outcome;
        {
            std::unique_lock<std::mutex> lock(mutex);
            readyChanged.wait(lock, [&] { return ready[sample] != 0; });
            outcome = std::move(outcomes[sample]);
        }
        if (outcome.dependsOnEarlierFit && !sameBits(outcome.chisqIn, chisqChain)) {
            redo.analyzer.chisqReduced = chisqChain;
            outcome = SampleOutcome();
            redo.analyzer.runSample(table, byRow, sample, dataCells, outcome);
        }
        if (outcome.fitRan) chisqChain = outcome.chisqOut;

        ++sampleIndex;
        *diagnosticStream << outcome.diagnostics << std::flush;
        *errorStream << outcome.errorLines << std::flush;
        const std::string& name = byRow ? table[sample][0] : table[0][sample];
        sampleNames.push_back(name);
        replicateNames.push_back(zentrimo::replicateGroupName(name));
        if (outcome.stopped) {
            stopAt.store(sample);
            status = stopRun(-10006, "Equal Cycle number found!\n", "Error found! Equal Cycle number found!");
            stopped = true;
            break;
        }
        for (std::string& text : outcome.errors) errorMessages.push_back(std::move(text));
        errorCode = outcome.code;
        recordSample(outcome.row, outcome.replicate);
        if (keepCurves) sampleCurves.push_back(std::move(outcome.curve));
        if (onSampleDone) onSampleDone(sample, sampleCount);
    }

    for (std::thread& thread : threads) thread.join();
    chisqReduced = chisqChain;
    if (stopped) return status;
    finishStatistics();
    return errorCode;
}
