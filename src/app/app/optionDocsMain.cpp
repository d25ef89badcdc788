// zentrimo_docs: keeps what the table of options makes outside the program in
// step with it: the manual's OPTIONS section (docs/zentrimo.1), the page's
// option data (web/page/options.js) and the README's option tables, all
// committed.
//
//   zentrimo_docs check SOURCE_DIR        exit 1, naming each file that differs
//   zentrimo_docs write SOURCE_DIR        rewrite them from the table
//   zentrimo_docs manual | page | readme  print the one part
#include "app/optionTable.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kManual = "docs/zentrimo.1";
constexpr const char* kPageData = "web/page/options.js";
constexpr const char* kReadme = "README.md";

bool readFile(const std::string& name, std::string& text) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return static_cast<bool>(file);
}

bool writeFile(const std::string& name, const std::string& text) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return static_cast<bool>(file);
}

// The text with the lines between `begin` (ended by its line end) and the
// first line after it that begins with `end` replaced by `part`; empty when
// the text has not both.
std::string withPart(const std::string& text, const std::string& begin, const std::string& end,
                     const std::string& part) {
    const std::size_t start = text.find(begin);
    if (start == std::string::npos) return "";
    const std::size_t stop = text.find("\n" + end, start + begin.size() - 1);
    if (stop == std::string::npos) return "";
    return text.substr(0, start + begin.size()) + part + text.substr(stop + 1);
}

// A committed file and what the table makes of it: the whole file, or a part
// of it between two lines it must hold.
struct Product {
    const char* file;
    const char* part;  // "'s OPTIONS section", or "" for the whole file
    const char* begin = nullptr;
    const char* end = nullptr;
    std::string (*make)() = nullptr;
};

const Product kProducts[] = {
    {kManual, "'s OPTIONS section", "\n.SH OPTIONS\n", ".SH ",
     [] { return zentrimo::manualOptionSection().substr(std::string(".SH OPTIONS\n").size()); }},
    {kPageData, "", nullptr, nullptr, zentrimo::pageOptionData},
    {kReadme, "'s option tables", zentrimo::kReadmeOptionsBegin, zentrimo::kReadmeOptionsEnd,
     zentrimo::readmeOptionTables},
};

int usage() {
    std::cerr << "usage: zentrimo_docs check|write SOURCE_DIR\n       zentrimo_docs manual|page|readme\n";
    return 64;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 2 && (mode == "manual" || mode == "page" || mode == "readme")) {
        std::cout << (mode == "manual" ? zentrimo::manualOptionSection()
                      : mode == "page" ? zentrimo::pageOptionData()
                                       : zentrimo::readmeOptionTables());
        return 0;
    }
    if (argc != 3 || (mode != "check" && mode != "write")) return usage();
    const std::string top = std::string(argv[2]) + "/";
    int status = 0;
    for (const Product& product : kProducts) {
        const std::string path = top + product.file;
        std::string now;
        const bool read = readFile(path, now);
        std::string wanted = product.make();
        if (product.begin) {
            if (!read) {
                std::cerr << "zentrimo_docs: " << path << " cannot be read\n";
                status = 1;
                continue;
            }
            wanted = withPart(now, product.begin, product.end, wanted);
            if (wanted.empty()) {
                std::cerr << "zentrimo_docs: " << path << " lacks the lines around its" << product.part + 2 << "\n";
                status = 1;
                continue;
            }
        }
        if (read && now == wanted) continue;
        if (mode == "write") {
            if (!writeFile(path, wanted)) {
                std::cerr << "zentrimo_docs: " << path << " cannot be written\n";
                status = 1;
            } else {
                std::cout << "zentrimo_docs: wrote " << path << "\n";
            }
            continue;
        }
        std::cerr << "zentrimo_docs: " << product.file << product.part << " differs from what the table of options"
                  << " (app/optionTable.cpp, app/manualText.cpp) makes. Edit the table, not the file, then"
                  << " regenerate in the source folder with\n"
                  << "  cmake --build BUILD --target zentrimo_docs && BUILD/zentrimo_docs write .\n";
        status = 1;
    }
    return status;
}
