// Reading a written report page in the report tests.
#ifndef ZENTRIMO_TESTS_REPORT_REPORTPAGE_H
#define ZENTRIMO_TESTS_REPORT_REPORTPAGE_H

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace zentrimo::test {

// How often `what` occurs in `text`, without overlaps.
inline std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The whole page is valid UTF-8 (a browser would otherwise guess another
// encoding and show the names garbled).
inline bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        }
        i += n;
    }
    return true;
}

// Every number in the coordinates of the drawing (points, path data, line
// ends, circle centres, text positions).
inline std::vector<double> coordinates(const std::string& page) {
    std::vector<double> values;
    static const std::regex attribute(R"re( (points|d|x1|y1|x2|y2|cx|cy|x|y)="([^"]*)")re");
    static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?|[A-Za-z]+)");
    for (std::sregex_iterator a(page.begin(), page.end(), attribute), end; a != end; ++a) {
        const std::string value = (*a)[2];
        for (std::sregex_iterator n(value.begin(), value.end(), number); n != end; ++n) {
            const std::string token = n->str();
            if (token == "M" || token == "h") continue;
            // "h0" splits into "h" and "0"; any other word (nan, inf) is a fault.
            values.push_back(std::isalpha(static_cast<unsigned char>(token[0])) ? std::nan("") : std::atof(token.c_str()));
        }
    }
    return values;
}

// The element of sample `number`: from its opening tag to </figure>; empty
// when the page has no panel of that number.
inline std::string panel(const std::string& page, int number) {
    const std::string tag = "data-sample=\"" + std::to_string(number) + "\"";
    const std::size_t at = page.find(tag);
    if (at == std::string::npos) return "";
    const std::size_t start = page.rfind("<figure", at);
    return page.substr(start, page.find("</figure>", at) + 9 - start);
}

}  // namespace zentrimo::test

#endif
