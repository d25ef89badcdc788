// The report of real plates opened in a real browser (Debian's headless
// chromium): the page renders without console errors, the DOM the browser
// builds has one panel per sample, each with its axes labelled over the whole
// run and its log view, the plate map of an instrument export has every well
// of each grid linked to a panel that exists, a screenshot is not blank, and
// checking "log" redraws the panels. Each chromium start costs seconds (more
// under the sanitizers): a page is dumped once and every check of it reads
// that dump. Skipped, with a message, only where chromium is not installed;
// the install script installs it, so CI runs these.
#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/sharedData.h"
#include "support/tables.h"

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

namespace fs = std::filesystem;

bool chromiumInstalled() { return zentrimo::test::runProgram("sh", {"-c", "command -v chromium"}).exitStatus == 0; }

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Headless, offline and without a profile of its own: nothing reaches the
// network and nothing of an earlier run is reused.
zentrimo::test::ProcessRun chromium(const zentrimo::test::Scratch& scratch, const std::string& profile, std::vector<std::string> extra) {
    std::vector<std::string> arguments = {
        "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + scratch.file(profile).string(), "--enable-logging=stderr", "--v=0"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    zentrimo::test::RunOptions options;
    options.timeoutSeconds = 120;
    return scratch.run("chromium", arguments, options);
}

std::uint32_t bigEndian(const std::string& s, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit RGB or RGBA PNG decoded to one colour value per pixel; empty with
// `problem` set when the file is not such a PNG.
struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::string problem;
};

Image decodePng(const std::string& png) {
    Image image;
    if (png.size() < 33 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        image.problem = "not a PNG";
        return image;
    }
    std::string idat;
    int colourType = -1, bitDepth = 0;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = bigEndian(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (at + 12 + length > png.size()) break;
        if (type == "IHDR") {
            image.width = bigEndian(png, at + 8);
            image.height = bigEndian(png, at + 12);
            bitDepth = static_cast<unsigned char>(png[at + 16]);
            colourType = static_cast<unsigned char>(png[at + 17]);
        } else if (type == "IDAT") {
            idat += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    if (bitDepth != 8 || (colourType != 2 && colourType != 6)) {
        image.problem = "not an 8-bit RGB(A) PNG";
        return image;
    }
    const std::size_t bytesPerPixel = colourType == 6 ? 4 : 3;
    const std::size_t stride = image.width * bytesPerPixel;
    std::vector<unsigned char> raw(image.height * (stride + 1));
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
        rawSize != raw.size()) {
        image.problem = "image data does not inflate to its size";
        return image;
    }
    // Undo the per-line filters (None, Sub, Up, Average, Paeth).
    std::vector<unsigned char> previous(stride, 0), line(stride);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const unsigned char filter = raw[y * (stride + 1)];
        const unsigned char* in = &raw[y * (stride + 1) + 1];
        for (std::size_t i = 0; i < stride; ++i) {
            const int left = i >= bytesPerPixel ? line[i - bytesPerPixel] : 0;
            const int up = previous[i];
            const int upLeft = i >= bytesPerPixel ? previous[i - bytesPerPixel] : 0;
            int predictor = 0;
            switch (filter) {
                case 1: predictor = left; break;
                case 2: predictor = up; break;
                case 3: predictor = (left + up) / 2; break;
                case 4: predictor = paeth(left, up, upLeft); break;
                default: break;
            }
            line[i] = static_cast<unsigned char>(in[i] + predictor);
        }
        for (std::size_t x = 0; x < image.width; ++x) {
            const unsigned char* p = &line[x * bytesPerPixel];
            image.pixels.push_back((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
        }
        previous = line;
    }
    return image;
}

// A plate's report written into a scratch folder: the input copied from the
// test data folder under its own name (the reader goes by its extension).
zentrimo::test::ProcessRun writeReport(const zentrimo::test::Scratch& scratch, const std::string& dataFile) {
    const std::string name = fs::path(dataFile).filename().string();
    zentrimo::test::copyData(dataFile, scratch.file(name));
    return scratch.zentrimo({"-q", "--report", "report.html", "-o", "r.tsv", name});
}

std::string urlOf(const zentrimo::test::Scratch& scratch, const std::string& page) {
    return "file://" + scratch.file(page).string();
}

// The DOM chromium builds from a page, serialized: one browser start, which
// every check of that page shares (each start costs seconds, more under the
// sanitizers).
zentrimo::test::ProcessRun dumpDom(const zentrimo::test::Scratch& scratch, const std::string& page) {
    return chromium(scratch, "profile-dom-" + page, {"--dump-dom", urlOf(scratch, page)});
}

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
    const char* file;      // in the test data folder
    std::size_t samples;
    std::size_t failed;    // as the errors of the plate's golden result list
    int exitStatus;        // of the run: follows the last sample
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
    const char* file;        // in the test data folder
    std::size_t maps;        // grids: a CT and an efficiency map per run (and target)
    std::size_t usedWells;   // cells with a panel over the CT maps
    std::size_t listed;      // rows of reactions without a place in a grid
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
    const zentrimo::test::ProcessRun run = scratch.zentrimo({"-q", "--report", "report.html", "-o", "r.tsv", "plate.tsv"});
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
    const zentrimo::test::ProcessRun run = scratch.zentrimo({"-q", "--report", "report.html", "-o", "r.tsv", "plate.tsv"});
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
