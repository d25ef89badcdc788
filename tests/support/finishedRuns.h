// Finished runs made from analyzers the tests fill by hand or run: the
// writers read a FinishedRun, and these hand them one.
#ifndef ZENTRIMO_TESTS_SUPPORT_FINISHEDRUNS_H
#define ZENTRIMO_TESTS_SUPPORT_FINISHEDRUNS_H

#include "analysis/Zentrimo.h"
#include "output/finishedRun.h"
#include "pipeline/analyzePlate.h"

#include <optional>
#include <utility>

namespace zentrimo::test {

// The run of a copy of `analyzer` (which stays as it is) with the origins of
// its samples; its plate read by row when `byRow`, and with `quant` as its
// quantities.
inline FinishedRun finished(const Zentrimo& analyzer, SampleOrigins origins = {}, bool byRow = false,
                            std::optional<QuantRun> quant = std::nullopt) {
    Zentrimo copy(analyzer);
    FinishedRun run = finishRun(copy, std::move(origins));
    run.iDirection = byRow ? 1 : 0;
    run.quant = std::move(quant);
    return run;
}

}  // namespace zentrimo::test

#endif
