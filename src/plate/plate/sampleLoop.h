// The sample loop's internals, shared by its two files: plateAnalyze.cpp runs
// the loop (one routine analyses a sample into an outcome, one records an
// outcome, in sample order), parallelSamples.cpp produces the outcomes on
// several threads when the run may use them.
#ifndef ZENTRIMO_PLATE_SAMPLELOOP_H
#define ZENTRIMO_PLATE_SAMPLELOOP_H

#include "analysis/Zentrimo.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Where the sample loop takes its samples from: the cells of a plate table
// (samples by row or by column), or named curves each with cycles of its own.
// Samples are numbered from 1.
class Zentrimo::SampleSource {
public:
    SampleSource(const Table& table, bool byRow);
    explicit SampleSource(const std::vector<NamedCurve>& curves);

    // Whether the samples are a table's rows; the texts of a run without data
    // depend on it (curves stand for a table by column).
    bool byRow() const { return byRow_; }
    std::size_t count() const;
    const std::string& name(std::size_t sample) const;
    // How many readings the sample may have: every cell of the table's data
    // lines (or of a row right of the name), or the curve's readings. A run
    // stops for lack of data at a sample without any.
    std::size_t dataCells(std::size_t sample) const;
    // The sample's points from the first data line on (a table's line
    // firstDataIndex, a curve's reading firstDataIndex - 1), an empty cell
    // giving none, appended to x and y. False when two consecutive points
    // carry the same cycle value, which stops the run.
    bool points(std::size_t sample, int firstDataIndex, std::vector<double>& x, std::vector<double>& y) const;

private:
    const Table* table_ = nullptr;
    const std::vector<NamedCurve>* curves_ = nullptr;
    bool byRow_ = false;
    std::size_t tableDataCells_ = 0;
};

// All that one sample produced, ready to be recorded.
struct Zentrimo::SampleOutcome {
    enum class Stop { none, noData, equalCycles, failed };
    Stop stop = Stop::none;  // the run stops at this sample, for this reason
    // Stop::failed: what a worker thread threw (memory ran out), thrown again
    // on the run's own thread when the outcome is taken.
    std::exception_ptr failure;
    int code = 0;  // the sample's outcome, left in errorCode
    Record row;
    Record replicate;
    SampleCurve curve;                // kept only when the run keeps curves
    SampleCurve readings;             // kept only when the run keeps readings
    PhaseCycles phase{};              // cycles of the exponential phase's ends
    std::vector<std::string> errors;  // texts for errorMessages

    // Analysed by a worker analyzer, which collected what it printed for the
    // run to print in sample order. A sample analysed by the run itself
    // printed as it went and has nothing collected.
    bool byWorker = false;
    std::string diagnostics;  // what went to the diagnostic stream
    std::string errorLines;   // what went to the error stream

    // A logistic fit without residual degree of freedom keeps the reduced
    // chi-square of the fit before it. The outcome is valid only if that value
    // (chisqIn) is the one a single-threaded run would have had at this point.
    bool dependsOnEarlierFit = false;
    double chisqIn = 0.0;
    bool fitRan = false;  // a fit ran: chisqOut is what the next sample sees
    double chisqOut = 0.0;
};

// Analyses the samples of a source on several threads, each with an analyzer
// of its own, and hands the outcomes over in sample order, each as the run on
// one thread would have produced it.
class Zentrimo::ParallelSamples {
public:
    // Starts the threads (at most run.hooks.jobs, at most one per sample).
    ParallelSamples(Zentrimo& run, const SampleSource& source);
    ~ParallelSamples();
    ParallelSamples(const ParallelSamples&) = delete;
    ParallelSamples& operator=(const ParallelSamples&) = delete;

    // Waits for the outcome of sample (1, 2, ... in turn) and fills outcome.
    void take(std::size_t sample, SampleOutcome& outcome);
    // Ends the threads and leaves in the run the reduced chi-square a run on
    // one thread would end with.
    void finish();

private:
    struct Worker;
    void work();
    void analyse(Worker& worker, std::size_t sample, SampleOutcome& outcome);

    Zentrimo& run_;
    const SampleSource& source_;
    const std::size_t sampleCount_;

    std::vector<SampleOutcome> outcomes_;
    std::vector<char> ready_;
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::atomic<std::size_t> nextSample_{1};
    std::atomic<std::size_t> stopAt_;  // samples after one that stops the run are not analysed
    std::vector<std::thread> threads_;

    // The chain of reduced chi-squares a single-threaded run carries from one
    // sample's last fit to the next sample's first, and the analyzer that
    // analyses again a sample whose outcome took another value.
    double chisqChain_;
    std::unique_ptr<Worker> redo_;
};

#endif
