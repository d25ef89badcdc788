// zentrimo_docs: keeps what the table of options makes outside the program in
// step with it: the manual's OPTIONS section (docs/zentrimo.1) and the page's
// option data (web/page/options.js), both committed.
//
//   zentrimo_docs check SOURCE_DIR   exit 1, naming each file that differs
//   zentrimo_docs write SOURCE_DIR   rewrite both from the table
//   zentrimo_docs manual | page      print the one or the other
#include "app/optionTable.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kManual = "docs/zentrimo.1";
constexpr const char* kPageData = "web/page/options.js";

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

// The manual with its OPTIONS section (".SH OPTIONS" up to the next ".SH")
// made from the table; empty when the page has no such section.
std::string manualFromTable(const std::string& page) {
    const std::size_t start = page.find("\n.SH OPTIONS\n");
    if (start == std::string::npos) return "";
    const std::size_t end = page.find("\n.SH ", start + 1);
    if (end == std::string::npos) return "";
    return page.substr(0, start + 1) + zentrimo::manualOptionSection() + page.substr(end + 1);
}

int usage() {
    std::cerr << "usage: zentrimo_docs check|write SOURCE_DIR\n       zentrimo_docs manual|page\n";
    return 64;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 2 && mode == "manual") {
        std::cout << zentrimo::manualOptionSection();
        return 0;
    }
    if (argc == 2 && mode == "page") {
        std::cout << zentrimo::pageOptionData();
        return 0;
    }
    if (argc != 3 || (mode != "check" && mode != "write")) return usage();
    const std::string top = std::string(argv[2]) + "/";
    std::string manual;
    if (!readFile(top + kManual, manual)) {
        std::cerr << "zentrimo_docs: " << top << kManual << " cannot be read\n";
        return 1;
    }
    const std::string wanted[] = {manualFromTable(manual), zentrimo::pageOptionData()};
    const char* files[] = {kManual, kPageData};
    if (wanted[0].empty()) {
        std::cerr << "zentrimo_docs: " << top << kManual << " has no section .SH OPTIONS followed by another .SH\n";
        return 1;
    }
    int status = 0;
    for (int k = 0; k < 2; ++k) {
        std::string now;
        const bool read = readFile(top + files[k], now);
        if (read && now == wanted[k]) continue;
        if (mode == "write") {
            if (!writeFile(top + files[k], wanted[k])) {
                std::cerr << "zentrimo_docs: " << top << files[k] << " cannot be written\n";
                status = 1;
            } else {
                std::cout << "zentrimo_docs: wrote " << top << files[k] << "\n";
            }
            continue;
        }
        std::cerr << "zentrimo_docs: " << files[k]
                  << (k == 0 ? "'s OPTIONS section" : "") << " differs from what the table of options"
                  << " (app/optionTable.cpp, app/manualText.cpp) makes. Edit the table, not the file, then"
                  << " regenerate in the source folder with\n"
                  << "  cmake --build BUILD --target zentrimo_docs && BUILD/zentrimo_docs write .\n";
        status = 1;
    }
    return status;
}
