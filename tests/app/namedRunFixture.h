// The plates the named runs of the built program read and their expected
// outputs, and the readers of what --verbose writes: its lines in the
// positional form's words, the error lines apart from the others.
#ifndef ZENTRIMO_TESTS_APP_NAMEDRUNFIXTURE_H
#define ZENTRIMO_TESTS_APP_NAMEDRUNFIXTURE_H

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "output/runOutcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace namedRun {

using zentrimo::test::ProcessRun;
using zentrimo::test::RunOptions;
using zentrimo::test::Scratch;
using Values = std::vector<std::string>;

inline std::string platePath(const std::string& plate) {
    const std::string inData = plate + ".tsv";
    return zentrimo::test::readFile(zentrimo::test::dataPath(inData)).empty() ? "golden/" + inData : inData;
}
inline std::string plateText(const std::string& plate) {
    return zentrimo::test::readFile(zentrimo::test::dataPath(platePath(plate)));
}
inline std::string golden(const std::string& plate, const std::string& suffix) {
    return zentrimo::test::readFile(zentrimo::test::dataPath("golden/" + plate + "." + suffix));
}

inline Values replaced(Values values, const std::map<std::string, std::string>& names) {
    for (std::string& value : values) {
        const auto found = names.find(value);
        if (found != names.end()) value = found->second;
    }
    return values;
}

// Lines of `text` that begin with "Error found!" and those that do not.
inline void splitErrorLines(const std::string& text, std::string& errors, std::string& others) {
    for (const std::string& line : zentrimo::test::splitLines(text)) {
        (line.rfind("Error found!", 0) == 0 ? errors : others) += line + "\n";
    }
}

// A line of the named form in the positional form's words: a failed
// sample's outcome and sentence stand where the positional form writes its
// "Error found! ..." line (a plate table has no negative controls).
inline std::string positionalWords(const std::string& line) {
    for (const zentrimo::OutcomeText& outcome : zentrimo::kOutcomeTexts) {
        if (line == zentrimo::failureLine(outcome.status, false)) return zentrimo::sampleFailureLine(outcome.status);
    }
    return line;
}

// The lines --verbose wrote about `file`, without their "zentrimo: FILE: "
// and "sample N: " beginnings and in the positional form's words; the
// summary line is left out.
inline std::string verboseLines(const std::string& err, const std::string& file, const std::string& summary) {
    const std::string prefix = "zentrimo: " + file + ": ";
    std::string lines;
    for (const std::string& line : zentrimo::test::splitLines(err)) {
        if (line == summary) continue;
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        std::string rest = line.substr(std::min(prefix.size(), line.size()));
        if (rest.rfind("sample ", 0) == 0) rest = positionalWords(rest.substr(rest.find(": ") + 2));
        lines += rest + "\n";
    }
    return lines;
}

}  // namespace namedRun

#endif
