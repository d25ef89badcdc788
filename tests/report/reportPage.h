// Reading a written report page in the report tests.
#ifndef ZENTRIMO_TESTS_REPORT_REPORTPAGE_H
#define ZENTRIMO_TESTS_REPORT_REPORTPAGE_H

#include <cstddef>
#include <string>

namespace zentrimo::test {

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
