// Small plates and scratch folders for the plate tests.
//
// The synthetic curves follow y = 1 + amplitude / (1 + (cycle / x0)^-8) plus a
// tiny deterministic wobble, over 40 cycles: a clean sigmoid that the analyzer
// fits in a few milliseconds, with a flat start, an exponential phase and a
// plateau, so every sample is analysed (status 0).
#ifndef ZENTRIMO_TESTS_PLATE_SYNTHETICPLATE_H
#define ZENTRIMO_TESTS_PLATE_SYNTHETICPLATE_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace zentrimo_test {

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

inline std::vector<std::vector<std::string>> transpose(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::vector<std::string>> out(rows.empty() ? 0 : rows[0].size());
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) out[c].push_back(row[c]);
    }
    return out;
}

// Tab-separated text, one line feed after every line.
inline std::string plateText(const std::vector<std::vector<std::string>>& rows, const char* lineEnd = "\n") {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += '\t';
            text += row[c];
        }
        text += lineEnd;
    }
    return text;
}

// Two samples of one replicate group and one sample of another group, all of
// gene G.
inline std::vector<Curve> threeCurves() { return {{"G_A_1", 20.0, 10.0}, {"G_A_2", 21.0, 10.0}, {"G_B_1", 19.0, 9.0}}; }

// A folder of its own under the system's temporary directory, removed with
// everything in it when the test ends.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() /
                ("zentrimo-plate-" + std::to_string(::getpid()) + "-" + std::to_string(tick) + "-" +
                 std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Names of everything in the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Cuts a text at its line feeds; the part after the last line feed is the
// last element (empty when the text ends with a line feed).
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

inline std::vector<std::string> splitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    cells.push_back(line.substr(start));
    return cells;
}

}  // namespace zentrimo_test

#endif
