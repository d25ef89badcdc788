#include "quant/relativeQuantity.h"

#include "base/numberText.h"
#include "base/enumText.h"

#include "base/sampleType.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zentrimo {

namespace {

constexpr double kSpreadCycles = 0.5;         // replicate-spread: CT SD above this
constexpr double kLowestEfficiency = 0.8;     // efficiency-out-of-range below this
constexpr double kHighestEfficiency = 1.1;    // ... or above this
constexpr double kInterval = 1.96;            // standard errors to each side of the 95 % interval

// Mean, standard error of the mean and SD of values, from their sum and sum
// of squares as the run's replicate statistics compute them, so that a
// target's efficiency here equals the one the result table gives its gene
// when the groups are the same. A negative variance from rounding is 0.
struct Spread {
    std::size_t n = 0;
    double mean = std::nan("");
    double se = std::nan("");  // NaN for a single value
    double sd = std::nan("");
};

Spread spreadOf(const std::vector<double>& values) {
    Spread s;
    s.n = values.size();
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
        const double variance = std::max(0.0, (n * S2 - S1 * S1) / (n - 1));
        s.se = std::sqrt(variance) / n;
        s.sd = s.se * std::sqrt(n);
    }
    return s;
}

// A standard error as a term of a propagation: one of a single value is
// unknown and counts as 0 (the row is flagged).
double term(double se) { return std::isnan(se) ? 0.0 : se; }

// The replicates of one target in one sample.
struct Group {
    std::string target;
    std::string sample;
    std::string block;  // the plate, or the plates pooled with it; "" for one plate
    std::string condition;
    std::string type;
    std::vector<double> cts;
    std::vector<double> efficiencies;
    // The quantity every replicate gives (a standard's dilution); NaN when
    // one gives none or they differ, as a mean CT over two dilutions stands
    // for neither.
    double quantity = std::nan("");
};

// Names in order of first appearance.
class NameOrder {
public:
    void add(const std::string& name) {
        if (index_.emplace(name, names_.size()).second) names_.push_back(name);
    }
    bool has(const std::string& name) const { return index_.count(name) > 0; }
    std::size_t position(const std::string& name) const { return index_.at(name); }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
    std::map<std::string, std::size_t> index_;
};

// A name in a message: a control character (a line end in an export's id)
// shows as "?", so the message stays one line.
std::string quoted(const std::string& name) {
    std::string shown = "'";
    for (char c : name) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return shown + "'";
}

// Up to 20 names quoted and joined, for a message that lists what a file has.
std::string nameList(const std::vector<std::string>& names) {
    std::string list;
    const std::size_t shown = std::min<std::size_t>(names.size(), 20);
    for (std::size_t k = 0; k < shown; ++k) list += (k > 0 ? ", " : "") + quoted(names[k]);
    if (shown < names.size()) list += ", ... (" + std::to_string(names.size()) + " in all)";
    return list;
}

