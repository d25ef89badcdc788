// The exit status of each kind of problem: the process has always ended with
// these numbers, scripts test for them, and two kinds sharing one would make
// a refused command line and an unreadable export look alike.
#include "base/problem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using zentrimo::ProblemKind;

struct KindCase {
    ProblemKind kind;
    int exit;
};

constexpr KindCase kKinds[] = {
    {ProblemKind::none, 0},
    {ProblemKind::usage, 64},
    {ProblemKind::unreadableData, 65},
    {ProblemKind::inputNotRead, 14},
    {ProblemKind::outputNotWritten, 13},
    {ProblemKind::outOfMemory, 70},
};

// Whether the help and the manual list this exit status: from the run
// status table, or one of the statuses that do not come from a run status.
bool documented(int exit) {
    const auto& table = zentrimo::kStatusMeanings;
    return exit == zentrimo::kUsageErrorExit || exit == zentrimo::kUnreadableInstrumentData ||
           exit == zentrimo::kOutOfMemoryExit ||
           std::any_of(table.begin(), table.end(), [exit](const auto& entry) { return entry.exitStatus == exit; });
}

TEST(problem, eachKindEndsWithItsOwnDocumentedExitStatus) {
    std::set<int> seen;
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.exit);
        EXPECT_EQ(zentrimo::problemExitStatus(c.kind), c.exit);
        EXPECT_TRUE(documented(c.exit));
        EXPECT_TRUE(seen.insert(c.exit).second) << "two kinds share an exit status";
    }
}

}  // namespace
