#include "pipeline/prefixedLines.h"

#include "base/unicodeText.h"

#include <utility>

namespace zentrimo {

PrefixedLines::PrefixedLines(std::vector<std::ostream*> targets, std::function<std::string()> prefix,
                             std::function<std::string(const std::string&)> reword)
    : targets_(std::move(targets)), prefix_(std::move(prefix)), reword_(std::move(reword)) {}

// A last line without its line end is still a line.
PrefixedLines::~PrefixedLines() {
    if (!line_.empty()) endLine();
}

void PrefixedLines::endLine() {
    // The prefix is asked for when the line is complete: the analyzer has
    // set the sample it is about by then, also when a worker analysed it.
    const std::string prefix = targets_.empty() ? std::string() : prefix_();
    if (reword_ && !targets_.empty()) line_ = reword_(line_);
    for (std::ostream* target : targets_) {
        *target << shownOnTerminal(prefix + line_) << '\n';
        target->flush();
    }
    line_.clear();
}

int PrefixedLines::overflow(int c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (targets_.empty()) return c;
    if (traits_type::to_char_type(c) == '\n') {
        endLine();
    } else {
        line_ += traits_type::to_char_type(c);
    }
    return c;
}

std::streamsize PrefixedLines::xsputn(const char* text, std::streamsize count) {
    if (targets_.empty()) return count;
    for (std::streamsize k = 0; k < count; ++k) {
        if (text[k] == '\n') {
            endLine();
        } else {
            line_ += text[k];
        }
    }
    return count;
}

}  // namespace zentrimo
