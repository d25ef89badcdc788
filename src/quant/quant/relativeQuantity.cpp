/*
 * Turns the reactions of one or more plates into rows of target and sample, each with a relative
 * quantity, a normalised one when references are set, a scaled value, and its fold change with a
 * 95 % interval. quantify checks the settings against the names the reactions carry, then groups
 * the replicates that count by target, sample and block of plates. It builds one row per group in
 * the same order, so rows[k] and groups[k] describe the same replicates up to mergePlates. The
 * steps then run in a fixed order: efficiencies, relative quantities per block, work across plates
 * when there are several, normalisation, scaling, and finally the ordering of the flags. The
 * shared helpers for statistics, flags and names in messages are defined here as well.
 */
#include "quant/relativeQuantity.h"

#include "quant/quantDetail.h"

#include "base/sampleType.h"
#include "fit/portableMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zentrimo {

namespace quantDetail {

Spread spreadOf(const std::vector<double>& values) {
    Spread s;
    s.n = values.size();
    // With no values, n is 0 and every statistic stays NaN; with one value, SE and SD stay NaN.
    if (s.n == 0) return s;
    double S1 = 0;
    double S2 = 0;
    for (double v : values) {
        S1 += v;
        S2 += v * v;
    }
    const double n = static_cast<double>(s.n);
    s.mean = S1 / n;
    if (s.n > 1) {
        // variance holds n times the sample variance, so its root divided by n is the SE. For 20
        // and 21: S1 = 41, S2 = 841, variance (1682 - 1681) / 1 = 1, se 0.5, and sd 0.5 x sqrt 2 =
        // 0.707.
        const double variance = std::max(0.0, (n * S2 - S1 * S1) / (n - 1));
        s.se = std::sqrt(variance) / n;
        s.sd = s.se * std::sqrt(n);
    }
    return s;
}

double term(double se) { return std::isnan(se) ? 0.0 : se; }

void addFlag(QuantRow& row, QuantFlag flag) {
    // The linear search keeps each flag once; their order is set later by orderFlags.
    if (std::find(row.flags.begin(), row.flags.end(), flag) == row.flags.end()) row.flags.push_back(flag);
}

std::string quoted(const std::string& name) {
    std::string shown = "'";
    // Bytes below 0x20 and DEL become '?'. Bytes from 0x80 up pass unchanged through the unsigned
    // cast.
    for (char c : name) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return shown + "'";
}

std::string nameList(const std::vector<std::string>& names) {
    std::string list;
    // With 25 names, the first 20 are quoted and then ", ... (25 in all)" follows; no names give
    // an empty string.
    const std::size_t shown = std::min<std::size_t>(names.size(), 20);
    for (std::size_t k = 0; k < shown; ++k) list += (k > 0 ? ", " : "") + quoted(names[k]);
    if (shown < names.size()) list += ", ... (" + std::to_string(names.size()) + " in all)";
    return list;
}

std::string commaHint(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name.find(',') != std::string::npos) return " (write a comma within a name as \\,)";
    }
    return "";
}

}  // namespace quantDetail

using quantDetail::addFlag;
using quantDetail::calibrateBetweenPlates;
using quantDetail::commaHint;
using quantDetail::Group;
using quantDetail::kHighestEfficiency;
using quantDetail::kLowestEfficiency;
using quantDetail::kSpreadCycles;
using quantDetail::mergePlates;
using quantDetail::nameList;
using quantDetail::NameOrder;
using quantDetail::PlateBlocks;
using quantDetail::quoted;
using quantDetail::Spread;
using quantDetail::spreadOf;
using quantDetail::term;

