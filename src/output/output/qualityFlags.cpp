/*
 * Attaches quality flags to every sample, replicate group and gene of a results view, and marks
 * which standard errors and CVs stand on one value. addQualityFlags links each sample to its group
 * by name and each group to its gene through geneName. It then counts, per group, the samples
 * giving an efficiency or a CT, and per gene, the groups holding each. Those counts must exist
 * before the per-sample pass reads them; the outlier and negative-control passes follow. Flags go
 * in once each through add and are sorted into enum order last, while flagName, flagRule and
 * flagList read one static table.
 */
#include "output/qualityFlags.h"

#include "analysis/resultLayout.h"
#include "base/enumText.h"
#include "base/numberText.h"
#include "base/sampleNaming.h"
#include "base/sampleType.h"
#include "output/resultView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace zentrimo {

namespace {

// Every flag with its name and its rule, the numbers in the rule from the
// rule's own constants.
const std::array<EnumText<QualityFlag>, 8>& flagTexts() {
    // Built once, on the first call. Each rule text is assembled from the header's threshold
    // constants through shortestNumber, so changing a threshold changes the legend too.
    static const std::array<EnumText<QualityFlag>, 8> texts = {{
        {QualityFlag::singleWindow, "single-window",
         "One exponential window was accepted: the sample's efficiency and p-value standard errors "
         "stand on one value and are not given."},
        {QualityFlag::singleReplicate, "single-replicate",
         "A replicate group with one analysed sample (or one CT): the SE and CV% of that part are not "
         "given. Also on that sample, and on a gene whose mean CV% takes such a group's CV% of 0."},
        {QualityFlag::singleGroup, "single-group",
         "A gene with one replicate group with an efficiency (or a CT): its SE and mean CV% of that part "
         "are not given. Also on the samples of that group."},
        {QualityFlag::efficiencyAtBound, "efficiency-at-bound",
         "Efficiency within " + shortestNumber(kBoundMargin) +
             " of the smallest or largest accepted window efficiency of the run (MIN_EFF, MAX_EFF)."},
        {QualityFlag::efficiencyAboveOne, "efficiency-above-1", "Efficiency above 1: more than a doubling per cycle."},
        {QualityFlag::replicateOutlier, "replicate-outlier",
         "In a group of " + std::to_string(kOutlierGroupSize) + " or more analysed samples, CT more than " +
             shortestNumber(kOutlierCycles) + " cycle and more than " + shortestNumber(kOutlierDeviations) +
             " median absolute deviations from the group's median CT."},
        {QualityFlag::negativeControlAmplified, "negative-control-amplified",
         "A negative control (ntc, nac, ntp, nrt) that has a CT; the gap is its CT minus the lowest CT "
         "of an unknown (unkn) of the same target."},
        {QualityFlag::lateCt, "late-ct", "CT above " + shortestNumber(kLateCt) + "."},
    }};
    return texts;
}

}  // namespace

const char* flagName(QualityFlag flag) { return entryOf(flagTexts(), flag).name; }

// The pointer refers into the static table's string, so it stays valid after the call returns.
const char* flagRule(QualityFlag flag) { return entryOf(flagTexts(), flag).text.c_str(); }

std::string flagList(const QualityFlags& flags, const char* separator) {
    std::vector<const char*> names;
    for (QualityFlag flag : flags) names.push_back(flagName(flag));
    // An empty flag list joins to "".
    return fmt::format("{}", fmt::join(names, separator));
}

// Both bounds are inclusive: 0.897 against a minimum of 0.9 differs by 0.003 ≤ 0.005 and flags. A
// NaN makes both comparisons false, so it never flags.
bool efficiencyAtBound(double efficiency, double minEfficiency, double maxEfficiency) {
    return std::fabs(efficiency - minEfficiency) <= kBoundMargin ||
           std::fabs(efficiency - maxEfficiency) <= kBoundMargin;
}

bool efficiencyAboveOne(double efficiency) { return efficiency > 1.0; }

// Strictly above: a CT of exactly 35 does not flag.
bool lateCt(double ct) { return ct > kLateCt; }

namespace {

// Taken by value, so sorting leaves the caller's vector alone. An even count averages the two
// middle values: {1,2,3,4} gives 2.5. The vector must not be empty; the only caller passes at
// least kOutlierGroupSize values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void add(QualityFlags& flags, QualityFlag flag) {
    // A linear search over at most eight flags keeps each flag once, however many rules find it.
    if (std::find(flags.begin(), flags.end(), flag) == flags.end()) flags.push_back(flag);
}

// Flags in the order of kQualityFlags, whatever order the rules found them.
void order(QualityFlags& flags) { std::sort(flags.begin(), flags.end()); }

// The index of the first record of each name.
template <typename Record>
std::map<std::string, std::size_t> indexByName(const std::vector<Record>& records) {
    std::map<std::string, std::size_t> index;
    // emplace does not overwrite, so a repeated name keeps the index of its first record and later
    // duplicates are never reached.
    for (std::size_t k = 0; k < records.size(); ++k) index.emplace(records[k].name, k);
    return index;
}

