/*
 * Splits names at underscores: the group ends before the second "_", the gene before the first,
 * and the sample part starts after the first.
 */
#include "base/sampleNaming.h"

namespace zentrimo {

std::string replicateGroupName(const std::string& sampleName) {
    const std::size_t first = sampleName.find('_');
    if (first == std::string::npos) return sampleName;
    const std::size_t second = sampleName.find('_', first + 1);
    if (second == std::string::npos) return sampleName;
    return sampleName.substr(0, second);
}

std::string geneName(const std::string& groupName) { return groupName.substr(0, groupName.find('_')); }

std::string samplePart(const std::string& groupName) {
    const std::size_t gene = groupName.find('_');
    // A trailing "_" with nothing after it keeps the whole group name: "GAPDH_" gives "GAPDH_".
    return gene != std::string::npos && groupName.size() > gene + 1 ? groupName.substr(gene + 1) : groupName;
}

}  // namespace zentrimo
