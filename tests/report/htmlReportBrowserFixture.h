// Chromium run headless on a report page the built program wrote into a
// scratch folder: its DOM dumped, its screenshots decoded (8-bit RGB or RGBA
// PNG, with zlib), and the count of a piece of text in what it gave back.
#ifndef ZENTRIMO_TESTS_REPORT_HTMLREPORTBROWSERFIXTURE_H
#define ZENTRIMO_TESTS_REPORT_HTMLREPORTBROWSERFIXTURE_H

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace htmlReportBrowserFixture {

namespace fs = std::filesystem;

inline bool chromiumInstalled() {
    return zentrimo::test::runProgram("sh", {"-c", "command -v chromium"}).exitStatus == 0;
}

inline std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Headless, offline and without a profile of its own: nothing reaches the
// network and nothing of an earlier run is reused.
// clang-format off
inline zentrimo::test::ProcessRun chromium(const zentrimo::test::Scratch& scratch, const std::string& profile, std::vector<std::string> extra) {
    std::vector<std::string> arguments = {
        "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + scratch.file(profile).string(), "--enable-logging=stderr", "--v=0"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    zentrimo::test::RunOptions options;
    options.timeoutSeconds = 120;
    return scratch.run("chromium", arguments, options);
}

inline std::uint32_t bigEndian(const std::string& s, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

inline int paeth(int a, int b, int c) {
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
// clang-format on

inline Image decodePng(const std::string& png) {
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
inline zentrimo::test::ProcessRun writeReport(const zentrimo::test::Scratch& scratch, const std::string& dataFile) {
    const std::string name = fs::path(dataFile).filename().string();
    zentrimo::test::copyData(dataFile, scratch.file(name));
    return scratch.zentrimo({"-q", "--report", "report.html", "-o", "r.tsv", name});
}

inline std::string urlOf(const zentrimo::test::Scratch& scratch, const std::string& page) {
    return "file://" + scratch.file(page).string();
}

// The DOM chromium builds from a page, serialized: one browser start, which
// every check of that page shares (each start costs seconds, more under the
// sanitizers).
inline zentrimo::test::ProcessRun dumpDom(const zentrimo::test::Scratch& scratch, const std::string& page) {
    return chromium(scratch, "profile-dom-" + page, {"--dump-dom", urlOf(scratch, page)});
}

}  // namespace htmlReportBrowserFixture

#endif