// Marks a sample without a matching group, or a group without a matching gene; every loop below
// skips it.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

std::size_t find(const std::map<std::string, std::size_t>& index, const std::string& name) {
    const auto found = index.find(name);
    return found == index.end() ? kNone : found->second;
}

// What a sample gives its group, by the analyzer's rule: an efficiency when
// it was analysed, a CT also when no window was accepted.
bool givesEfficiency(const SampleView& s) { return s.status == kAnalysed; }
// A sample without an accepted window gives no efficiency but still gives its group a CT.
bool givesCt(const SampleView& s) { return s.status == kAnalysed || s.status == kNoExponentialWindow; }

// A CT counts only when present and finite, so NaN or infinity never enters the outlier or
// negative-control rules.
bool hasCt(const SampleView& s) { return !s.absent(kCt) && std::isfinite(s.value(kCt)); }

// Each sample with a group adds one to its group's efficiency count when analysed, and to its CT
// count when analysed or windowless. A count of exactly 1 then marks that part's SE and CV as
// single and flags the group. A count of 0 marks nothing.
void countAndMarkGroups(ResultView& view, const std::vector<std::size_t>& groupOf) {
    for (std::size_t s = 0; s < view.samples.size(); ++s) {
        if (groupOf[s] == kNone) continue;
        GroupRecord& group = view.groups[groupOf[s]];
        group.efficiencyValues += givesEfficiency(view.samples[s]) ? 1 : 0;
        group.ctValues += givesCt(view.samples[s]) ? 1 : 0;
    }
    for (GroupRecord& group : view.groups) {
        if (group.efficiencyValues == 1) group.single[kGroupEfficiencyStderr] = group.single[kGroupEfficiencyCv] = true;
        if (group.ctValues == 1) group.single[kGroupCtStderr] = group.single[kGroupCtCv] = true;
        if (group.efficiencyValues == 1 || group.ctValues == 1) add(group.flags, QualityFlag::singleReplicate);
    }
}

// A gene counts groups holding at least one value of a part, not samples. For groups A with three
// efficiencies and B with none, the gene's efficiency count is 1 and it takes single-group.
void countAndMarkGenes(ResultView& view, const std::vector<std::size_t>& geneOfGroup) {
    for (std::size_t g = 0; g < view.groups.size(); ++g) {
        if (geneOfGroup[g] == kNone) continue;
        GeneView& gene = view.genes[geneOfGroup[g]];
        gene.efficiencyValues += view.groups[g].efficiencyValues > 0 ? 1 : 0;
        gene.ctValues += view.groups[g].ctValues > 0 ? 1 : 0;
    }
    for (GeneView& gene : view.genes) {
        if (gene.efficiencyValues == 1) gene.single[kGeneEfficiencyStderr] = gene.single[kGeneEfficiencyCvMean] = true;
        // At gene level the CT part marks only the CV mean; no CT standard error is marked here.
        if (gene.ctValues == 1) gene.single[kGeneCtCvMean] = true;
        if (gene.efficiencyValues == 1 || gene.ctValues == 1) add(gene.flags, QualityFlag::singleGroup);
    }
    // A mean CV% the gene shows, of several groups, takes a single-sample
    // group's CV% as the 0 the analyzer gave it.
    for (std::size_t g = 0; g < view.groups.size(); ++g) {
        if (geneOfGroup[g] == kNone) continue;
        GeneView& gene = view.genes[geneOfGroup[g]];
        const GroupRecord& group = view.groups[g];
        if ((group.efficiencyValues == 1 && gene.efficiencyValues > 1) || (group.ctValues == 1 && gene.ctValues > 1)) {
            add(gene.flags, QualityFlag::singleReplicate);
        }
    }
    // Gene flags are ordered here because addQualityFlags does not order them again.
    for (GeneView& gene : view.genes) order(gene.flags);
}

void flagOutliers(ResultView& view, const std::vector<std::size_t>& groupOf) {
    std::vector<std::vector<std::size_t>> analysed(view.groups.size());
    for (std::size_t s = 0; s < view.samples.size(); ++s) {
        // Only analysed samples with a finite CT enter the test, so the group-size threshold
        // counts those samples alone.
        if (groupOf[s] != kNone && givesEfficiency(view.samples[s]) && hasCt(view.samples[s])) {
            analysed[groupOf[s]].push_back(s);
        }
    }
    for (const std::vector<std::size_t>& members : analysed) {
        std::vector<double> cts;
        for (std::size_t s : members) cts.push_back(view.samples[s].value(kCt));
        // The result is parallel to cts, so index k maps back to the sample members[k].
        const std::vector<bool> outliers = replicateOutliers(cts);
        for (std::size_t k = 0; k < members.size(); ++k) {
            if (outliers[k]) add(view.samples[members[k]].flags, QualityFlag::replicateOutlier);
        }
    }
}

