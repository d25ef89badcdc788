/*
 * Splits text into cells and lines as string_views into the caller's text, so that text must
 * outlive them; nonBlankLines gathers what NonBlankLineReader yields one at a time.
 */
#include "base/tabText.h"

namespace zentrimo {

std::string cellText(std::string_view text) {
    std::string cell(text);
    for (char& c : cell) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return cell;
}

std::vector<std::string_view> tabCells(std::string_view line) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    // Each tab closes a cell, so n tabs give n+1 cells: "a\t\tb" gives "a", "", "b".
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    cells.push_back(line.substr(start));
    return cells;
}

bool NonBlankLineReader::next(std::size_t& number, std::string_view& line) {
    while (!text_.empty()) {
        const std::size_t end = text_.find('\n');
        line = text_.substr(0, end);
        text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
        // Blank lines are counted too, so each number matches the file's own line.
        ++number_;
        // Only one trailing CR goes, so "a\r\r\n" keeps one CR.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") != std::string_view::npos) {
            number = number_;
            return true;
        }
    }
    return false;
}

std::vector<std::pair<std::size_t, std::string_view>> nonBlankLines(std::string_view text) {
    std::vector<std::pair<std::size_t, std::string_view>> lines;
    NonBlankLineReader reader(text);
    std::size_t number = 0;
    std::string_view line;
    while (reader.next(number, line)) lines.emplace_back(number, line);
    return lines;
}

}  // namespace zentrimo
