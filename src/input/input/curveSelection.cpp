/*
 * Explains why a selection of ids took no curve. kKinds lists the four id kinds with member
 * pointers into both CurveIds and InstrumentSelection, so one loop handles experiment, run, target
 * and dye alike. optionsText writes the chosen ids as command-line options, and idsText lists the
 * distinct ids the curves have. noCurveMatches narrows the curves kind by kind in table order and
 * reports the first kind that leaves none.
 */
#include "input/curveSelection.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace zentrimo {

namespace {

// One kind of id: its option, its name in messages and where a curve and the
// selection keep it.
struct IdKind {
    const char* option;
    const char* one;
    const char* many;
    // Member pointers: `curve->*ofCurve` and `selection.*ofSelection` read this kind's id.
    std::string CurveIds::*ofCurve;
    std::string InstrumentSelection::*ofSelection;
};

// The order matters: noCurveMatches narrows in it, and optionsText with a count of k prints only
// the first k kinds.
const IdKind kKinds[] = {
    {"--experiment", "experiment", "experiments", &CurveIds::experiment, &InstrumentSelection::experiment},
    {"--run", "run", "runs", &CurveIds::run, &InstrumentSelection::run},
    {"--target", "target", "targets", &CurveIds::target, &InstrumentSelection::target},
    {"--dye", "dye", "dyes", &CurveIds::dye, &InstrumentSelection::dye},
};

// "--run 'Run001' --target 'bACT'": the selected ids of these kinds.
std::string optionsText(const InstrumentSelection& selection, std::size_t kinds) {
    std::string text;
    for (std::size_t k = 0; k < kinds; ++k) {
        const std::string& wanted = selection.*kKinds[k].ofSelection;
        if (wanted.empty()) continue;
        if (!text.empty()) text += ' ';
        text += std::string(kKinds[k].option) + " " + shownId(wanted);
    }
    return text;
}

// "targets 'A', 'B'": the distinct ids of one kind, in file order.
std::string idsText(const IdKind& kind, const std::vector<const CurveIds*>& curves) {
    constexpr std::size_t kShown = 8;
    std::vector<std::string> ids;
    for (const CurveIds* curve : curves) {
        const std::string& id = curve->*kind.ofCurve;
        // Linear search keeps first-seen order.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    // Example: the ids {'A'} give "target 'A'"; nine distinct ids show the first eight, then ",
    // ...".
    std::string text = ids.size() == 1 ? kind.one : kind.many;
    for (std::size_t k = 0; k < ids.size() && k < kShown; ++k) text += (k == 0 ? " " : ", ") + shownId(ids[k]);
    if (ids.size() > kShown) text += ", ...";
    return text;
}

}  // namespace

// Empty text means no kind has a wanted id.
bool selectsCurves(const InstrumentSelection& selection) { return !optionsText(selection, std::size(kKinds)).empty(); }

std::string noCurveMatches(const InstrumentSelection& selection, const std::vector<CurveIds>& curves) {
    const std::string problem = "no curve matches " + optionsText(selection, std::size(kKinds));
    if (curves.empty()) return problem + "; the file has no curve with amplification data";
    std::vector<const CurveIds*> left;
    for (const CurveIds& curve : curves) left.push_back(&curve);
    // Example: with --run 'R1' --target 'X', the curves of run R1 are kept, and if none has target
    // X, their targets are listed.
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        const std::string& wanted = selection.*kKinds[k].ofSelection;
        if (wanted.empty()) continue;
        std::vector<const CurveIds*> taken;
        for (const CurveIds* curve : left) {
            if (curve->*kKinds[k].ofCurve == wanted) taken.push_back(curve);
        }
        if (taken.empty()) {
            // Only the kinds before k, which narrowed `left`, are named after "with".
            const std::string before = optionsText(selection, k);
            return problem + "; " + (before.empty() ? "" : "with " + before + " ") + "the file has " +
                   idsText(kKinds[k], left);
        }
        left = std::move(taken);
    }
    // Reached when each named id kept some curves, or when none is named.
    return problem;
}

}  // namespace zentrimo
