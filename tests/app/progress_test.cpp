// The progress line: its text, when it is drawn, and that every other line
// written to the terminal finds it removed. The clock is the test's own.
#include "app/progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using zentrimo::progressLine;
using zentrimo::ProgressDisplay;

TEST(progress, lineShowsDoneOfTotalRateAndTimeLeft) {
    const struct {
        std::size_t done, total;
        double seconds;
        const char* line;
        const char* why;
    } cases[] = {
        // 40 samples in 3.2 s: 12.5 samples/s; 56 left take 4.48 s, shown as 0:05.
        {40, 96, 3.2, "p.tsv: 40/96 samples, 12.5 samples/s, 0:05 left", "time left rounded up"},
        {96, 96, 8.0, "p.tsv: 96/96 samples, 12.0 samples/s, 0:00 left", "done"},
        // 1 sample in 2 s: 0.5 samples/s; 383 left take 766 s = 12:46.
        {1, 384, 2.0, "p.tsv: 1/384 samples, 0.5 samples/s, 12:46 left", "minutes and seconds"},
        // 1 sample in 10 s; 400 left take 4000 s = 1:06:40.
        {1, 401, 10.0, "p.tsv: 1/401 samples, 0.1 samples/s, 1:06:40 left", "hours"},
        {0, 96, 1.5, "p.tsv: 0/96 samples", "no rate before the first sample"},
        {3, 96, 0.0, "p.tsv: 3/96 samples", "no rate without elapsed time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(progressLine("p.tsv", c.done, c.total, c.seconds), c.line);
    }
}

class progressDisplay : public testing::Test {
protected:
    double now = 100.0;
    std::ostringstream terminal;
    ProgressDisplay display{terminal, [this] { return now; }};

    // Begins `file` now and draws its progress `seconds` later, with `done`
    // of `total` samples.
    void drawnAfter(const char* file, double seconds, std::size_t done, std::size_t total) {
        display.beginFile(file);
        now += seconds;
        display.update(done, total);
    }
};

TEST_F(progressDisplay, staysSilentDuringTheFirstSecond) {
    display.beginFile("p.tsv");
    now = 101.0;  // exactly one second is not over a second
    display.update(10, 96);
    display.clear();
    EXPECT_EQ(terminal.str(), "");
}

TEST_F(progressDisplay, drawsInPlaceAtMostTenTimesASecond) {
    now = 100.5;
    display.beginFile("p.tsv");
    now = 102.5;  // 2 s into the file
    display.update(20, 40);
    now = 102.55;  // too soon after the last drawing
    display.update(21, 40);
    now = 102.75;
    display.update(25, 40);
    // 20 in 2 s: 10 samples/s, 20 left take 2 s; 25 in 2.25 s: 11.1 samples/s, 15 left take 1.35 s.
    EXPECT_EQ(terminal.str(),
              "\rp.tsv: 20/40 samples, 10.0 samples/s, 0:02 left\033[K"
              "\rp.tsv: 25/40 samples, 11.1 samples/s, 0:02 left\033[K");
}

TEST_F(progressDisplay, otherLinesFindTheProgressLineRemoved) {
    drawnAfter("p.tsv", 5.0, 1, 2);  // 1 in 5 s: 0.2 samples/s, 1 left takes 5 s
    display.lines() << "Error found! No Exponential window found!" << std::endl;
    display.lines() << "zentrimo: p.tsv: 2 samples, status 0 -> p.results.tsv" << std::endl;
    EXPECT_EQ(terminal.str(),
              "\rp.tsv: 1/2 samples, 0.2 samples/s, 0:05 left\033[K"
              "\r\033[K"
              "Error found! No Exponential window found!\n"
              "zentrimo: p.tsv: 2 samples, status 0 -> p.results.tsv\n");
}

TEST_F(progressDisplay, isRedrawnAfterALineAndClearedAtTheEnd) {
    drawnAfter("a.tsv", 2.0, 1, 4);  // 1 in 2 s: 0.5 samples/s, 3 left take 6 s
    display.lines() << "x\n";
    display.update(2, 4);  // drawn again at once: no tenth of a second to wait
    display.clear();
    display.clear();  // nothing left to remove
    EXPECT_EQ(terminal.str(),
              "\ra.tsv: 1/4 samples, 0.5 samples/s, 0:06 left\033[K"
              "\r\033[Kx\n"
              "\ra.tsv: 2/4 samples, 1.0 samples/s, 0:02 left\033[K"
              "\r\033[K");
}

TEST_F(progressDisplay, eachFileMeasuresItsOwnRate) {
    display.beginFile("a.tsv");
    now = 110.0;
    display.beginFile("b.tsv");
    now = 112.0;  // the run is 12 s old, b.tsv 2 s
    display.update(4, 8);
    EXPECT_EQ(terminal.str(), "\rb.tsv: 4/8 samples, 2.0 samples/s, 0:02 left\033[K");
}

}  // namespace
