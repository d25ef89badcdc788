// The sample loop on several threads. Each thread analyses whole samples with
// an analyzer of its own and collects what the sample would have printed and
// recorded; the run takes the outcomes in sample order and records, prints and
// reports them exactly as a run on one thread does, so the result file,
// standard output and standard error do not depend on the thread count.
#include "plate/sampleLoop.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>
#include <system_error>

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// A thread's own analyzer, with the run's settings and its streams collected.
struct Zentrimo::ParallelSamples::Worker {
    explicit Worker(const Zentrimo& run) {
        analyzer.settings() = run.settings();
        analyzer.hooks.keepCurves = run.hooks.keepCurves;
        analyzer.hooks.keepReadings = run.hooks.keepReadings;
        analyzer.setStreams(diagnostics, errors);
    }
    Zentrimo analyzer;
    std::ostringstream diagnostics;
    std::ostringstream errors;
};

Zentrimo::ParallelSamples::ParallelSamples(Zentrimo& run, const SampleSource& source)
    : run_(run),
      source_(source),
      sampleCount_(source.count()),
      outcomes_(sampleCount_ + 1),
      ready_(sampleCount_ + 1, 0),
      stopAt_(std::numeric_limits<std::size_t>::max()),
      chisqChain_(run.chisqReduced),
      redo_(std::make_unique<Worker>(run)) {
    const std::size_t threadCount = std::min<std::size_t>(static_cast<std::size_t>(run.hooks.jobs), sampleCount_);
    // Reserved before the first thread starts: a thread in a vector that
    // fails to grow could never be joined.
    threads_.reserve(threadCount);
    for (std::size_t t = 0; t < threadCount; ++t) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::exception&) {
            break;  // fewer threads than asked for; at least this one works
        }
    }
    if (threads_.empty()) work();
}

Zentrimo::ParallelSamples::~ParallelSamples() {
    stopAt_.store(0);
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

// Analyses one sample on a worker's analyzer, which starts from the reduced
// chi-square its previous sample left (or the one the caller set), and
// collects all it produced.
void Zentrimo::ParallelSamples::analyse(Worker& worker, std::size_t sample, SampleOutcome& outcome) {
    Zentrimo& analyzer = worker.analyzer;
    worker.diagnostics.str("");
    worker.errors.str("");
    analyzer.errorMessages.clear();
    analyzer.sampleX.clear();
    analyzer.sampleY.clear();
    // The sample's name goes to sampleNames[sample], where its messages find it.
    analyzer.sampleNames.resize(sample);
    analyzer.runSample(source_, sample, outcome);
    analyzer.sampleX.clear();
    analyzer.sampleY.clear();
    analyzer.sampleNames.resize(sample);
    outcome.byWorker = true;
    outcome.diagnostics = worker.diagnostics.str();
    outcome.errorLines = worker.errors.str();
}

// An exception must not leave a thread (that would end the process): what a
// sample throws, running out of memory above all, stops the run at that
// sample and is thrown again where the run takes its outcome.
void Zentrimo::ParallelSamples::work() {
    std::unique_ptr<Worker> worker;
    for (;;) {
        const std::size_t sample = nextSample_.fetch_add(1);
        if (sample > sampleCount_ || sample > stopAt_.load()) break;
        SampleOutcome outcome;
        try {
            if (!worker) worker = std::make_unique<Worker>(run_);
            analyse(*worker, sample, outcome);
        } catch (...) {
            outcome = SampleOutcome();
            outcome.stop = SampleOutcome::Stop::failed;
            outcome.failure = std::current_exception();
        }
        if (outcome.stop != SampleOutcome::Stop::none) {
            std::size_t current = stopAt_.load();
            while (sample < current && !stopAt_.compare_exchange_weak(current, sample)) {}
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outcomes_[sample] = std::move(outcome);
            ready_[sample] = 1;
        }
        readyChanged_.notify_all();
    }
}

void Zentrimo::ParallelSamples::take(std::size_t sample, SampleOutcome& outcome) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        readyChanged_.wait(lock, [&] { return ready_[sample] != 0; });
        outcome = std::move(outcomes_[sample]);
    }
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    if (outcome.dependsOnEarlierFit && !sameBits(outcome.chisqIn, chisqChain_)) {
        redo_->analyzer.chisqReduced = chisqChain_;
        outcome = SampleOutcome();
        analyse(*redo_, sample, outcome);
    }
    if (outcome.fitRan) chisqChain_ = outcome.chisqOut;
    if (outcome.stop != SampleOutcome::Stop::none) stopAt_.store(sample);
}

void Zentrimo::ParallelSamples::finish() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    run_.chisqReduced = chisqChain_;
}
