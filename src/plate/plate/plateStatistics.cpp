// The replicate group and gene statistics of a finished run: each group's
// sums become its mean, standard error and CV%, and groups are merged into
// genes by name.
#include "analysis/Zentrimo.h"
#include "analysis/resultLayout.h"
#include "base/sampleNaming.h"

#include <cmath>

using namespace zentrimo;

namespace {

// mean, standard error of the mean and CV% from a sum, a sum of squares and a
// count; a single value keeps itself with SE and CV 0, no value gives the marker.
void finishReplicatePart(std::vector<double>& record, std::size_t first) {
    const double S1 = record[first];
    const double S2 = record[first + 1];
    const double n = record[first + 2];
    if (n > 1) {
        const double mean = S1 / n;
        const double SE = std::sqrt((n * S2 - S1 * S1) / (n - 1)) / n;
        const double CV = std::sqrt(n) * SE / mean * 100;
        record[first] = mean;
        record[first + 1] = SE;
        record[first + 2] = CV;
    } else if (n == 1) {
        record[first + 1] = 0;
        record[first + 2] = 0;
    } else {
        record[first] = record[first + 1] = record[first + 2] = kNoReplicateValue;
    }
}

}  // namespace

void Zentrimo::finishStatistics() {
    FirstIndexOfName geneIndex;
    for (std::size_t g = 0; g < replicateStats.size(); ++g) {
        Record& record = replicateStats[g];
        geneNames.push_back(geneName(replicateNames[g]));
        finishReplicatePart(record, kEfficiencyPart);
        finishReplicatePart(record, kCtPart);

        Record gene(kGeneRecordSize, kNoGeneValue);
        if (record[kGroupEfficiencyMean] != kNoReplicateValue) {
            gene[0] = record[kGroupEfficiencyMean];
            gene[1] = record[kGroupEfficiencyMean] * record[kGroupEfficiencyMean];
            gene[2] = record[kGroupEfficiencyCv];
            gene[3] = 1;
        }
        if (record[kGroupCtMean] != kNoReplicateValue) {
            gene[4] = record[kGroupCtCv];
            gene[5] = 1;
        }
        geneStats.push_back(gene);

        // Merge into the first earlier gene of the same name.
        const std::size_t last = geneNames.size() - 1;
        const std::size_t k = geneIndex.find(geneNames, last, geneNames[last]);
        if (k < last) {
            Record& earlier = geneStats[k];
            if (gene[0] != kNoGeneValue) {
                if (earlier[0] == kNoGeneValue) {
                    earlier[0] = gene[0];
                    earlier[1] = gene[1];
                    earlier[2] = gene[2];
                    earlier[3] = 1;
                } else {
                    earlier[0] += gene[0];
                    earlier[1] += gene[1];
                    earlier[2] += gene[2];
                    earlier[3] += 1;
                }
            }
            if (gene[4] != kNoGeneValue) {
                if (earlier[4] == kNoGeneValue) {
                    earlier[4] = gene[4];
                    earlier[5] = 1;
                } else {
                    earlier[4] += gene[4];
                    earlier[5] += 1;
                }
            }
            geneStats.pop_back();
            geneNames.pop_back();
        }
    }

    for (Record& gene : geneStats) {
        const double n = gene[3];
        const double S1 = gene[0];
        const double S2 = gene[1];
        if (n > 1) {
            gene[0] = S1 / n;
            gene[1] = std::sqrt((n * S2 - S1 * S1) / (n - 1)) / n;
            gene[2] = gene[2] / n;
        } else if (n == 1) {
            gene[1] = 0;
            gene[2] = 0;
        } else {
            gene[0] = gene[1] = gene[2] = kNoGeneValue;
        }
        const double m = gene[5];
        if (m > 1) {
            gene[3] = gene[4] / m;
        } else if (m == 1) {
            gene[3] = 0;
        } else {
            gene[3] = kNoGeneValue;
        }
    }
}
