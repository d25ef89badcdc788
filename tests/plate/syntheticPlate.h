// Small plates for the plate tests.
//
// The synthetic curves follow y = 1 + amplitude / (1 + (cycle / x0)^-8) plus a
// tiny deterministic wobble, over 40 cycles: a clean sigmoid that the analyzer
// fits in a few milliseconds, with a flat start, an exponential phase and a
// plateau, so every sample is analysed (status 0).
#ifndef ZENTRIMO_TESTS_PLATE_SYNTHETICPLATE_H
#define ZENTRIMO_TESTS_PLATE_SYNTHETICPLATE_H

#include "support/tables.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zentrimo::test {

struct Curve {
    std::string name;
    double x0 = 20.0;         // inflection cycle
    double amplitude = 10.0;  // rise from background to plateau
};

// One reading of a curve, printed with 6 decimals so the text is the same on
// every machine.
inline std::string reading(const Curve& curve, int cycle, int sampleNumber) {
    const double wobble = 0.001 * (((cycle * 7 + sampleNumber * 13) % 11) - 5);
    const double y = 1.0 + curve.amplitude / (1.0 + std::pow(cycle / curve.x0, -8.0)) + wobble;
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", y);
    return text;
}

// Cells of a plate by column: row 0 the header, then one row per cycle.
inline std::vector<std::vector<std::string>> plateCells(const std::vector<Curve>& curves, int cycles = 40) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header{"Cycle"};
    for (const Curve& c : curves) header.push_back(c.name);
    rows.push_back(header);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        std::vector<std::string> row{std::to_string(cycle)};
        for (std::size_t s = 0; s < curves.size(); ++s) row.push_back(reading(curves[s], cycle, static_cast<int>(s)));
        rows.push_back(row);
    }
    return rows;
}

// Two samples of one replicate group and one sample of another group, all of
// gene G.
inline std::vector<Curve> threeCurves() { return {{"G_A_1", 20.0, 10.0}, {"G_A_2", 21.0, 10.0}, {"G_B_1", 19.0, 9.0}}; }

}  // namespace zentrimo::test

#endif
