// How a sample's name places it in the run: samples are named
// gene_sample_replicate, and the name alone says which replicate group and
// which gene a sample belongs to. The analyzer groups by this rule, and every
// output that shows a sample's group or gene uses it too.
#ifndef ZENTRIMO_BASE_SAMPLENAMING_H
#define ZENTRIMO_BASE_SAMPLENAMING_H

#include <string>

namespace zentrimo {

// The replicate group: the name up to its second "_" (the whole name when it
// has fewer than two).
std::string replicateGroupName(const std::string& sampleName);
// The gene: the group name up to its first "_" (the whole name without one).
std::string geneName(const std::string& groupName);
// The sample: the part of the group name after its gene and "_" ("ctrl" of
// "GAPDH_ctrl"), shared by every gene measured in it; a group without such
// a part is a sample of its own (the whole group name).
std::string samplePart(const std::string& groupName);

}  // namespace zentrimo

#endif