// Settings that name what the reactions do not have.
std::string settingsProblem(const QuantSettings& settings, const NameOrder& targets, const NameOrder& samples) {
    for (const std::string& reference : settings.references) {
        if (!targets.has(reference)) {
            return "reference " + quoted(reference) + " is not a target of this run; its targets are " +
                   nameList(targets.names());
        }
    }
    if (!settings.references.empty() && targets.names().size() == 1) {
        return "reference " + quoted(settings.references.front()) +
               " is the only target of this run: there is nothing to normalise";
    }
    for (const auto& [target, efficiency] : settings.efficiency.perTarget) {
        (void)efficiency;
        if (!targets.has(target)) {
            return "efficiency given for " + quoted(target) + ", which is not a target of this run; its targets are " +
                   nameList(targets.names());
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

void addFlag(QuantRow& row, QuantFlag flag) {
    if (std::find(row.flags.begin(), row.flags.end(), flag) == row.flags.end()) row.flags.push_back(flag);
}

// The efficiency of each row: the number given for its target, or its
// target's (gene) or its replicates' (sample) mean efficiency.
void chooseEfficiencies(std::vector<QuantRow>& rows, const std::vector<Group>& groups,
                        const EfficiencyChoice& choice) {
    std::map<std::string, std::vector<std::size_t>> byTarget;  // rows of each target, in row order
    for (std::size_t k = 0; k < rows.size(); ++k) byTarget[rows[k].target].push_back(k);
    for (const auto& [target, members] : byTarget) {
        const auto given = choice.perTarget.find(target);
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
                rows[k].efficiencySe = own.se;
                rows[k].efficiencySource = EfficiencySource::sample;
            }
            continue;
        }
        std::vector<double> groupMeans;
        for (std::size_t k : members) groupMeans.push_back(spreadOf(groups[k].efficiencies).mean);
        const Spread gene = spreadOf(groupMeans);
        double se = gene.se;
        bool fromReplicates = false;
        if (members.size() == 1) {
            // One sample group: the spread between groups does not exist, the
            // spread of that group's replicates does.
            se = spreadOf(groups[members.front()].efficiencies).se;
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
        const double seC = std::sqrt(squaredErrors) / m;
        for (std::size_t k : members) {
            QuantRow& row = rows[k];
            const double a = 1.0 + row.efficiency;
            const double log2a = std::log2(a);
            const double d = C - row.ctMean;
            const double seCt = term(row.ctSe);
            const double fromEfficiency = d * term(row.efficiencySe) / (a * std::log(2.0));
            row.log2Rq = d * log2a;
            row.log2RqSe = std::sqrt(log2a * log2a * (seCt * seCt + seC * seC) + fromEfficiency * fromEfficiency);
        }
    }
}

// Which block of plates a reaction is quantified with: with inter-run
// calibrators its own plate; without, per target, the plates linked by a
// shared sample pool into one block, named by its first plate. One plate
// (or none named) is one block "".
class PlateBlocks {
public:
    PlateBlocks(const std::vector<QuantReaction>& reactions, bool poolLinked) {
        NameOrder plates;
        for (const QuantReaction& r : reactions) plates.add(r.plate);
        several_ = plates.names().size() > 1;
        if (!several_ || !poolLinked) return;
        // Union of plates by shared samples, per target.
        std::map<std::pair<std::string, std::string>, std::string> firstPlate;  // (target, sample) -> plate
        for (const QuantReaction& r : reactions) {
            const auto [at, added] = firstPlate.emplace(std::make_pair(r.target, r.sample), r.plate);
            join(r.target, added ? r.plate : at->second, r.plate, plates);
        }
    }
    bool several() const { return several_; }
    std::string of(const std::string& target, const std::string& plate) const {
        if (!several_) return "";
        const auto found = parent_.find({target, plate});
        return found == parent_.end() ? plate : root(target, plate);
    }
    // Whether the target's plates fall into more than one block.
    bool separate(const std::string& target) const {
        std::string first;
        for (const auto& [key, parent] : parent_) {
            (void)parent;
            if (key.first != target) continue;
            const std::string block = root(target, key.second);
            if (first.empty()) first = block;
            if (block != first) return true;
        }
        return false;
    }

private:
    std::string root(const std::string& target, std::string plate) const {
        for (auto at = parent_.find({target, plate}); at != parent_.end() && at->second != plate;
             at = parent_.find({target, plate})) {
            plate = at->second;
        }
        return plate;
    }
    void join(const std::string& target, const std::string& a, const std::string& b, const NameOrder& plates) {
        parent_.emplace(std::make_pair(target, a), a);
        parent_.emplace(std::make_pair(target, b), b);
        const std::string ra = root(target, a);
        const std::string rb = root(target, b);
        if (ra == rb) return;
        // The block is named by its plate that comes first.
        if (plates.position(ra) < plates.position(rb)) {
            parent_[{target, rb}] = ra;
        } else {
            parent_[{target, ra}] = rb;
        }
    }
    bool several_ = false;
    std::map<std::pair<std::string, std::string>, std::string> parent_;  // (target, plate) -> a plate of its block
};

// Subtracts from every log2 RQ of a plate and target the plate's calibration
// factor: the mean over the inter-run calibrators on that plate of their
// log2 RQ less their mean over the plates.
void calibrateBetweenPlates(std::vector<QuantRow>& rows, const std::vector<Group>& groups,
                            const std::vector<std::string>& calibrators) {
    const auto isCalibrator = [&](const std::string& sample) {
        return std::find(calibrators.begin(), calibrators.end(), sample) != calibrators.end();
    };
    // Each calibrator's mean log2 RQ over the plates, per target.
    std::map<std::pair<std::string, std::string>, std::pair<double, std::size_t>> acrossPlates;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!isCalibrator(rows[k].sample)) continue;
        auto& [sum, count] = acrossPlates[{rows[k].target, rows[k].sample}];
        sum += rows[k].log2Rq;
        ++count;
    }
    // The factor of each plate and target, with its SE.
    struct Factor {
        double sum = 0, squaredErrors = 0;
        std::size_t count = 0;
    };
    std::map<std::pair<std::string, std::string>, Factor> factors;  // (target, plate)
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!isCalibrator(rows[k].sample)) continue;
        const auto& [sum, count] = acrossPlates[{rows[k].target, rows[k].sample}];
        Factor& f = factors[{rows[k].target, groups[k].block}];
        f.sum += rows[k].log2Rq - sum / static_cast<double>(count);
        f.squaredErrors += rows[k].log2RqSe * rows[k].log2RqSe;
        ++f.count;
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto found = factors.find({rows[k].target, groups[k].block});
        if (found == factors.end()) {
            addFlag(rows[k], QuantFlag::notCalibrated);
            continue;
        }
        const double n = static_cast<double>(found->second.count);
        const double factor = found->second.sum / n;
        const double factorSe = std::sqrt(found->second.squaredErrors) / n;
        rows[k].log2Rq -= factor;
        rows[k].log2RqSe = std::sqrt(rows[k].log2RqSe * rows[k].log2RqSe + factorSe * factorSe);
    }
}