namespace {

constexpr double kInterval = 1.96;  // standard errors to each side of the 95 % interval

// Settings that name what the reactions do not have.
std::string settingsProblem(const QuantSettings& settings, const NameOrder& targets, const NameOrder& samples) {
    // Checks run in this order, and only the first problem found is returned: references, the
    // only-target case, per-target efficiencies, inter-run calibrators, then the calibrator.
    for (const std::string& reference : settings.references) {
        if (!targets.has(reference)) {
            return "reference " + quoted(reference) + " is not a target of this run; its targets are " +
                   nameList(targets.names()) + commaHint(targets.names());
        }
    }
    // Here every reference has passed the loop above, so on a one-target run the reference is that
    // very target.
    if (!settings.references.empty() && targets.names().size() == 1) {
        return "reference " + quoted(settings.references.front()) +
               " is the only target of this run: there is nothing to normalise";
    }
    for (const auto& [target, efficiency] : settings.efficiency.perTarget) {
        (void)efficiency;
        if (!targets.has(target)) {
            return "efficiency given for " + quoted(target) + ", which is not a target of this run; its targets are " +
                   nameList(targets.names()) + commaHint(targets.names());
        }
    }
    for (const std::string& calibrator : settings.interRunCalibrators) {
        if (!samples.has(calibrator)) {
            return "inter-run calibrator " + quoted(calibrator) + " is not a sample of these runs; their samples are " +
                   nameList(samples.names());
        }
    }
    if (settings.calibrator && !samples.has(*settings.calibrator)) {
        return "calibrator " + quoted(*settings.calibrator) + " is not a sample of this run; its samples are " +
               nameList(samples.names());
    }
    return "";
}

// The efficiency of each row: the number given for its target, or its
// target's (gene) or its replicates' (sample) mean efficiency.
void chooseEfficiencies(std::vector<QuantRow>& rows, const std::vector<Group>& groups, const EfficiencyChoice& choice) {
    // Relies on rows[k] pairing with groups[k], since quantify builds one row per group in order.
    std::map<std::string, std::vector<std::size_t>> byTarget;  // rows of each target, in row order
    for (std::size_t k = 0; k < rows.size(); ++k) byTarget[rows[k].target].push_back(k);
    for (const auto& [target, members] : byTarget) {
        const auto given = choice.perTarget.find(target);
        // A number given for the target wins over one given for all, and either wins over every
        // mode; its SE is 0.
        if (given != choice.perTarget.end() || choice.all) {
            const double value = given != choice.perTarget.end() ? given->second : *choice.all;
            for (std::size_t k : members) {
                rows[k].efficiency = value;
                rows[k].efficiencySe = 0.0;
                rows[k].efficiencySource = EfficiencySource::given;
            }
            continue;
        }
        const auto curve = choice.fromCurves.find(target);
        // standardCurve mode uses a curve only for targets that have one; the others fall through
        // to the gene efficiency below and are flagged no-standard-curve.
        if (choice.mode == EfficiencySource::standardCurve && curve != choice.fromCurves.end()) {
            for (std::size_t k : members) {
                rows[k].efficiency = curve->second.first;
                rows[k].efficiencySe = curve->second.second;
                rows[k].efficiencySource = EfficiencySource::standardCurve;
            }
            continue;
        }
        if (choice.mode == EfficiencySource::sample) {
            for (std::size_t k : members) {
                const Spread own = spreadOf(groups[k].efficiencies);
                rows[k].efficiency = own.mean;
                // The SE is NaN for a group of one replicate.
                rows[k].efficiencySe = own.se;
                rows[k].efficiencySource = EfficiencySource::sample;
            }
            continue;
        }
        std::vector<double> groupMeans;
        // Each group counts once, whatever its size: the gene efficiency is the mean of the group
        // means, and its SE is the spread between them. Group means of 0.9, 0.95 and 1.0 give 0.95
        // with an SE of 0.029.
        for (std::size_t k : members) groupMeans.push_back(spreadOf(groups[k].efficiencies).mean);
        const Spread gene = spreadOf(groupMeans);
        double se = gene.se;
        bool fromReplicates = false;
        if (members.size() == 1) {
            // One sample group: the spread between groups does not exist, the
            // spread of that group's replicates does.
            se = spreadOf(groups[members.front()].efficiencies).se;
            // The flag is set only when that group has at least two replicates; otherwise se stays
            // NaN.
            fromReplicates = !std::isnan(se);
        }
        for (std::size_t k : members) {
            rows[k].efficiency = gene.mean;
            rows[k].efficiencySe = se;
            rows[k].efficiencySource = EfficiencySource::gene;
            if (fromReplicates) addFlag(rows[k], QuantFlag::efficiencySeFromReplicates);
            if (choice.mode == EfficiencySource::standardCurve) addFlag(rows[k], QuantFlag::noStandardCurve);
        }
    }
}

// log2 RQ of every row against the mean CT of its target's samples (on its
// block of plates).
void relativeQuantities(std::vector<QuantRow>& rows, const std::vector<Group>& groups) {
    std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> byTarget;
    // Keyed by target and block, so each block of plates gets its own mean CT C, and the values of
    // different blocks are measured against different references.
    for (std::size_t k = 0; k < rows.size(); ++k) byTarget[{rows[k].target, groups[k].block}].push_back(k);
    for (const auto& [target, members] : byTarget) {
        (void)target;
        double sum = 0;
        double squaredErrors = 0;
        for (std::size_t k : members) {
            sum += rows[k].ctMean;
            squaredErrors += term(rows[k].ctSe) * term(rows[k].ctSe);
        }
        const double m = static_cast<double>(members.size());
        const double C = sum / m;
        // seC is the SE of C built from the rows' SEs, where a single replicate's SE counts as 0.
        const double seC = std::sqrt(squaredErrors) / m;
        for (std::size_t k : members) {
            QuantRow& row = rows[k];
            const double a = 1.0 + row.efficiency;
            const double log2a = pmath::log2(a);
            const double d = C - row.ctMean;
            const double seCt = term(row.ctSe);
            // The derivative of d log2(1 + E) with respect to E is d / ((1 + E) ln 2); multiplied
            // by the efficiency's SE, it gives this term.
            const double fromEfficiency = d * term(row.efficiencySe) / (a * pmath::log(2.0));
            // With E = 0.9: a = 1.9 and log2 a = 0.926; C = 25 and a mean CT of 23 give d = 2 and
            // a log2 RQ of 1.85. A row that crosses earlier than the mean gets a positive value.
            row.log2Rq = d * log2a;
            row.log2RqSe = std::sqrt(log2a * log2a * (seCt * seCt + seC * seC) + fromEfficiency * fromEfficiency);
        }
    }
}

// log2 NRQ of every row: its log2 RQ less the sample's normalisation factor,
// the mean log2 RQ of the sample's references. A sample without a value of
// every reference has none.
void normalise(std::vector<QuantRow>& rows, const std::vector<std::string>& references,
               const std::vector<std::string>& samples, std::vector<LeftOut>& leftOut) {
    std::map<std::pair<std::string, std::string>, std::size_t> rowOf;  // (sample, target)
    for (std::size_t k = 0; k < rows.size(); ++k) rowOf[{rows[k].sample, rows[k].target}] = k;
    std::map<std::string, std::pair<double, double>> factor;  // sample -> log2 NF, its references' sum of SE^2
    // Every reference is looked up for each sample so that all the missing ones are named, as in
    // "no value of reference 'A', 'B': not normalised".
    for (const std::string& sample : samples) {
        double sum = 0;
        double squaredErrors = 0;
        std::string missing;
        for (const std::string& reference : references) {
            const auto found = rowOf.find({sample, reference});
            if (found == rowOf.end()) {
                missing += (missing.empty() ? "'" : ", '") + reference + "'";
                continue;
            }
            sum += rows[found->second].log2Rq;
            squaredErrors += rows[found->second].log2RqSe * rows[found->second].log2RqSe;
        }
        if (!missing.empty()) {
            leftOut.push_back({sample, "no value of reference " + missing + ": not normalised"});
            continue;
        }
        const double r = static_cast<double>(references.size());
        // The factor is the plain mean of the references' log2 RQ, the log2 of their geometric
        // mean. The sum of squared SEs is kept so that a reference row can take out its own share.
        factor[sample] = {sum / r, squaredErrors};
    }
    for (QuantRow& row : rows) {
        const auto found = factor.find(row.sample);
        // A sample left out above only gets the flag; its log2 NRQ is not set here.
        if (found == factor.end()) {
            addFlag(row, QuantFlag::referenceMissing);
            continue;
        }
        const auto [log2Nf, squaredErrors] = found->second;
        const double r = static_cast<double>(references.size());
        const double seNf = std::sqrt(squaredErrors) / r;
        row.log2Nrq = row.log2Rq - log2Nf;
        if (std::find(references.begin(), references.end(), row.target) == references.end()) {
            // A row whose target is not a reference has no term in the factor, so the two
            // variances simply add.
            row.log2NrqSe = std::sqrt(row.log2RqSe * row.log2RqSe + seNf * seNf);
            continue;
        }
        // A reference is one of the r terms of its own factor: log2 NRQ =
        // (1 - 1/r) log2 RQ less the others' sum / r, so its own error counts
        // once, with weight (1 - 1/r), and a reference that normalises alone
        // is exact (SE 0).
        const double own = row.log2RqSe * row.log2RqSe;
        // Clamped at 0 against rounding, since own was one of the summed terms. With r = 2, the
        // weight is 0.5 and the other reference's SE also counts with weight 1/2.
        const double others = std::max(0.0, squaredErrors - own);  // the other references' squared SEs
        const double weight = 1.0 - 1.0 / r;
        row.log2NrqSe = std::sqrt(weight * weight * own + others / (r * r));
    }
}

// The scaled value of every row: against the calibrator's value of the same
// target, or against the mean of the target's values.
void scale(std::vector<QuantRow>& rows, bool normalised, const std::optional<std::string>& calibrator) {
    // base picks the NRQ when references were set and the RQ otherwise; baseSe makes the same
    // choice for the SE.
    const auto base = [normalised](const QuantRow& row) { return normalised ? row.log2Nrq : row.log2Rq; };
    const auto baseSe = [normalised](const QuantRow& row) { return normalised ? row.log2NrqSe : row.log2RqSe; };
    std::map<std::string, std::vector<std::size_t>> byTarget;
    for (std::size_t k = 0; k < rows.size(); ++k) byTarget[rows[k].target].push_back(k);
    for (const auto& [target, members] : byTarget) {
        (void)target;
        if (calibrator) {
            const QuantRow* reference = nullptr;
            for (std::size_t k : members) {
                // Among the target's rows, the last calibrator row with a value becomes the
                // reference. A calibrator row without one is passed over, and if none is found
                // every row of the target is flagged.
                if (rows[k].sample == *calibrator && !std::isnan(base(rows[k]))) reference = &rows[k];
            }
            for (std::size_t k : members) {
                QuantRow& row = rows[k];
                if (reference == nullptr) {
                    addFlag(row, QuantFlag::calibratorMissing);
                } else if (&row == reference) {
                    row.log2Value = 0.0;
                    row.log2ValueSe = 0.0;
                } else if (!std::isnan(base(row))) {
                    row.log2Value = base(row) - base(*reference);
                    // The row and the calibrator are distinct rows, so their squared errors add.
                    row.log2ValueSe = std::sqrt(baseSe(row) * baseSe(row) + baseSe(*reference) * baseSe(*reference));
                }
            }
            continue;
        }
        double sum = 0;
        std::size_t count = 0;
        for (std::size_t k : members) {
            if (std::isnan(base(rows[k]))) continue;
            sum += base(rows[k]);
            ++count;
        }
        // A target with no value at all gets no scaled value and no flag.
        if (count == 0) continue;
        const double mean = sum / static_cast<double>(count);
        for (std::size_t k : members) {
            QuantRow& row = rows[k];
            if (std::isnan(base(row))) continue;
            row.log2Value = base(row) - mean;
            // Against the mean, each row keeps its own SE unchanged.
            row.log2ValueSe = baseSe(row);
        }
    }
    for (QuantRow& row : rows) {
        if (std::isnan(row.log2Value)) continue;
        // The fold and its interval come from the log2 value: a log2 value of 1 with SE 0.5 gives
        // a fold of 2, from 2^0.02 = 1.01 to 2^1.98 = 3.94.
        row.fold = pmath::exp2(row.log2Value);
        row.foldLow = pmath::exp2(row.log2Value - kInterval * row.log2ValueSe);
        row.foldHigh = pmath::exp2(row.log2Value + kInterval * row.log2ValueSe);
    }
}

// The flags in their fixed order.
void orderFlags(QuantRow& row) {
    // Flags are added in the order of the steps that find them; sorting by their enum values gives
    // every row the same order.
    std::sort(row.flags.begin(), row.flags.end(),
              [](QuantFlag a, QuantFlag b) { return static_cast<int>(a) < static_cast<int>(b); });
}

}  // namespace