void flagNegativeControls(ResultView& view) {
    // The lowest CT of an unknown, per target.
    std::map<std::string, double> earliest;
    for (const SampleView& s : view.samples) {
        if (!s.origin || sampleTypeOf(s.origin->sampleType) != SampleType::unknown || !hasCt(s)) continue;
        // The first CT of a target is inserted; a later one replaces it only when lower.
        const auto placed = earliest.emplace(s.origin->target, s.value(kCt));
        if (!placed.second) placed.first->second = std::min(placed.first->second, s.value(kCt));
    }
    for (SampleView& s : view.samples) {
        // Samples without an origin (plate-table samples) have no sample type and are skipped in
        // both passes.
        if (!s.origin || !isNegativeControl(s.origin->sampleType) || !hasCt(s)) continue;
        add(s.flags, QualityFlag::negativeControlAmplified);
        const auto found = earliest.find(s.origin->target);
        // The flag is added even without an unknown with a CT on the same target; the gap is then
        // left unset.
        if (found != earliest.end()) s.ntcCtGap = s.value(kCt) - found->second;
    }
}

}  // namespace

// For CTs {20.0, 20.1, 20.2, 22.0}, the median is 20.15, the deviations are {0.15, 0.05, 0.05,
// 1.85} and the MAD is 0.1. Only 1.85 exceeds both 0.5 and 3 × 0.1 = 0.3. With a MAD of 0, as in
// {20, 20, 20, 21}, the half-cycle limit alone decides.
std::vector<bool> replicateOutliers(const std::vector<double>& cts) {
    std::vector<bool> outliers(cts.size(), false);
    // Fewer than three values return all false without computing a median.
    if (cts.size() < kOutlierGroupSize) return outliers;
    const double centre = median(cts);
    std::vector<double> deviations;
    for (double ct : cts) deviations.push_back(std::fabs(ct - centre));
    const double mad = median(deviations);
    for (std::size_t k = 0; k < cts.size(); ++k) {
        outliers[k] = deviations[k] > kOutlierCycles && deviations[k] > kOutlierDeviations * mad;
    }
    return outliers;
}

void addQualityFlags(ResultView& view) {
    const std::map<std::string, std::size_t> groupIndex = indexByName(view.groups);
    const std::map<std::string, std::size_t> geneIndex = indexByName(view.genes);
    std::vector<std::size_t> groupOf(view.samples.size(), kNone);
    for (std::size_t s = 0; s < view.samples.size(); ++s) groupOf[s] = find(groupIndex, view.samples[s].group);
    std::vector<std::size_t> geneOfGroup(view.groups.size(), kNone);
    for (std::size_t g = 0; g < view.groups.size(); ++g)
        geneOfGroup[g] = find(geneIndex, geneName(view.groups[g].name));

    // Group counts must precede gene counts, which read them. Both must precede the sample loop,
    // which reads both.
    countAndMarkGroups(view, groupOf);
    countAndMarkGenes(view, geneOfGroup);

    const double minEfficiency = view.settings().minEfficiency;
    const double maxEfficiency = view.settings().maxEfficiency;
    for (std::size_t s = 0; s < view.samples.size(); ++s) {
        SampleView& sample = view.samples[s];
        // The windows column is read from the raw row only when not missing. An analysed sample
        // with exactly one window gets single marks on its efficiency and p-value standard errors.
        if (givesEfficiency(sample) && !sample.missing[kRegressionWindows] && (*sample.row)[kRegressionWindows] == 1) {
            sample.single[kWeightedPValueStderr] = sample.single[kEfficiencyStderr] = true;
            add(sample.flags, QualityFlag::singleWindow);
        }
        if (groupOf[s] != kNone) {
            const GroupRecord& group = view.groups[groupOf[s]];
            const bool efficiency = givesEfficiency(sample), ct = givesCt(sample);
            // A sample takes single-replicate only for a part it actually gave. A windowless
            // sample gives only a CT, so only a CT count of 1 flags it.
            if ((efficiency && group.efficiencyValues == 1) || (ct && group.ctValues == 1)) {
                add(sample.flags, QualityFlag::singleReplicate);
            }
            const std::size_t g = geneOfGroup[groupOf[s]];
            if (g != kNone &&
                ((efficiency && view.genes[g].efficiencyValues == 1) || (ct && view.genes[g].ctValues == 1))) {
                add(sample.flags, QualityFlag::singleGroup);
            }
        }
        const double efficiency = sample.value(kEfficiency);
        // The efficiency is read first, but both efficiency rules run only when it is present.
        if (!sample.absent(kEfficiency)) {
            if (efficiencyAtBound(efficiency, minEfficiency, maxEfficiency))
                add(sample.flags, QualityFlag::efficiencyAtBound);
            if (efficiencyAboveOne(efficiency)) add(sample.flags, QualityFlag::efficiencyAboveOne);
        }
        if (hasCt(sample) && lateCt(sample.value(kCt))) add(sample.flags, QualityFlag::lateCt);
    }
    // Outliers and negative controls run after the loop, and every sample's and group's flags are
    // sorted only at the end, whatever order the rules added them in.
    flagOutliers(view, groupOf);
    flagNegativeControls(view);
    for (SampleView& sample : view.samples) order(sample.flags);
    for (GroupRecord& group : view.groups) order(group.flags);
}

}  // namespace zentrimo
