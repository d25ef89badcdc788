// Both models on real amplification curves: the logistic fit of a whole curve
// and the exponential fit of the readings just before its second-derivative
// maximum, as the analysis chains them.
#include "fit/fit3exp.h"
#include "fit/fit4logistic.h"
#include "support/files.h"
#include "support/modelErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct plateColumns {
    std::vector<std::string> names;             // sample names, header order
    std::vector<double> cycles;                 // the Cycle column
    std::vector<std::vector<double>> readings;  // one vector per sample
};

// A plain reader for a complete tab-separated plate: header "Cycle" and names,
// then one line per cycle with a reading for every sample.
plateColumns readPlate(const std::string& path) {
    plateColumns plate;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return plate;
    std::istringstream header(line);
    std::string cell;
    std::getline(header, cell, '\t');  // "Cycle"
    while (std::getline(header, cell, '\t')) plate.names.push_back(cell);
    plate.readings.resize(plate.names.size());
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream row(line);
        std::getline(row, cell, '\t');
        plate.cycles.push_back(std::strtod(cell.c_str(), nullptr));
        for (auto& column : plate.readings) {
            std::getline(row, cell, '\t');
            column.push_back(std::strtod(cell.c_str(), nullptr));
        }
    }
    return plate;
}

TEST(fitRealCurve, logisticThenExponentialOnReps3) {
    const plateColumns plate = readPlate(zentrimo::test::dataPath("reps3.tsv").string());
    ASSERT_EQ(plate.names.size(), 21u);
    ASSERT_EQ(plate.cycles.size(), 45u);

    // Samples 1, 4 and 7: the first replicate of three successive dilution
    // steps, each amplifying well within the 45 cycles. Less template reaches
    // the end of its exponential phase later.
    double previousSdm = 0.0;
    for (std::size_t sample : {1u, 4u, 7u}) {
        const std::string& name = plate.names[sample - 1];
        SCOPED_TRACE("sample " + std::to_string(sample) + " " + name);
        const std::vector<double>& X = plate.cycles;
        const std::vector<double>& Y = plate.readings[sample - 1];

        fit4logistic curve;
        curve.setNPT(static_cast<int>(X.size()));
        curve.setData(X, Y);
        curve.initialParameters();
        ASSERT_EQ(curve.errorCode, 40);
        zentrimo::test::ModelErrors errors(curve);
        const int code = curve.fit();
        const std::string err = errors.take();
        ASSERT_TRUE(code == 0 || code == 21) << code;
        EXPECT_EQ(err, "");

        // A steep rise whose midpoint lies among the cycles, with the end of
        // the exponential phase before the inflection.
        EXPECT_LT(curve.A[3], -2.0);
        EXPECT_GT(curve.A[2], X.front());
        EXPECT_LT(curve.A[2], X.back());
        EXPECT_GT(curve.A[1], 0.0);
        double yFdm = 0.0, ySdm = 0.0;
        const double xFdm = curve.getX_FDM(&yFdm);
        const double xSdm = curve.getX_SDM(&ySdm);
        ASSERT_EQ(curve.errorCode, code);
        EXPECT_LT(xSdm, xFdm);
        EXPECT_LT(xFdm, curve.A[2]);
        EXPECT_LT(ySdm, yFdm);
        EXPECT_GT(xSdm, previousSdm + 1.0);
        previousSdm = xSdm;

        // The five readings just before the SDM lie in the exponential phase:
        // their growth factor per cycle is close to a doubling.
        std::size_t end = 0;
        while (end < X.size() && X[end] < xSdm) ++end;
        ASSERT_GE(end, 5u);
        const std::vector<double> windowX(X.begin() + (end - 5), X.begin() + end);
        const std::vector<double> windowY(Y.begin() + (end - 5), Y.begin() + end);
        fit3exp window;
        window.setNPT(5);
        window.setData(windowX, windowY);
        window.initialParameters();
        ASSERT_EQ(window.errorCode, 40);
        zentrimo::test::ModelErrors quiet(window);  // its error lines stay out of the test log
        const int windowCode = window.fit();
        ASSERT_TRUE(windowCode == 0 || windowCode == 21) << windowCode;
        EXPECT_GT(window.A[2], 1.5) << "window from cycle " << windowX.front();
        EXPECT_LT(window.A[2], 2.1) << "window from cycle " << windowX.front();
        EXPECT_LT(window.pValueF, 0.05);
    }
}

}  // namespace
