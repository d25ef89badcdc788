// Micro-benchmarks of the hot path on a real curve (the first sample of the
// bundled boggy plate): one logistic fit, one exponential fit of 8 readings,
// the window scan of one sample and the whole analysis of one sample.
#include "analysis/Zentrimo.h"
#include "base/numberText.h"
#include "fit/fit3exp.h"
#include "fit/fit4logistic.h"
#include "plate/plateTable.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Curve {
    std::vector<double> x, y;
};

// The readings of one sample of a plate by column, as the sample loop takes them.
Curve loadCurve(int sample) {
    std::ifstream in(std::string(ZENTRIMO_SOURCE_DIR) + "/example/boggy.tsv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> warnings;
    const zentrimo::PlateParse parse = zentrimo::parsePlateText(zentrimo::normalizePlateText(text.str()), warnings);
    Curve curve;
    for (std::size_t row = 1; row < parse.table.size(); ++row) {
        curve.x.push_back(zentrimo::readNumber(parse.table[row][0]));
        curve.y.push_back(zentrimo::readNumber(parse.table[row][sample]));
    }
    return curve;
}

const Curve& curve() {
    static const Curve c = loadCurve(1);
    return c;
}

void logisticFit(benchmark::State& state) {
    fit4logistic model;
    for (auto _ : state) {
        model.setNPT(static_cast<int>(curve().y.size()));
        model.setData(curve().x, curve().y);
        model.initialParameters();
        benchmark::DoNotOptimize(model.fit());
    }
}
BENCHMARK(logisticFit);

// The 8 readings of the sample's exponential phase (cycles 5 to 12).
void exponentialFit(benchmark::State& state) {
    const std::vector<double> x(curve().x.begin() + 4, curve().x.begin() + 12);
    const std::vector<double> y(curve().y.begin() + 4, curve().y.begin() + 12);
    fit3exp model;
    long iterations = 0;
    for (auto _ : state) {
        model.setNPT(8);
        model.setData(x, y);
        model.initialParameters();
        benchmark::DoNotOptimize(model.fit());
        ++iterations;
    }
    state.counters["fits/s"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
}
BENCHMARK(exponentialFit);

Zentrimo fittedSample() {
    Zentrimo analyzer;
    analyzer.maxExpPhaseSize = 8;
    analyzer.sampleX = curve().x;
    analyzer.sampleY = curve().y;
    analyzer.sampleFit();
    return analyzer;
}

// All 163 windows of an 8-reading phase.
void windowScan(benchmark::State& state) {
    Zentrimo analyzer = fittedSample();
    analyzer.expPhaseStart = 4;
    analyzer.expPhaseEnd = 11;
    for (auto _ : state) {
        analyzer.windowCount = 0;
        analyzer.minEffFound = 1e300;
        analyzer.maxEffFound = 0;
        analyzer.weightedEfficiency = analyzer.efficiencySum = analyzer.efficiencySumSq = 0;
        analyzer.weightedPValue = analyzer.pValueSum = analyzer.pValueSumSq = 0;
        analyzer.weightSum = analyzer.weightSumSq = 0;
        for (int n = 4; n <= 8; ++n) analyzer.windowFitAll3exp(n);
        benchmark::DoNotOptimize(analyzer.windowCount);
    }
}
BENCHMARK(windowScan)->Unit(benchmark::kMicrosecond);

// Reading, two logistic fits, the analysis and the result row of one sample.
void wholeSample(benchmark::State& state) {
    std::ifstream in(std::string(ZENTRIMO_SOURCE_DIR) + "/example/boggy.tsv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string oneSample;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        const std::size_t second = line.find('\t', line.find('\t') + 1);
        oneSample += line.substr(0, second) + "\n";
    }
    std::ostringstream sink;
    for (auto _ : state) {
        Zentrimo analyzer;
        analyzer.maxExpPhaseSize = 8;
        analyzer.setStreams(sink, sink);
        analyzer.plateAnalyze(oneSample, 0);
        sink.str("");
        benchmark::DoNotOptimize(analyzer.sampleResults.size());
    }
}
BENCHMARK(wholeSample)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
