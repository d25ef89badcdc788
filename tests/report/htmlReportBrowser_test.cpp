// The report of real plates opened in a real browser (Debian's headless
// chromium): the page renders without console errors, the DOM the browser
// builds has one panel per sample, each with its axes labelled over the whole
// run and its log view, and the plate map of an instrument export has every
// well of each grid linked to a panel that exists. Each chromium start costs
// seconds (more under the sanitizers): a page is dumped once and every check
// of it reads that dump. Skipped, with a message, only where chromium is not
// installed; the install script installs it, so CI runs these.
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

// The first cycle and the last of a plate table (its first column).
std::pair<double, double> cycleSpan(const std::string& dataFile) {
    const std::string table = zentrimo::test::readFile(zentrimo::test::dataPath(dataFile));
    double first = NAN, last = NAN;
    // The first line names the columns.
    for (std::size_t at = table.find('\n'); at != std::string::npos && at + 1 < table.size();
         at = table.find('\n', at + 1)) {
        char* end = nullptr;
        const double cycle = std::strtod(table.c_str() + at + 1, &end);
        if (end == table.c_str() + at + 1) continue;
        if (std::isnan(first)) first = cycle;
        last = cycle;
    }
    return {first, last};
}

// The pieces of a DOM from each `open` to the first `close` after it.
std::vector<std::string> elements(const std::string& dom, const std::string& open, const std::string& close) {
    std::vector<std::string> found;
    for (std::size_t at = dom.find(open); at != std::string::npos; at = dom.find(open, at + 1)) {
        const std::size_t end = dom.find(close, at);
        if (end == std::string::npos) break;
        found.push_back(dom.substr(at, end + close.size() - at));
    }
    return found;
}

// The text of each <text> of the first group in `within` that opens with `groupOpen`.
std::vector<std::string> labelsOf(const std::string& within, const std::string& groupOpen) {
    std::vector<std::string> labels;
    const std::size_t at = within.find(groupOpen);
    if (at == std::string::npos) return labels;
    const std::string group = within.substr(at, within.find("</g>", at) - at);
    static const std::regex text("<text[^>]*>([^<]*)</text>");
    for (std::sregex_iterator t(group.begin(), group.end(), text), end; t != end; ++t) labels.push_back((*t)[1]);
    return labels;
}

// The numbers a label shows; NaN for one that is not a plain number.
std::vector<double> numbersOf(const std::vector<std::string>& labels) {
    std::vector<double> numbers;
    for (const std::string& label : labels) {
        char* end = nullptr;
        const double n = std::strtod(label.c_str(), &end);
        numbers.push_back(!label.empty() && *end == '\0' ? n : NAN);
    }
    return numbers;
}

// The axes of a panel's linear view: the cycle labels below the box (shared
// by both views, ahead of them) and the fluorescence labels left of it, in
// the linear view's group.
struct LinearAxes {
    std::vector<double> cycles;
    std::vector<std::string> fluorescence;
};

LinearAxes linearAxes(const std::string& panel) {
    LinearAxes axes;
    const std::size_t views = std::min(panel.find("<g class=\"lin\">"), panel.find("<g class=\"log\">"));
    axes.cycles = numbersOf(labelsOf(panel.substr(0, views), "<g class=\"ax mid\""));
    // Only the linear view's own labels: the log view's follow it.
    const std::size_t lin = panel.find("<g class=\"lin\">");
    if (lin != std::string::npos) {
        const std::size_t log = panel.find("<g class=\"log\">", lin);
        const std::string view = panel.substr(lin, log == std::string::npos ? log : log - lin);
        axes.fluorescence = labelsOf(view, "<g class=\"ax end\"");
    }
    return axes;
}

