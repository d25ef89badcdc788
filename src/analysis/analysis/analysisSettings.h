// The five settings of an analysis, with their defaults.
//
// One unit so that whoever hands settings on (the command line to the
// analyzer, a parallel run to its worker analyzers) copies them whole, and a
// setting added here reaches every copy. The analyzer derives from it, so the
// settings read as analyzer.maxPValue and so on; the command line's run
// values derive from it too.
#ifndef ZENTRIMO_ANALYSIS_ANALYSISSETTINGS_H
#define ZENTRIMO_ANALYSIS_ANALYSISSETTINGS_H

namespace zentrimo {

struct AnalysisSettings {
    double maxPValue = 0.05;       // a window's p-value must lie below this
    double maxEfficiency = 1.5;    // largest accepted window efficiency
    double minEfficiency = 0.5;    // smallest accepted window efficiency
    double maxExpPhaseSize = 8.0;  // largest exponential phase, in readings
    int firstDataIndex = 1;        // table line taken as the first cycle
};

}  // namespace zentrimo

#endif
