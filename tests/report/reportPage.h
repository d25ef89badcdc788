// Reading a written report page in the report tests.
#ifndef ZENTRIMO_TESTS_REPORT_REPORTPAGE_H
#define ZENTRIMO_TESTS_REPORT_REPORTPAGE_H

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace zentrimo::test {

const double kNan = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();
// How the page writes a missing value, and a value with its standard error.
const std::string kDash = "\xE2\x80\x93";
const std::string kPlusMinus = " \xC2\xB1 ";

// A number rounded for reading as the page writes it: its full value in the
// tooltip.
inline std::string shown(const std::string& full, const std::string& readable) {
    return "<span title=\"" + full + "\">" + readable + "</span>";
}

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

// The absolute positions a path's data visits, each x and y in turn: "M"
// and "l" pairs, "m" and "l" steps relative to the current point (the
// compact paths of the sample plots), "h" / "H" and "v" / "V" the one
// coordinate they change (so a dot "M20,60h0" is 20, 60, 20).
// A word that is not a command (nan, inf) is a NaN.
inline void pathPositions(const std::string& d, std::vector<double>& values) {
    static const std::regex token(R"(-?[0-9]*\.?[0-9]+|[A-Za-z]+)");
    std::vector<double> numbers;
    char command = 'M';
    double x = 0, y = 0;
    const auto flush = [&] {
        const bool relative = command == 'm' || command == 'l' || command == 'h' || command == 'v';
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        std::size_t k = 0;
        while (k < numbers.size()) {
            if (kind == 'H') {
                x = relative ? x + numbers[k] : numbers[k];
                values.push_back(x);
                ++k;
            } else if (kind == 'V') {
                y = relative ? y + numbers[k] : numbers[k];
                values.push_back(y);
                ++k;
            } else {
                const double second = k + 1 < numbers.size() ? numbers[k + 1] : std::nan("");
                x = relative ? x + numbers[k] : numbers[k];
                y = relative ? y + second : second;
                values.push_back(x);
                values.push_back(y);
                k += 2;
            }
        }
        numbers.clear();
    };
    for (std::sregex_iterator n(d.begin(), d.end(), token), end; n != end; ++n) {
        const std::string t = n->str();
        if (std::isalpha(static_cast<unsigned char>(t[0]))) {
            if (t.size() == 1 && std::string("MmLlHhVv").find(t[0]) != std::string::npos) {
                flush();
                command = t[0];
                continue;
            }
            numbers.push_back(std::nan(""));
            continue;
        }
        numbers.push_back(std::atof(t.c_str()));
    }
    flush();
}

// Every number in the coordinates of the drawing (points, path data as the
// positions it visits, line ends, circle centres, text positions).
inline std::vector<double> coordinates(const std::string& page) {
    std::vector<double> values;
    static const std::regex attribute(R"re( (points|d|x1|y1|x2|y2|cx|cy|x|y)="([^"]*)")re");
    static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?|[A-Za-z]+)");
    for (std::sregex_iterator a(page.begin(), page.end(), attribute), end; a != end; ++a) {
        const std::string value = (*a)[2];
        if ((*a)[1] == "d") {
            pathPositions(value, values);
            continue;
        }
        for (std::sregex_iterator n(value.begin(), value.end(), number); n != end; ++n) {
            const std::string token = n->str();
            // Any word (nan, inf) is a fault.
            values.push_back(std::isalpha(static_cast<unsigned char>(token[0])) ? std::nan("")
                                                                                : std::atof(token.c_str()));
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