// One row per target and sample: the values of the plates averaged, their
// replicates pooled.
void mergePlates(std::vector<QuantRow>& rows, std::vector<Group>& groups) {
    std::vector<QuantRow> merged;
    std::vector<Group> mergedGroups;
    std::vector<std::vector<std::size_t>> parts;
    std::map<std::pair<std::string, std::string>, std::size_t> rowOf;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto [at, added] = rowOf.emplace(std::make_pair(rows[k].target, rows[k].sample), parts.size());
        if (added) parts.emplace_back();
        parts[at->second].push_back(k);
    }
    for (const std::vector<std::size_t>& part : parts) {
        QuantRow row = rows[part.front()];
        Group group = groups[part.front()];
        if (part.size() > 1) {
            double rq = 0, rqErrors = 0, efficiency = 0, efficiencyErrors = 0;
            for (std::size_t k : part) {
                rq += rows[k].log2Rq;
                rqErrors += rows[k].log2RqSe * rows[k].log2RqSe;
                efficiency += rows[k].efficiency;
                efficiencyErrors += term(rows[k].efficiencySe) * term(rows[k].efficiencySe);
                for (QuantFlag flag : rows[k].flags) addFlag(row, flag);
                if (!(rows[k].standardQuantity == row.standardQuantity)) row.standardQuantity = std::nan("");
                if (k == part.front()) continue;
                group.cts.insert(group.cts.end(), groups[k].cts.begin(), groups[k].cts.end());
                group.efficiencies.insert(group.efficiencies.end(), groups[k].efficiencies.begin(),
                                          groups[k].efficiencies.end());
            }
            const double k = static_cast<double>(part.size());
            row.log2Rq = rq / k;
            row.log2RqSe = std::sqrt(rqErrors) / k;
            if (row.efficiencySource != EfficiencySource::gene && row.efficiencySource != EfficiencySource::given &&
                row.efficiencySource != EfficiencySource::standardCurve) {
                row.efficiency = efficiency / k;
                row.efficiencySe = std::sqrt(efficiencyErrors) / k;
            }
            const Spread ct = spreadOf(group.cts);
            row.n = ct.n;
            row.ctMean = ct.mean;
            row.ctSe = ct.se;
            // Replicates of several plates are not one replicate; their
            // spread is judged on each plate (the flags of the parts), not
            // across the plates' shifts.
            row.flags.erase(std::remove(row.flags.begin(), row.flags.end(), QuantFlag::singleReplicate),
                            row.flags.end());
        }
        group.block.clear();
        merged.push_back(std::move(row));
        mergedGroups.push_back(std::move(group));
    }
    rows = std::move(merged);
    groups = std::move(mergedGroups);
}

