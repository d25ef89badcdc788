// The logistic fit of a sample's readings: four parameters need four readings.
#include "analysis/Zentrimo.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(sampleFit, ThreeReadingsAreTooFewToFit) {
    Zentrimo z;
    z.sampleX = {1, 2, 3};
    z.sampleY = {0.1, 0.5, 0.9};
    const zentrimo::test::AnalyzerStreams streams(z);
    z.sampleFit();
    const std::string err = streams.errors();
    EXPECT_EQ(z.errorCode, -100007);
    EXPECT_EQ(err, "Error found! Not enough data for Logistic curve fitting!\n");
    EXPECT_EQ(z.NPT, 3);
    // No fit ran: nothing was loaded into the logistic part.
    EXPECT_TRUE(z.X.empty());
    EXPECT_TRUE(z.A.empty());
    // The message belongs to the plate driver's failure report, not to the lists.
    EXPECT_TRUE(z.errorMessages.empty());
}

TEST(sampleFit, NoReadingsAreTooFewToFit) {
    Zentrimo z;
    const zentrimo::test::AnalyzerStreams streams(z);
    z.sampleFit();
    EXPECT_EQ(streams.errors(), "Error found! Not enough data for Logistic curve fitting!\n");
    EXPECT_EQ(z.errorCode, -100007);
}

TEST(sampleFit, FourReadingsAreFitted) {
    Zentrimo z;
    z.sampleX = {1, 2, 3, 4};
    z.sampleY = {0.1, 0.2, 0.8, 0.9};
    z.sampleFit();
    EXPECT_TRUE(z.errorCode == 0 || z.errorCode == 21) << z.errorCode;
    EXPECT_EQ(z.NPT, 4);
    EXPECT_EQ(z.X, z.sampleX);
    EXPECT_EQ(z.Y, z.sampleY);
    EXPECT_EQ(z.A.size(), 4u);
    EXPECT_EQ(z.SigA.size(), 4u);
}

TEST(sampleFit, RecoversTheParametersOfACleanLogisticCurve) {
    // y = 0.2 + 1.0 / (1 + (x / 20)^-8) sampled at cycles 1..40.
    const std::vector<double> truth = {0.2, 1.0, 20.0, -8.0};
    Zentrimo z;
    for (int c = 1; c <= 40; ++c) {
        z.sampleX.push_back(c);
        z.sampleY.push_back(truth[0] + truth[1] / (1.0 + std::pow(c / truth[2], truth[3])));
    }
    z.sampleFit();
    ASSERT_TRUE(z.errorCode == 0 || z.errorCode == 21) << z.errorCode;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("A[" + std::to_string(k) + "]");
        EXPECT_NEAR(z.A[k], truth[k], 1e-6 * std::fabs(truth[k]));
    }
    // A second fit replaces the first.
    z.sampleX.resize(30);
    z.sampleY.resize(30);
    z.sampleFit();
    EXPECT_EQ(z.NPT, 30);
    EXPECT_EQ(z.X.size(), 30u);
}

}  // namespace
