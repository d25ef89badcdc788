// Whole lines to any number of streams, each line begun with a prefix asked
// for as the line starts: the analyzer's per-sample lines, named by file and
// sample, for --verbose (standard error) and --log (a file). A line may be
// reworded on its way (a sample's failure line becomes its outcome's
// sentence).
#ifndef ZENTRIMO_PIPELINE_PREFIXEDLINES_H
#define ZENTRIMO_PIPELINE_PREFIXEDLINES_H

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace zentrimo {

class PrefixedLines : public std::streambuf {
public:
    // No target: every line is dropped (the analyzer's lines when neither
    // --verbose nor --log asks for them).
    // `reword`, when given, returns the text that stands for a line (without
    // its line end); it is asked with the prefix, when the line is complete.
    PrefixedLines(std::vector<std::ostream*> targets, std::function<std::string()> prefix,
                  std::function<std::string(const std::string&)> reword = {});
    ~PrefixedLines() override;

protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    void endLine();

    std::vector<std::ostream*> targets_;
    std::function<std::string()> prefix_;
    std::function<std::string(const std::string&)> reword_;
    std::string line_;
};

}  // namespace zentrimo

#endif
