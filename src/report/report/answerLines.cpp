/*
 * Turns the rows of the condition tests into one line of text each, and lists the reference
 * targets after them. answerLines keeps the table's order, skips some rows, and passes each
 * remaining row to answerLine. answerLine writes the target, then either the fold with its
 * interval or the reason there is none, then the adjusted p or why it is missing, then the counts.
 * Every name passes through shown() before it joins a line. Folds come from foldOf, so a fold
 * outside the range of double is reported as missing, never printed as inf or 0.
 */
#include "report/answerLines.h"

#include "fit/portableMath.h"
#include "report/readableNumbers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zentrimo::report {

namespace {

bool flagged(const TestRow& row, TestFlag flag) {
    return std::find(row.flags.begin(), row.flags.end(), flag) != row.flags.end();
}

// A name on a line: control characters as "?", so the line stays one.
std::string shown(const std::string& name) {
    std::string text;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise compare
    // below 0x20 and become '?'. Bytes from 0x80 upward are kept, so multi-byte names stay whole.
    for (char c : name) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return text;
}

// 2^log2 where it is a positive finite number; NaN otherwise (no value, an
// infinity, or beyond the range of double either way).
double foldOf(double log2) {
    const double fold = pmath::exp2(log2);
    // exp2(1100) overflows to infinity and exp2(-1100) underflows to 0, so both return NaN here.
    return std::isfinite(fold) && fold > 0 ? fold : std::nan("");
}

bool scientific(const std::string& text) { return text.find('e') != std::string::npos; }

// Why a row has no fold, in words.
std::string noFoldReason(const TestRow& row) {
    if (row.n == 0) return shown(row.condition) + " has no sample with a value";
    if (row.nControl == 0) return shown(row.control) + " has no sample with a value";
    // This check comes before the finite test so that an infinite input value is named as such
    // rather than as a range problem.
    if (std::isinf(row.log2Fold) || row.reason == "a value is infinite") return "a value is infinite";
    // A finite log2 fold only reaches this case when foldOf rejected 2^log2, for example a log2
    // fold of 2000.
    if (std::isfinite(row.log2Fold)) return "beyond the range of numbers";
    return "no difference of means";
}

}  // namespace

std::string answerLine(const TestRow& row) {
    std::string line = shown(row.target) + ": ";
    const double fold = std::isfinite(row.log2Fold) ? foldOf(row.log2Fold) : std::nan("");
    if (std::isnan(fold)) {
        line += shown(row.condition) + " vs " + shown(row.control) + ": no fold (" + noFoldReason(row) + ")";
    } else {
        line += shown(row.condition) + " " + foldText(fold) + "x " + shown(row.control);
        const double low = foldOf(row.log2FoldLow);
        const double high = foldOf(row.log2FoldHigh);
        if (std::isnan(low) || std::isnan(high)) {
            // rfind with position 0 tests whether the test name starts with "Mann-Whitney".
            const bool rankTest = row.test.rfind("Mann-Whitney", 0) == 0;
            line += rankTest ? " (no interval with a rank test)" : " (no interval)";
        } else {
            const std::string lowText = foldText(low);
            const std::string highText = foldText(high);
            // Ends such as 3.0e-07 are joined by " to ", because "-" after an exponent would read
            // as a minus sign.
            line += " (" + lowText + (scientific(lowText) || scientific(highText) ? " to " : "-") + highText + ")";
        }
    }
    if (std::isfinite(row.pAdjusted)) {
        line += ", adjusted p " + answerPValueText(row.pAdjusted);
    } else {
        line += ", no p";
        if (!row.reason.empty()) line += ": " + row.reason;
    }
    line += ", n " + std::to_string(row.n) + " vs " + std::to_string(row.nControl);
    if (flagged(row, TestFlag::notNormalised)) line += ", not normalised";
    return line;
}

std::vector<std::string> answerLines(const ConditionTests& tests) {
    std::vector<std::string> lines;
    for (const TestRow& row : tests.rows) {
        // Rows whose condition is "*" and rows flagged as reference get no line.
        if (row.condition == "*" || flagged(row, TestFlag::reference)) continue;
        lines.push_back(answerLine(row));
    }
    return lines;
}

std::string referencesLine(const Quantification& q, const ConditionTests& tests, const ReferenceStability* stability) {
    if (tests.rows.empty() || !q.normalised || q.references.empty()) return "";
    std::string line = q.references.size() == 1 ? "reference, not tested: " : "references, not tested: ";
    bool measured = false;
    for (std::size_t k = 0; k < q.references.size(); ++k) {
        const std::string& reference = q.references[k];
        line += (k > 0 ? ", " : "") + shown(reference);
        if (stability == nullptr || stability->steps.empty()) continue;
        // Only the first step of the stability results is searched, and every matching entry with
        // a finite M adds its own M.
        for (const StabilityValue& v : stability->steps.front().values) {
            if (v.target != reference || !std::isfinite(v.m)) continue;
            line += " (M " + fixedDecimals(v.m, 3) + ")";
            measured = true;
        }
    }
    // With no stability given, the line points to --genorm. With stability given but no M found
    // for any reference, it says which of the two cases applies.
    if (stability == nullptr) {
        line += q.references.size() == 1 ? " (--genorm gives its stability)" : " (--genorm gives their stability)";
    } else if (!measured) {
        line += stability->steps.empty() ? " (no stability measured)" : " (not among the stability candidates)";
    }
    return line;
}

}  // namespace zentrimo::report
