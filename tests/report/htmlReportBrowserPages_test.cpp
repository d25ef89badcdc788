// The report of a real plate as a reader sees it in a real browser (Debian's
// headless chromium): a screenshot is not blank and checking "log" redraws
// the panels and nothing else, a printout opens every collapsed section, and
// nothing above the panels starts collapsed. Skipped, with a message, only
// where chromium is not installed; the install script installs it, so CI
// runs these.
#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/sharedData.h"
#include "support/tables.h"

#include "htmlReportBrowserFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using namespace htmlReportBrowserFixture;

// The page with each sample plot switched to its log view, as a reader's
// click on "log" leaves it: the checked attribute moved to the second button.
std::string logViewChecked(std::string page) {
    static const std::regex linear("(<input type=\"radio\" name=\"v[0-9]+\" id=\"a[0-9]+\") checked>");
    static const std::regex log("(<input type=\"radio\" name=\"v[0-9]+\" id=\"b[0-9]+\")>");
    page = std::regex_replace(page, linear, "$1>");
    return std::regex_replace(page, log, "$1 checked>");
}

// A rectangle of pixels, edges included; empty until a pixel is added.
struct Box {
    std::uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
    bool empty() const { return left > right; }
    bool contains(std::uint32_t x, std::uint32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    void add(std::uint32_t x, std::uint32_t y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// A pixel of a fitted curve (kFit, #1f5fbf), or near it where the line's
// edge is blended with the white around it.
bool fittedCurveColour(std::uint32_t pixel) {
    const int r = static_cast<int>(pixel >> 16), g = static_cast<int>((pixel >> 8) & 0xff),
              b = static_cast<int>(pixel & 0xff);
    return std::abs(r - 0x1f) < 40 && std::abs(g - 0x5f) < 40 && std::abs(b - 0xbf) < 40;
}

// The box around the sample panels of a screenshot: the extent of their
// 1-pixel edges (kPanelEdge, #ccc; a group overlay's are lighter), found as
// vertical runs of that colour as tall as a panel's drawing.
Box panelArea(const Image& image) {
    constexpr std::uint32_t kEdge = 0xcccccc, kTallest = 140;
    Box box;
    for (std::uint32_t x = 0; x < image.width; ++x) {
        std::uint32_t run = 0;
        for (std::uint32_t y = 0; y < image.height; ++y) {
            run = image.pixels[y * image.width + x] == kEdge ? run + 1 : 0;
            if (run == kTallest) {
                box.add(x, y + 1 - run);
                box.add(x, y);
            } else if (run > kTallest) {
                box.add(x, y);
            }
        }
    }
    return box;
}

// The log view is switched on by CSS alone: a screenshot of the page as
// written and one of the same page with every log button checked, in the
// same window, differ inside the panels and nowhere else, by more than the
// buttons; the log view draws fitted curves there about as the linear one
// does (it shows, not an empty box).
TEST(htmlReportBrowserLogView, checkingLogRedrawsEveryPanelAndNothingElse) {
    if (!chromiumInstalled()) GTEST_SKIP() << "chromium is not installed; the report is not opened in a browser";
    zentrimo::test::Scratch scratch;
    const zentrimo::test::ProcessRun run = writeReport(scratch, "boggy.tsv");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string page = zentrimo::test::readFile(scratch.file("report.html"));
    const std::string log = logViewChecked(page);
    ASSERT_EQ(count(log, "\" checked>"), 12u);
    ASSERT_EQ(count(log, "id=\"a1\">"), 1u);
    zentrimo::test::writeFile(scratch.file("log.html"), log);

    // Tall enough for the twelve panels below the summary and the overlays.
    Image shots[2];
    const char* const pages[2] = {"report", "log"};
    for (int k = 0; k < 2; ++k) {
        const std::string name = pages[k], png = scratch.file(name + ".png").string();
        const zentrimo::test::ProcessRun shot =
            chromium(scratch, "profile-" + name,
                     {"--screenshot=" + png, "--window-size=1200,3000", urlOf(scratch, name + ".html")});
        ASSERT_EQ(shot.exitStatus, 0) << shot.err;
        shots[k] = decodePng(zentrimo::test::readFile(png));
        ASSERT_EQ(shots[k].problem, "");
    }
    ASSERT_EQ(shots[0].pixels.size(), shots[1].pixels.size());
    const Box panels = panelArea(shots[0]);
    ASSERT_FALSE(panels.empty()) << "no panel edges in the screenshot";
    std::size_t outside = 0, inside = 0, fitLinear = 0, fitLog = 0;
    for (std::uint32_t y = 0; y < shots[0].height; ++y) {
        for (std::uint32_t x = 0; x < shots[0].width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * shots[0].width + x;
            const std::uint32_t a = shots[0].pixels[at], b = shots[1].pixels[at];
            const bool in = panels.contains(x, y);
            if (a != b) ++(in ? inside : outside);
            if (in) {
                fitLinear += fittedCurveColour(a);
                fitLog += fittedCurveColour(b);
            }
        }
    }
    // On boggy: the panels about 940 x 590 pixels, some 36000 of them
    // changed (the buttons alone are about 2000), and the fitted curves drawn
    // in each view.
    const std::string area = "panel area " + std::to_string(panels.left) + ".." + std::to_string(panels.right) + " x " +
                             std::to_string(panels.top) + ".." + std::to_string(panels.bottom);
    EXPECT_EQ(outside, 0u) << area;
    EXPECT_GT(inside, 12u * 1000) << area;
    EXPECT_GT(fitLinear, 12u * 20) << area;
    EXPECT_GT(fitLog, fitLinear / 2) << area << ": " << fitLinear << " pixels of fitted curves in the linear view";
}

// Pages of a PDF as chromium writes it: the page tree's /Count.
std::size_t pdfPages(const std::string& pdf) {
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/Count "); at != std::string::npos; at = pdf.find("/Count ", at + 7)) {
        pages = std::max<std::size_t>(pages, std::strtoul(pdf.c_str() + at + 7, nullptr, 10));
    }
    return pages;
}

// A printout holds every panel: printed, the page with its sample panels
// collapsed (a plate of more than 200 samples) takes as many pages as the
// same page with every <details> opened by hand, and far more than its
// summary alone would.
TEST(htmlReportPrint, printingOpensEveryCollapsedSection) {
    if (!chromiumInstalled()) GTEST_SKIP() << "chromium is not installed; the report is not printed";
    zentrimo::test::Scratch scratch;
    zentrimo::test::copyData("dil4reps94.tsv", scratch.file("plate.tsv"));
    const zentrimo::test::ProcessRun run =
        scratch.zentrimo({"-q", "--report", "report.html", "-o", "r.tsv", "plate.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string page = zentrimo::test::readFile(scratch.file("report.html"));
    ASSERT_GT(count(page, "<details>"), 0u) << "the page should start with its panels collapsed";
    std::string opened = page;
    for (std::size_t at = opened.find("<details>"); at != std::string::npos; at = opened.find("<details>", at)) {
        opened.replace(at, 9, "<details open>");
    }
    zentrimo::test::writeFile(scratch.file("opened.html"), opened);

    std::size_t pages[2] = {0, 0};
    const char* const names[2] = {"report", "opened"};
    for (int k = 0; k < 2; ++k) {
        const std::string pdf = scratch.file(std::string(names[k]) + ".pdf").string();
        const zentrimo::test::ProcessRun print =
            chromium(scratch, std::string("profile-") + names[k],
                     {"--print-to-pdf=" + pdf, "--no-pdf-header-footer",
                      "file://" + scratch.file(std::string(names[k]) + ".html").string()});
        ASSERT_EQ(print.exitStatus, 0) << print.err;
        pages[k] = pdfPages(zentrimo::test::readFile(pdf));
    }
    EXPECT_EQ(pages[0], pages[1]);
    // 375 panels, a few dozen to a page.
    EXPECT_GE(pages[0], 10u);
}

// Above the per-sample panels nothing starts collapsed, however large the
// plate: 300 samples of the high-throughput plate, in the browser's own DOM.
TEST(htmlReportOverview, nothingAboveThePanelsIsCollapsedOnALargePlate) {
    if (!chromiumInstalled()) GTEST_SKIP() << "chromium is not installed; the report is not opened in a browser";
    ZENTRIMO_REQUIRE_SHARED_DATA();
    zentrimo::test::Scratch scratch;
    const std::string plate = zentrimo::test::readFile(zentrimo::test::sharedPath("data/htPCR.tsv"));
    ASSERT_FALSE(plate.empty());
    // The cycle column and the first 300 samples of each line.
    std::string cut;
    for (std::size_t at = 0; at < plate.size();) {
        std::size_t end = plate.find('\n', at);
        if (end == std::string::npos) end = plate.size();
        std::size_t cell = at;
        for (int c = 0; c <= 300 && cell < end; ++c) cell = std::min(end, plate.find('\t', cell) + 1);
        cut += plate.substr(at, (cell < end ? cell - 1 : end) - at) + "\n";
        at = end + 1;
    }
    zentrimo::test::writeFile(scratch.file("plate.tsv"), cut);
    const zentrimo::test::ProcessRun run =
        scratch.zentrimo({"-q", "--report", "report.html", "-o", "r.tsv", "plate.tsv"});
    ASSERT_EQ(run.exitStatus, 2) << run.err;
    const zentrimo::test::ProcessRun dom =
        chromium(scratch, "profile-dom", {"--dump-dom", "file://" + scratch.file("report.html").string()});
    ASSERT_EQ(dom.exitStatus, 0) << dom.err;
    EXPECT_EQ(count(dom.out, "data-sample=\""), 300u);
    const std::size_t panels = dom.out.find("<h2 id=\"samples\">");
    ASSERT_NE(panels, std::string::npos);
    const std::string above = dom.out.substr(0, panels);
    EXPECT_EQ(count(above, "<details>"), 0u);
    EXPECT_GT(count(above, "<details open"), 0u);
    EXPECT_NE(above.find("id=\"run-status\""), std::string::npos);
    EXPECT_NE(above.find("class=\"ctplot\""), std::string::npos);
    // The panels themselves start collapsed.
    EXPECT_GT(count(dom.out.substr(panels), "<details>"), 0u);
}

}  // namespace