// Each analysed panel (status 0: not failed, nor a control without
// amplification, which has no fit to show) as the browser built it: cycle
// labels below, at least 3 of them and evenly stepped, from the first cycle
// of the run to its last (each end within one step); at least 2 fluorescence
// labels left; a log view and the two buttons that switch to it, ahead of
// the drawing (the switch is a CSS sibling rule: input ~ input:checked ~ svg).
void expectPanelAxesAndViews(const std::string& dom, std::pair<double, double> run, std::size_t samples,
                             std::size_t failed) {
    const std::vector<std::string> panels = elements(dom, "<figure class=\"panel", "</figure>");
    ASSERT_EQ(panels.size(), samples);
    std::size_t analysed = 0;
    for (const std::string& panel : panels) {
        if (panel.substr(0, panel.find('>')).find(" data-status=\"0\"") == std::string::npos) continue;
        ++analysed;
        SCOPED_TRACE(panel.substr(0, panel.find('>') + 1));
        const LinearAxes axes = linearAxes(panel);
        EXPECT_GE(axes.fluorescence.size(), 2u);
        ASSERT_GE(axes.cycles.size(), 3u);
        const double step = axes.cycles[1] - axes.cycles[0];
        for (std::size_t k = 1; k < axes.cycles.size(); ++k) {
            EXPECT_DOUBLE_EQ(axes.cycles[k] - axes.cycles[k - 1], step) << "cycle labels " << k - 1 << ", " << k;
        }
        EXPECT_LT(std::fabs(axes.cycles.front() - run.first), step) << "first cycle label " << axes.cycles.front();
        EXPECT_LT(std::fabs(axes.cycles.back() - run.second), step) << "last cycle label " << axes.cycles.back();

        EXPECT_EQ(count(panel, "<g class=\"log\">"), 1u);
        const std::size_t svg = panel.find("<svg");
        EXPECT_EQ(count(panel.substr(0, svg), "<input type=\"radio\""), 2u);
        EXPECT_EQ(count(panel.substr(svg), "<input"), 0u);
    }
    EXPECT_EQ(analysed, samples - failed);
}

struct Plate {
    const char* label;
    const char* file;  // in the test data folder
    std::size_t samples;
    std::size_t failed;  // as the errors of the plate's golden result list
    int exitStatus;      // of the run: follows the last sample
};

void PrintTo(const Plate& plate, std::ostream* out) { *out << plate.file; }

class htmlReportBrowser : public testing::TestWithParam<Plate> {};

// One DOM dump of each plate table's report for all that it shows: a panel per
// sample with its axes and views, no plate map (a table has no wells).
TEST_P(htmlReportBrowser, rendersEveryPanelWithAxesAndBothViewsWithoutConsoleErrorsAndIsNotBlank) {
    if (!chromiumInstalled()) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it); the report is not "
                        "opened in a browser";
    }
    const Plate& plate = GetParam();
    zentrimo::test::Scratch scratch;
    const zentrimo::test::ProcessRun run = writeReport(scratch, plate.file);
    ASSERT_EQ(run.exitStatus, plate.exitStatus) << run.err;
    const std::string url = urlOf(scratch, "report.html");

    const zentrimo::test::ProcessRun dom = dumpDom(scratch, "report.html");
    ASSERT_EQ(dom.exitStatus, 0) << dom.err;
    ASSERT_FALSE(dom.timedOut);
    // The browser's own DOM, not the file: every panel survived parsing.
    EXPECT_EQ(count(dom.out, "data-sample=\""), plate.samples);
    EXPECT_EQ(count(dom.out, "class=\"panel failed\""), plate.failed);
    EXPECT_NE(dom.out.find("</html>"), std::string::npos);
    EXPECT_EQ(dom.err.find("Uncaught"), std::string::npos) << dom.err;
    EXPECT_EQ(dom.err.find("ERROR:CONSOLE"), std::string::npos) << dom.err;
    expectPanelAxesAndViews(dom.out, cycleSpan(plate.file), plate.samples, plate.failed);
    EXPECT_EQ(dom.out.find("id=\"plate\""), std::string::npos);
    EXPECT_EQ(dom.out.find("data-well"), std::string::npos);

    const zentrimo::test::ProcessRun shot = chromium(
        scratch, "profile-shot", {"--screenshot=" + scratch.file("shot.png").string(), "--window-size=1200,900", url});
    ASSERT_EQ(shot.exitStatus, 0) << shot.err;
    EXPECT_EQ(shot.err.find("Uncaught"), std::string::npos) << shot.err;
    EXPECT_EQ(shot.err.find("ERROR:CONSOLE"), std::string::npos) << shot.err;
    const Image image = decodePng(zentrimo::test::readFile(scratch.file("shot.png")));
    ASSERT_EQ(image.problem, "");
    EXPECT_EQ(image.width, 1200u);
    EXPECT_EQ(image.height, 900u);
    // Not blank: text, tables and curves in several colours cover a fair part
    // of the first screen (the boggy report about 7 % of it, in over a
    // thousand colours with anti-aliasing; a blank page has one colour).
    std::unordered_map<std::uint32_t, std::size_t> colours;
    for (std::uint32_t pixel : image.pixels) ++colours[pixel];
    std::size_t background = 0;
    for (const auto& colour : colours) background = std::max(background, colour.second);
    EXPECT_GE(colours.size(), 20u);
    EXPECT_GT(image.pixels.size() - background, image.pixels.size() / 50) << "most pixels share one colour";
}