Quantification quantify(const std::vector<QuantReaction>& reactions, const QuantSettings& settings) {
    Quantification q;
    NameOrder allTargets;
    NameOrder allSamples;
    // Names come from every reaction, excluded ones too, so a setting that names only an excluded
    // sample passes this check.
    for (const QuantReaction& reaction : reactions) {
        allTargets.add(reaction.target);
        allSamples.add(reaction.sample);
    }
    q.problem = settingsProblem(settings, allTargets, allSamples);
    if (!q.problem.empty()) return q;

    // The replicates that count, grouped by target and sample in order of
    // first appearance.
    std::vector<Group> groups;
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> groupOf;
    // Plates are pooled into blocks only when there are no inter-run calibrators; with them, each
    // plate is its own block.
    const PlateBlocks blocks(reactions, settings.interRunCalibrators.empty());
    const auto blockOf = [&blocks](const QuantReaction& r) { return blocks.of(r.target, r.plate); };
    NameOrder targets;
    NameOrder samples;
    for (const QuantReaction& reaction : reactions) {
        // Each left-out reaction gets one reason: the first in this order that applies.
        if (reaction.excluded) {
            q.leftOut.push_back({reaction.name, "excluded by the design"});
            continue;
        }
        if (isNegativeControl(reaction.type)) {
            q.leftOut.push_back({reaction.name, "negative control"});
            continue;
        }
        // A reaction needs its own efficiency even when a number is given for its target.
        if (!reaction.analysed || std::isnan(reaction.ct) || std::isnan(reaction.efficiency)) {
            q.leftOut.push_back({reaction.name, "not analysed"});
            continue;
        }
        const std::string block = blockOf(reaction);
        const auto [at, added] =
            groupOf.emplace(std::make_tuple(reaction.target, reaction.sample, block), groups.size());
        const double quantity = reaction.quantity.value_or(std::nan(""));
        if (added) {
            groups.push_back({reaction.target, reaction.sample, block, {}, "", reaction.type, {}, {}, quantity});
            targets.add(reaction.target);
            samples.add(reaction.sample);
        }
        Group& group = groups[at->second];
        // NaN equals nothing, so once the replicates disagree, or one has no quantity, the group's
        // quantity stays NaN.
        if (!(quantity == group.quantity)) group.quantity = std::nan("");
        // The first non-empty condition among the replicates is kept.
        if (group.condition.empty()) group.condition = reaction.condition;
        if (std::find(group.plates.begin(), group.plates.end(), reaction.plate) == group.plates.end()) {
            group.plates.push_back(reaction.plate);
        }
        group.cts.push_back(reaction.ct);
        group.efficiencies.push_back(reaction.efficiency);
    }
    // Rows by target; within one, in the order the target's samples appear.
    std::stable_sort(groups.begin(), groups.end(), [&targets](const Group& a, const Group& b) {
        // stable_sort keeps the order of first appearance within a target, so a target's rows
        // follow the order in which its samples appeared.
        return targets.position(a.target) < targets.position(b.target);
    });
    q.targets = targets.names();
    q.samples = samples.names();
    q.calibrator = settings.calibrator.value_or("");
    // References are deduplicated so that each counts once in r.
    for (const std::string& reference : settings.references) {
        if (std::find(q.references.begin(), q.references.end(), reference) == q.references.end()) {
            q.references.push_back(reference);
        }
    }
    q.normalised = !q.references.empty();

    for (const Group& group : groups) {
        QuantRow row;
        row.target = group.target;
        row.sample = group.sample;
        row.condition = group.condition;
        row.type = group.type;
        const Spread ct = spreadOf(group.cts);
        row.n = ct.n;
        row.ctMean = ct.mean;
        row.ctSe = ct.se;
        // Only standards carry their dilution over to the row.
        if (sampleTypeOf(row.type) == SampleType::standard) row.standardQuantity = group.quantity;
        row.reference = std::find(q.references.begin(), q.references.end(), group.target) != q.references.end();
        row.calibrator = settings.calibrator && group.sample == *settings.calibrator;
        // The SD needs two replicates, so a single replicate is flagged as such but never as
        // replicate-spread.
        if (row.n == 1) addFlag(row, QuantFlag::singleReplicate);
        if (!std::isnan(ct.sd) && ct.sd > kSpreadCycles) addFlag(row, QuantFlag::replicateSpread);
        // Only a block without calibrators pools plates: with them each
        // plate is its own block, and the plates' values meet calibrated.
        if (group.plates.size() > 1) addFlag(row, QuantFlag::platesPooled);
        q.rows.push_back(std::move(row));
    }
    // Efficiencies come before the relative quantities, which use them. A NaN efficiency fails
    // both comparisons below and is not flagged as out of range.
    chooseEfficiencies(q.rows, groups, settings.efficiency);
    for (QuantRow& row : q.rows) {
        if (row.efficiency < kLowestEfficiency || row.efficiency > kHighestEfficiency) {
            addFlag(row, QuantFlag::efficiencyOutOfRange);
        }
    }
    relativeQuantities(q.rows, groups);
    // Calibration works on the per-block rows, before mergePlates joins them; normalisation and
    // scaling then see the merged rows.
    if (blocks.several()) {
        if (!settings.interRunCalibrators.empty()) calibrateBetweenPlates(q.rows, groups, settings.interRunCalibrators);
        for (std::size_t k = 0; k < q.rows.size(); ++k) {
            // Every row of a target whose plates fall into more than one block gets
            // plates-not-linked.
            if (blocks.separate(q.rows[k].target)) addFlag(q.rows[k], QuantFlag::platesNotLinked);
        }
        mergePlates(q.rows, groups);
    }
    if (q.normalised) {
        normalise(q.rows, q.references, q.samples, q.leftOut);
    } else {
        for (QuantRow& row : q.rows) addFlag(row, QuantFlag::notNormalised);
    }
    // Scaling runs in either case: on the log2 NRQ when normalised, on the log2 RQ otherwise.
    scale(q.rows, q.normalised, settings.calibrator);
    for (QuantRow& row : q.rows) orderFlags(row);
    return q;
}

}  // namespace zentrimo
