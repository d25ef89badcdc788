// The naming rule that places a sample in the run: gene_sample_replicate
// gives its replicate group, its gene and the sample the quantification and
// the RDML results name.
#include "base/sampleNaming.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(sampleNaming, groupGeneAndSampleByName) {
    struct Case {
        const char* sample;
        const char* group;
        const char* gene;
        const char* samplePart;
    };
    const Case cases[] = {
        {"Actin_Skin_1", "Actin_Skin", "Actin", "Skin"},
        {"Actin_Skin", "Actin_Skin", "Actin", "Skin"},
        {"Actin", "Actin", "Actin", "Actin"},  // no sample part: a sample of its own
        {"A_B_C_D", "A_B", "A", "B"},
        {"actin_Skin_1", "actin_Skin", "actin", "Skin"},  // case is kept
        {"A__1", "A_", "A", "A_"},
        {"_x_1", "_x", "", "x"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        const std::string group = zentrimo::replicateGroupName(c.sample);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(zentrimo::geneName(group), c.gene);
        EXPECT_EQ(zentrimo::samplePart(group), c.samplePart);
    }
}

}  // namespace
