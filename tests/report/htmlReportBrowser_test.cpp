// The report of real plates opened in a real browser (Debian's headless
// chromium): the page renders without console errors, the DOM the browser
// builds has one panel per sample, and a screenshot is not blank. Skipped,
// with a message, only where chromium is not installed; the install script
// installs it, so CI runs these.
#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/tables.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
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

struct Plate {
    const char* label;
    const char* file;      // in the test data folder
    std::size_t samples;
    std::size_t failed;    // as the errors of the plate's golden result list
    int exitStatus;        // of the run: follows the last sample
};

void PrintTo(const Plate& plate, std::ostream* out) { *out << plate.file; }

class htmlReportBrowser : public testing::TestWithParam<Plate> {};

TEST_P(htmlReportBrowser, rendersEveryPanelWithoutConsoleErrorsAndIsNotBlank) {
    if (!chromiumInstalled()) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it); the report is not "
                        "opened in a browser";
    }
    const Plate& plate = GetParam();
    zentrimo::test::Scratch scratch;
    zentrimo::test::copyData(plate.file, scratch.file("plate.tsv"));
    const zentrimo::test::ProcessRun run = scratch.zentrimo({"-q", "--report", "report.html", "-o", "r.tsv", "plate.tsv"});
    ASSERT_EQ(run.exitStatus, plate.exitStatus) << run.err;
    const std::string url = "file://" + scratch.file("report.html").string();

    const zentrimo::test::ProcessRun dom = chromium(scratch, "profile-dom", {"--dump-dom", url});
    ASSERT_EQ(dom.exitStatus, 0) << dom.err;
    ASSERT_FALSE(dom.timedOut);
    // The browser's own DOM, not the file: every panel survived parsing.
    EXPECT_EQ(count(dom.out, "data-sample=\""), plate.samples);
    EXPECT_EQ(count(dom.out, "class=\"panel failed\""), plate.failed);
    EXPECT_NE(dom.out.find("</html>"), std::string::npos);
    EXPECT_EQ(dom.err.find("Uncaught"), std::string::npos) << dom.err;
    EXPECT_EQ(dom.err.find("ERROR:CONSOLE"), std::string::npos) << dom.err;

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
