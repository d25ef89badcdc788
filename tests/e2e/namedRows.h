// A tab-separated table with a header line (the quantities' tables) as rows
// of cells named by their column, for the end-to-end suites.
#ifndef ZENTRIMO_TESTS_E2E_NAMEDROWS_H
#define ZENTRIMO_TESTS_E2E_NAMEDROWS_H

#include "support/tables.h"

#include <map>
#include <string>
#include <vector>

namespace zentrimo::test {

using NamedRow = std::map<std::string, std::string>;

inline std::vector<NamedRow> namedRows(const std::string& text) {
    const Table table = splitTable(text);
    std::vector<NamedRow> rows;
    for (std::size_t line = 1; line < table.size(); ++line) {
        NamedRow row;
        for (std::size_t c = 0; c < table[0].size() && c < table[line].size(); ++c) row[table[0][c]] = table[line][c];
        rows.push_back(row);
    }
    return rows;
}

inline double number(const NamedRow& row, const std::string& column) { return std::stod(row.at(column)); }

}  // namespace zentrimo::test

#endif