INSTANTIATE_TEST_SUITE_P(plates, htmlReportBrowser,
                         testing::Values(Plate{"boggy", "boggy.tsv", 12, 0, 0},
                                         Plate{"htPCR60", "golden/htPCR_60.tsv", 60, 34, 2}),
                         [](const testing::TestParamInfo<Plate>& info) { return std::string(info.param.label); });

// The plate map as the browser built it, from real instrument exports: each
// run's grid drawn whole, one cell per well, the used ones linked to panels
// that exist; a run without a grid listed one row per reaction.
struct Export {
    const char* label;
    const char* file;       // in the test data folder
    std::size_t maps;       // grids: a CT and an efficiency map per run (and target)
    std::size_t usedWells;  // cells with a panel over the CT maps
    std::size_t listed;     // rows of reactions without a place in a grid
};

void PrintTo(const Export& e, std::ostream* out) { *out << e.file; }

class htmlReportBrowserPlateMap : public testing::TestWithParam<Export> {};

// Every panel link of `text` leads to an element of the DOM with that id;
// returns how many links there are.
std::size_t expectLinksReachPanels(const std::string& text, const std::string& dom) {
    static const std::regex link("<a href=\"#(sample-[0-9]+)\"");
    std::size_t links = 0;
    for (std::sregex_iterator l(text.begin(), text.end(), link), end; l != end; ++l, ++links) {
        EXPECT_EQ(count(dom, "id=\"" + (*l)[1].str() + "\""), 1u) << (*l)[1];
    }
    return links;
}

TEST_P(htmlReportBrowserPlateMap, eachGridHasEveryWellOnceAndEachUsedWellReachesItsPanel) {
    if (!chromiumInstalled()) GTEST_SKIP() << "chromium is not installed; the report is not opened in a browser";
    const Export& e = GetParam();
    zentrimo::test::Scratch scratch;
    const zentrimo::test::ProcessRun run = writeReport(scratch, e.file);
    ASSERT_TRUE(run.exited()) << run.err;
    const zentrimo::test::ProcessRun dom = dumpDom(scratch, "report.html");
    ASSERT_EQ(dom.exitStatus, 0) << dom.err;
    const std::size_t start = dom.out.find("<h2 id=\"plate\">");
    ASSERT_NE(start, std::string::npos);
    const std::string section = dom.out.substr(start, dom.out.find("<h2 ", start + 1) - start);

    std::set<std::string> plate96;
    for (char row = 'A'; row <= 'H'; ++row) {
        for (int column = 1; column <= 12; ++column) plate96.insert(row + std::to_string(column));
    }
    const std::vector<std::string> maps = elements(section, "<table class=\"plate", "</table>");
    ASSERT_EQ(maps.size(), e.maps);
    static const std::regex well("<td data-well=\"([^\"]*)\"");
    std::size_t used = 0, links = 0;
    for (const std::string& map : maps) {
        std::multiset<std::string> wells;
        for (std::sregex_iterator w(map.begin(), map.end(), well), end; w != end; ++w) wells.insert((*w)[1]);
        EXPECT_EQ(wells.size(), 96u);
        EXPECT_EQ(std::set<std::string>(wells.begin(), wells.end()), plate96);
        const std::size_t mapLinks = expectLinksReachPanels(map, dom.out);
        if (map.find("data-map=\"ct\"") != std::string::npos) used += mapLinks;
        links += mapLinks;
    }
    EXPECT_EQ(used, e.usedWells);
    // The efficiency maps show the same wells.
    EXPECT_EQ(links, 2 * e.usedWells);

    const std::vector<std::string> rows = elements(section, "<tr data-well=\"", "</tr>");
    EXPECT_EQ(rows.size(), e.listed);
    for (const std::string& row : rows) EXPECT_EQ(expectLinksReachPanels(row, dom.out), 1u) << row;
}

INSTANTIATE_TEST_SUITE_P(exports, htmlReportBrowserPlateMap,
                         testing::Values(Export{"twoRuns", "rdml/BioRad_qPCR_melt.rdml", 4, 60, 0},
                                         // four dyes in each well: a plate per target, eight of them
                                         Export{"targets", "rdml/lc96_bACTXY.rdml", 16, 384, 0},
                                         Export{"freeFormat", "rdml/stepone_std.rdml", 0, 0, 24}),
                         [](const testing::TestParamInfo<Export>& info) { return std::string(info.param.label); });

}  // namespace