// log2 NRQ of every row: its log2 RQ less the sample's normalisation factor,
// the mean log2 RQ of the sample's references. A sample without a value of
// every reference has none.
void normalise(std::vector<QuantRow>& rows, const std::vector<std::string>& references,
               const std::vector<std::string>& samples, std::vector<LeftOut>& leftOut) {
    std::map<std::pair<std::string, std::string>, std::size_t> rowOf;  // (sample, target)
    for (std::size_t k = 0; k < rows.size(); ++k) rowOf[{rows[k].sample, rows[k].target}] = k;
    std::map<std::string, std::pair<double, double>> factor;  // sample -> log2 NF, its SE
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
        factor[sample] = {sum / r, std::sqrt(squaredErrors) / r};
    }
    for (QuantRow& row : rows) {
        const auto found = factor.find(row.sample);
        if (found == factor.end()) {
            addFlag(row, QuantFlag::referenceMissing);
            continue;
        }
        const auto [log2Nf, seNf] = found->second;
        row.log2Nrq = row.log2Rq - log2Nf;
        row.log2NrqSe = std::sqrt(row.log2RqSe * row.log2RqSe + seNf * seNf);
    }
}

// The scaled value of every row: against the calibrator's value of the same
// target, or against the mean of the target's values.
void scale(std::vector<QuantRow>& rows, bool normalised, const std::optional<std::string>& calibrator) {
    const auto base = [normalised](const QuantRow& row) { return normalised ? row.log2Nrq : row.log2Rq; };
    const auto baseSe = [normalised](const QuantRow& row) { return normalised ? row.log2NrqSe : row.log2RqSe; };
    std::map<std::string, std::vector<std::size_t>> byTarget;
    for (std::size_t k = 0; k < rows.size(); ++k) byTarget[rows[k].target].push_back(k);
    for (const auto& [target, members] : byTarget) {
        (void)target;
        if (calibrator) {
            const QuantRow* reference = nullptr;
            for (std::size_t k : members) {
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
        if (count == 0) continue;
        const double mean = sum / static_cast<double>(count);
        for (std::size_t k : members) {
            QuantRow& row = rows[k];
            if (std::isnan(base(row))) continue;
            row.log2Value = base(row) - mean;
            row.log2ValueSe = baseSe(row);
        }
    }
    for (QuantRow& row : rows) {
        if (std::isnan(row.log2Value)) continue;
        row.fold = std::exp2(row.log2Value);
        row.foldLow = std::exp2(row.log2Value - kInterval * row.log2ValueSe);
        row.foldHigh = std::exp2(row.log2Value + kInterval * row.log2ValueSe);
    }
}

// The flags in their fixed order.
void orderFlags(QuantRow& row) {
    std::sort(row.flags.begin(), row.flags.end(),
              [](QuantFlag a, QuantFlag b) { return static_cast<int>(a) < static_cast<int>(b); });
}

}  // namespace

namespace {

// Every row flag with its name and its rule, the numbers in the rule from
// the rule's own constants.
const std::array<EnumText<QuantFlag>, 11>& quantFlagTexts() {
    static const std::array<EnumText<QuantFlag>, 11> texts = {{
            {QuantFlag::singleReplicate, "single-replicate",
             "one replicate counts: its CT has no standard error, which the propagated errors then lack"},
            {QuantFlag::notNormalised, "not-normalised",
             "no reference targets: the values are relative quantities, not normalised"},
            {QuantFlag::referenceMissing, "reference-missing",
             "a reference target has no value in this sample, so it has no normalised value"},
            {QuantFlag::calibratorMissing, "calibrator-missing",
             "the calibrator has no value of this target, so none of the target's values is scaled"},
            {QuantFlag::replicateSpread, "replicate-spread",
             "the replicates' CT standard deviation is above " + shortestNumber(kSpreadCycles) + " cycle"},
            {QuantFlag::efficiencyOutOfRange, "efficiency-out-of-range",
             "the efficiency used lies outside " + shortestNumber(kLowestEfficiency) + " to " +
                     shortestNumber(kHighestEfficiency)},
            {QuantFlag::efficiencySeFromReplicates, "efficiency-se-from-replicates",
             "the target has one sample group: its efficiency's standard error is that of the group's replicates"},
            {QuantFlag::noStandardCurve, "no-standard-curve",
             "the efficiency was to come from the target's standard curve, which it lacks: it is the gene's"},
            {QuantFlag::outsideCurveRange, "outside-curve-range",
             "the absolute quantity lies outside the quantities of the target's standards"},
            {QuantFlag::notCalibrated, "not-calibrated",
             "a plate of this value has no inter-run calibrator of its target: it was not calibrated"},
            {QuantFlag::platesNotLinked, "plates-not-linked",
             "the target's plates share no sample and no calibrator: each was quantified on its own"},
    }};
    return texts;
}

}  // namespace

const char* quantFlagName(QuantFlag flag) { return entryOf(quantFlagTexts(), flag).name; }

const char* quantFlagRule(QuantFlag flag) { return entryOf(quantFlagTexts(), flag).text.c_str(); }

const char* efficiencySourceName(EfficiencySource source) {
    switch (source) {
        case EfficiencySource::gene: return "gene";
        case EfficiencySource::sample: return "sample";
        case EfficiencySource::given: return "given";
        case EfficiencySource::standardCurve: return "standard-curve";
    }
    return "";
}

Quantification quantify(const std::vector<QuantReaction>& reactions, const QuantSettings& settings) {
    Quantification q;
    NameOrder allTargets;
    NameOrder allSamples;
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
    const PlateBlocks blocks(reactions, settings.interRunCalibrators.empty());
    const auto blockOf = [&blocks](const QuantReaction& r) { return blocks.of(r.target, r.plate); };
    NameOrder targets;
    NameOrder samples;
    for (const QuantReaction& reaction : reactions) {
        if (reaction.excluded) {
            q.leftOut.push_back({reaction.name, "excluded by the design"});
            continue;
        }
        if (isNegativeControl(reaction.type)) {
            q.leftOut.push_back({reaction.name, "negative control"});
            continue;
        }
        if (!reaction.analysed || std::isnan(reaction.ct) || std::isnan(reaction.efficiency)) {
            q.leftOut.push_back({reaction.name, "not analysed"});
            continue;
        }
        const std::string block = blockOf(reaction);
        const auto [at, added] = groupOf.emplace(std::make_tuple(reaction.target, reaction.sample, block), groups.size());
        const double quantity = reaction.quantity.value_or(std::nan(""));
        if (added) {
            groups.push_back({reaction.target, reaction.sample, block, "", reaction.type, {}, {}, quantity});
            targets.add(reaction.target);
            samples.add(reaction.sample);
        }
        Group& group = groups[at->second];
        if (!(quantity == group.quantity)) group.quantity = std::nan("");
        if (group.condition.empty()) group.condition = reaction.condition;
        group.cts.push_back(reaction.ct);
        group.efficiencies.push_back(reaction.efficiency);
    }
    // Rows by target; within one, in the order the target's samples appear.
    std::stable_sort(groups.begin(), groups.end(), [&targets](const Group& a, const Group& b) {
        return targets.position(a.target) < targets.position(b.target);
    });
    q.targets = targets.names();
    q.samples = samples.names();
    q.calibrator = settings.calibrator.value_or("");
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
        if (sampleTypeOf(row.type) == SampleType::standard) row.standardQuantity = group.quantity;
        row.reference = std::find(q.references.begin(), q.references.end(), group.target) != q.references.end();
        row.calibrator = settings.calibrator && group.sample == *settings.calibrator;
        if (row.n == 1) addFlag(row, QuantFlag::singleReplicate);
        if (!std::isnan(ct.sd) && ct.sd > kSpreadCycles) addFlag(row, QuantFlag::replicateSpread);
        q.rows.push_back(std::move(row));
    }
    chooseEfficiencies(q.rows, groups, settings.efficiency);
    for (QuantRow& row : q.rows) {
        if (row.efficiency < kLowestEfficiency || row.efficiency > kHighestEfficiency) {
            addFlag(row, QuantFlag::efficiencyOutOfRange);
        }
    }
    relativeQuantities(q.rows, groups);
    if (blocks.several()) {
        if (!settings.interRunCalibrators.empty()) calibrateBetweenPlates(q.rows, groups, settings.interRunCalibrators);
        for (std::size_t k = 0; k < q.rows.size(); ++k) {
            if (blocks.separate(q.rows[k].target)) addFlag(q.rows[k], QuantFlag::platesNotLinked);
        }
        mergePlates(q.rows, groups);
    }
    if (q.normalised) {
        normalise(q.rows, q.references, q.samples, q.leftOut);
    } else {
        for (QuantRow& row : q.rows) addFlag(row, QuantFlag::notNormalised);
    }
    scale(q.rows, q.normalised, settings.calibrator);
    for (QuantRow& row : q.rows) orderFlags(row);
    return q;
}

}  // namespace zentrimo
