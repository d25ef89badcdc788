/*
 * Builds what a study asks of a run on top of a quantification: standard curves from the standard
 * reactions and the absolute quantities read from them, per-target tests between conditions with
 * Benjamini-Hochberg adjustment, the gathering and display of sample annotations, and the
 * stability of reference candidates. standardCurves needs the reactions and a by-gene
 * quantification that supplies each target's efficiency, and addAbsoluteQuantities then writes
 * into a quantification's rows from those curves. conditionTests and candidateStability read only
 * the rows, targets, samples and references of a finished quantification. Every refusal is a
 * one-line text returned in a problem field rather than thrown.
 */
#include "quant/experiment.h"

#include "base/enumText.h"

#include "base/sampleType.h"
#include "quant/conditionTests.h"
#include "quant/quantDetail.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo {

namespace {

// A linear search, so the list keeps first-appearance order without duplicates; the time grows
// with the square of the distinct values.
template <typename T>
void addOnce(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

using quantDetail::nameList;
using quantDetail::quoted;

// The names as the refusals list them, "none" for none.
std::string quotedList(const std::vector<std::string>& names) { return names.empty() ? "none" : nameList(names); }

// A name or value of an annotation on a line: control characters as "?",
// an empty one as ''.
std::string shownText(const std::string& text) {
    if (text.empty()) return "''";
    std::string shown;
    // The cast keeps bytes of 0x80 and above (UTF-8) as they are; with a signed char they would
    // compare below 0x20 and be replaced.
    for (char c : text) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return shown;
}

// The value of a row that the tests compare: normalised when references
// normalise the run.
double testedValue(const QuantRow& row, bool normalised) { return normalised ? row.log2Nrq : row.log2Rq; }

}  // namespace

std::vector<StandardCurve> standardCurves(const std::vector<QuantReaction>& reactions,
                                          const Quantification& methodEfficiencies) {
    // Inputs stay in order of the target's first standard; inputOf maps a target to its place in
    // inputs.
    std::vector<StandardCurveInput> inputs;
    std::map<std::string, std::size_t> inputOf;
    for (const QuantReaction& r : reactions) {
        // A standard contributes only when it is kept, typed std and carries a quantity.
        if (r.excluded || sampleTypeOf(r.type) != SampleType::standard || !r.quantity) continue;
        const auto [at, added] = inputOf.emplace(r.target, inputs.size());
        if (added) {
            StandardCurveInput input;
            input.target = r.target;
            input.unit = r.unit;
            inputs.push_back(std::move(input));
        }
        StandardCurveInput& input = inputs[at->second];
        // The unit comes from the first standard of the target that has one, since the first
        // standard's unit may be empty.
        if (input.unit.empty()) input.unit = r.unit;
        // An unanalysed standard still becomes a point, with a NaN CT, so the curve lists it.
        input.points.push_back({r.name, *r.quantity, r.analysed ? r.ct : std::nan("")});
    }
    std::vector<StandardCurve> curves;
    for (StandardCurveInput& input : inputs) {
        // The first row of the target in the by-gene quantification gives the method efficiency;
        // later rows of it are ignored.
        for (const QuantRow& row : methodEfficiencies.rows) {
            if (row.target != input.target) continue;
            input.methodEfficiency = row.efficiency;
            input.methodEfficiencySe = row.efficiencySe;
            break;
        }
        curves.push_back(fitStandardCurve(input));
    }
    return curves;
}

void addAbsoluteQuantities(Quantification& quantification, const std::vector<StandardCurve>& curves) {
    for (QuantRow& row : quantification.rows) {
        // Standards keep their given quantity, and rows of a target without a curve are left
        // untouched.
        if (sampleTypeOf(row.type) == SampleType::standard) continue;
        const auto curve = std::find_if(curves.begin(), curves.end(),
                                        [&row](const StandardCurve& c) { return c.target == row.target; });
        if (curve == curves.end()) continue;
        // The quantity is read from the row's mean CT, with its replicate count passed along for
        // the interval.
        const CurveQuantity read = quantityFromCurve(*curve, row.ctMean, row.n);
        row.quantity = read.quantity;
        row.quantityLow = read.low;
        row.quantityHigh = read.high;
        if (std::find(read.flags.begin(), read.flags.end(), CurveFlag::outsideCurveRange) != read.flags.end()) {
            row.flags.push_back(QuantFlag::outsideCurveRange);
            // The flags are re-sorted by enum value so outsideCurveRange lands in its usual place
            // among any flags already there.
            std::sort(row.flags.begin(), row.flags.end(),
                      [](QuantFlag a, QuantFlag b) { return static_cast<int>(a) < static_cast<int>(b); });
        }
    }
}

const char* testFlagName(TestFlag flag) {
    static const std::array<EnumText<TestFlag>, 3> names = {{
        {TestFlag::singleSample, "single-sample"},
        {TestFlag::notNormalised, "not-normalised"},
        {TestFlag::reference, "reference"},
    }};
    return entryOf(names, flag).name;
}

namespace {

constexpr const char* kReferenceNotTested = "a reference target: it normalises the others, so it is not tested";

TestRow rowOf(const std::string& target, const std::string& condition, const std::string& control) {
    TestRow row;
    row.target = target;
    row.condition = condition;
    row.control = control;
    return row;
}

// What a test that ran gives every row: its method, statistic, degrees of
// freedom, p-value and the reason a p-value is missing.
template <typename Test>
void takeTest(TestRow& row, const Test& test, double df) {
    row.test = test.method;
    row.statistic = test.statistic;
    row.df = df;
    row.p = test.p;
    row.reason = test.reason;
}

// The row is moved into the table, so the caller must not use it afterwards.
void finishRow(TestRow& row, const Quantification& q, ConditionTests& tests) {
    if (!q.normalised) row.flags.push_back(TestFlag::notNormalised);
    tests.rows.push_back(std::move(row));
}

}  // namespace

ConditionTests conditionTests(const Quantification& q, const std::optional<std::string>& control, bool nonparametric) {
    ConditionTests tests;
    for (const QuantRow& row : q.rows) {
        if (!row.condition.empty()) addOnce(tests.conditions, row.condition);
    }
    // A named control that no row carries refuses the whole test table: problem is set and rows
    // stay empty.
    if (control && std::find(tests.conditions.begin(), tests.conditions.end(), *control) == tests.conditions.end()) {
        tests.problem =
            "control " + quoted(*control) + " is not a condition of this run; " +
            (tests.conditions.empty() ? std::string("it has none (a design's condition column or --condition PROPERTY "
                                                    "gives them)")
                                      : "its conditions are " + nameList(tests.conditions));
        return tests;
    }
    // With fewer than two conditions there is nothing to compare: no rows, and control stays
    // empty.
    if (tests.conditions.size() < 2) return tests;
    // Without a given control the first condition seen is the control, e.g. rows in the order
    // ctrl, drugA, drugB make ctrl the control.
    tests.control = control.value_or(tests.conditions.front());
    tests.controlGiven = control.has_value();

    for (const std::string& target : q.targets) {
        std::map<std::string, std::vector<double>> values;  // condition -> the samples' values
        for (const QuantRow& row : q.rows) {
            if (row.target != target || row.condition.empty()) continue;
            const double value = testedValue(row, q.normalised);
            // NaN values are dropped, so every n below counts the samples with a value.
            if (!std::isnan(value)) values[row.condition].push_back(value);
        }
        // operator[] inserts an empty list for a control without values here; std::map never
        // invalidates references on insertion, so this stays valid while later values[condition]
        // calls add entries.
        const std::vector<double>& controlValues = values[tests.control];
        // A reference's normalised values are not a finding: 0 with one
        // reference, mirrors of the others' with several. Its rows keep
        // the table's shape and say why they hold no test.
        if (q.normalised && std::find(q.references.begin(), q.references.end(), target) != q.references.end()) {
            const auto untested = [&](const std::string& condition, std::size_t n) {
                TestRow row = rowOf(target, condition, tests.control);
                row.n = n;
                row.nControl = controlValues.size();
                row.flags.push_back(TestFlag::reference);
                row.reason = kReferenceNotTested;
                finishRow(row, q, tests);
            };
            std::size_t all = 0;
            for (const std::string& condition : tests.conditions) {
                all += values[condition].size();
                if (condition != tests.control) untested(condition, values[condition].size());
            }
            // The overall row of a reference counts the values of every condition, the control
            // included.
            if (tests.conditions.size() > 2) untested("*", all);
            continue;
        }
        std::vector<std::vector<double>> groups;
        bool someGroupSmall = false;
        for (const std::string& condition : tests.conditions) {
            groups.push_back(values[condition]);
            // Every group, the control included, decides whether the overall test can run.
            someGroupSmall = someGroupSmall || values[condition].size() < 2;
            if (condition == tests.control) continue;
            TestRow row = rowOf(target, condition, tests.control);
            const std::vector<double>& conditionValues = values[condition];
            const TwoGroupTest test = nonparametric ? mannWhitneyTest(conditionValues, controlValues)
                                                    : welchTTest(conditionValues, controlValues);
            row.n = test.nCondition;
            row.nControl = test.nControl;
            row.log2Fold = test.difference;
            // The fold difference is kept even when too few samples leave the test out; only the
            // interval and p need two of each.
            if (row.n < 2 || row.nControl < 2) {
                row.flags.push_back(TestFlag::singleSample);
                row.reason = "fewer than 2 samples in the condition or the control";
            } else {
                takeTest(row, test, test.df);
                row.log2FoldLow = test.low;
                row.log2FoldHigh = test.high;
            }
            finishRow(row, q, tests);
        }
        if (tests.conditions.size() > 2) {
            TestRow row = rowOf(target, "*", tests.control);
            // As for a reference, the overall n sums all conditions, the control included.
            for (const auto& group : groups) row.n += group.size();
            row.nControl = controlValues.size();
            if (someGroupSmall) {
                row.flags.push_back(TestFlag::singleSample);
                row.reason = "a condition has fewer than 2 samples";
            } else {
                const OverallTest test = nonparametric ? kruskalWallis(groups) : welchAnova(groups);
                // The overall tests report their first degrees of freedom as the row's df.
                takeTest(row, test, test.df1);
            }
            finishRow(row, q, tests);
        }
    }
    // Over the tests of the targets of interest alone: a reference's rows
    // (which hold no p either) do not count in the number of tests.
    std::vector<double> p;
    // p stays parallel to rows; a reference row's p is forced to NaN so that it is left out of the
    // adjustment.
    for (const TestRow& row : tests.rows) {
        const bool reference = std::find(row.flags.begin(), row.flags.end(), TestFlag::reference) != row.flags.end();
        p.push_back(reference ? std::nan("") : row.p);
    }
    const std::vector<double> adjusted = benjaminiHochberg(p);
    // Copying stops at the shorter of the two lists, so a short result leaves the remaining rows'
    // pAdjusted NaN.
    for (std::size_t k = 0; k < tests.rows.size() && k < adjusted.size(); ++k) tests.rows[k].pAdjusted = adjusted[k];
    return tests;
}

// index_ keeps properties in first-appearance order, and seen_ keys each value by the property's
// place, so samples {Tissue: heart}, {Tissue: liver}, {Tissue: heart} give Tissue (heart, liver).
void AnnotationList::add(const std::vector<std::pair<std::string, std::string>>& sample) {
    for (const auto& [property, value] : sample) {
        const auto [at, added] = index_.emplace(property, list_.size());
        if (added) list_.push_back({property, {}});
        if (seen_.emplace(at->second, value).second) list_[at->second].values.push_back(value);
    }
}

std::string annotationsText(const std::vector<AnnotationValues>& annotations, bool quotedProperties) {
    std::string text;
    // Caps the display: a property with 9 values shows 6 and then "and 3 more"; 10 properties show
    // 8 and then "and 2 more annotations".
    for (std::size_t k = 0; k < annotations.size() && k < kShownAnnotations; ++k) {
        const AnnotationValues& a = annotations[k];
        text += (k > 0 ? ", " : "") + (quotedProperties ? quoted(a.property) : shownText(a.property)) + " (";
        for (std::size_t v = 0; v < a.values.size() && v < kShownAnnotationValues; ++v) {
            text += (v > 0 ? ", " : "") + shownText(a.values[v]);
        }
        if (a.values.size() > kShownAnnotationValues) {
            text += " and " + std::to_string(a.values.size() - kShownAnnotationValues) + " more";
        }
        text += ")";
    }
    if (annotations.size() > kShownAnnotations) {
        const std::size_t more = annotations.size() - kShownAnnotations;
        text += " and " + std::to_string(more) + (more == 1 ? " more annotation" : " more annotations");
    }
    return text;
}

std::string conditionProblem(const std::string& property, const std::vector<AnnotationValues>& annotations) {
    // No property named means nothing to refuse; a property any sample has also gives "".
    if (property.empty()) return "";
    for (const AnnotationValues& a : annotations) {
        if (a.property == property) return "";
    }
    const std::string problem = "condition " + quoted(property) + " is not an annotation of this run's samples; ";
    if (annotations.empty()) return problem + "its samples have no annotations";
    return problem + "their annotations are " + annotationsText(annotations, true);
}

ReferenceStability candidateStability(const Quantification& q, const std::vector<std::string>& candidates) {
    std::map<std::pair<std::string, std::string>, double> value;  // (target, sample) -> log2 RQ
    // A later row of the same target and sample overwrites the earlier value.
    for (const QuantRow& row : q.rows) value[{row.target, row.sample}] = row.log2Rq;
    const auto everySampleHas = [&](const std::string& target) {
        for (const std::string& sample : q.samples) {
            if (value.count({target, sample}) == 0) return false;
        }
        return true;
    };
    std::vector<std::string> chosen = candidates;
    // Without named candidates the references serve when there are at least 3; otherwise every
    // target with a value in every sample.
    if (chosen.empty()) {
        chosen = q.references;
        if (chosen.size() < 3) {
            chosen.clear();
            for (const std::string& target : q.targets) {
                if (everySampleHas(target)) chosen.push_back(target);
            }
        }
    }
    for (const std::string& candidate : chosen) {
        // The first chosen candidate that is not a target refuses the whole request.
        if (std::find(q.targets.begin(), q.targets.end(), candidate) == q.targets.end()) {
            ReferenceStability refused;
            refused.problem = "reference candidate '" + candidate + "' is not a target with a value; the targets are " +
                              quotedList(q.targets);
            return refused;
        }
    }
    if (chosen.size() < 3) {
        ReferenceStability refused;
        // The refusal names where the too-short list came from: the run's own choice or the
        // command line.
        refused.problem = "reference stability needs at least 3 candidates; " +
                          std::string(candidates.empty() ? "the run offers " : "the command line names ") +
                          quotedList(chosen);
        return refused;
    }
    std::vector<std::vector<double>> matrix;
    for (const std::string& candidate : chosen) {
        std::vector<double> values;
        for (const std::string& sample : q.samples) {
            const auto found = value.find({candidate, sample});
            // A sample without a value of the candidate gives NaN, keeping every candidate's list
            // aligned with q.samples.
            values.push_back(found == value.end() ? std::nan("") : found->second);
        }
        matrix.push_back(std::move(values));
    }
    return referenceStability(chosen, matrix);
}

}  // namespace zentrimo
