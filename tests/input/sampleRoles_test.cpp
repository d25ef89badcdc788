// What the readers keep of each sample's roles: from RDML the sample's type,
// description, standard quantity and annotations, the target's type and
// stored efficiency, and the instrument's Cq of the curve; from RDES the
// columns it has (Sample Type, Target Type, Cq). A value the file does not
// give stays absent, and --sample-name description names samples after
// their description.
#include "input/rdesReader.h"
#include "input/rdmlReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using zentrimo::InstrumentPlate;
using zentrimo::InstrumentSample;
using zentrimo::InstrumentSelection;

const std::string kPoints = "<adp><cyc>1</cyc><fluor>1</fluor></adp><adp><cyc>2</cyc><fluor>2</fluor></adp>";

// Two samples and two targets: a standard with quantity, description and two
// annotations against a reference target with a stored efficiency, and a bare
// sample against a target that declares neither type nor efficiency.
// clang-format off
const std::string kDocument =
    "<rdml version=\"1.2\">"
    "<sample id=\"std-1\"><description>Dilution 1:10</description><type>std</type>"
    "<annotation><property>donor</property><value>P7</value></annotation>"
    "<annotation><property>organ</property><value>liver</value></annotation>"
    "<quantity><value> 1e4 </value><unit>cop</unit></quantity></sample>"
    "<sample id=\"u\"><type>ntc</type></sample>"
    "<target id=\"ACTB\"><type>ref</type><amplificationEfficiency>1.93</amplificationEfficiency>"
    "<dyeId id=\"FAM\"/></target>"
    "<target id=\"X\"><dyeId id=\"HEX\"/></target>"
    "<experiment id=\"e\"><run id=\"r7\">"
    "<react id=\"1\"><sample id=\"std-1\"/><data><tar id=\"ACTB\"/><cq>21.375</cq>" + kPoints + "</data>"
    "<data><tar id=\"X\"/><cq>-1.0</cq>" + kPoints + "</data></react>"
    "<react id=\"2\"><sample id=\"u\"/><data><tar id=\"X\"/>" + kPoints + "</data></react>"
    "</run></experiment></rdml>";
// clang-format on

InstrumentPlate readRdml(const std::string& document, const InstrumentSelection& selection = {}) {
    InstrumentPlate plate;
    const zentrimo::Problem problem = zentrimo::readRdml(document, selection, plate);
    EXPECT_FALSE(problem) << problem.text;
    return plate;
}

TEST(sampleRoles, rdmlKeepsSampleAndTargetRolesAndTheInstrumentCq) {
    const InstrumentPlate plate = readRdml(kDocument);
    ASSERT_EQ(plate.samples.size(), 3u);
    const InstrumentSample& standard = plate.samples[0];
    EXPECT_EQ(standard.run, "r7");
    EXPECT_EQ(standard.sample, "std-1");
    EXPECT_EQ(standard.sampleType, "std");
    EXPECT_EQ(standard.sampleDescription, "Dilution 1:10");
    EXPECT_EQ(standard.quantity, std::optional<double>(1e4));
    EXPECT_EQ(standard.quantityUnit, "cop");
    const std::vector<std::pair<std::string, std::string>> annotations{{"donor", "P7"}, {"organ", "liver"}};
    EXPECT_EQ(standard.annotations, annotations);
    EXPECT_EQ(standard.target, "ACTB");
    EXPECT_EQ(standard.targetType, "ref");
    EXPECT_EQ(standard.targetEfficiency, std::optional<double>(1.93));
    EXPECT_EQ(standard.instrumentCq, std::optional<double>(21.375));

    // The same sample against the other target: the sample's roles again,
    // the target's absent ones absent, and -1 (no Cq found) is no Cq.
    const InstrumentSample& second = plate.samples[1];
    EXPECT_EQ(second.sampleDescription, "Dilution 1:10");
    EXPECT_EQ(second.quantity, std::optional<double>(1e4));
    EXPECT_EQ(second.targetType, "");
    EXPECT_EQ(second.targetEfficiency, std::nullopt);
    EXPECT_EQ(second.instrumentCq, std::nullopt);

    // A sample without quantity, description or annotations and a curve
    // without <cq>: nothing is made up for them.
    const InstrumentSample& bare = plate.samples[2];
    EXPECT_EQ(bare.sampleType, "ntc");
    EXPECT_EQ(bare.sampleDescription, "");
    EXPECT_EQ(bare.quantity, std::nullopt);
    EXPECT_EQ(bare.quantityUnit, "");
    EXPECT_TRUE(bare.annotations.empty());
    EXPECT_EQ(bare.instrumentCq, std::nullopt);
}

TEST(sampleRoles, aQuantityThatIsNoNumberIsAbsent) {
    std::string document = kDocument;
    document.replace(document.find(" 1e4 "), 5, "n/a");
    EXPECT_EQ(readRdml(document).samples[0].quantity, std::nullopt);
}

TEST(sampleRoles, namesComeFromTheDescriptionOrTheIdWithout) {
    InstrumentSelection selection;
    EXPECT_EQ(readRdml(kDocument, selection).samples[0].name, "ACTB_std-1_1");
    selection.namesFromDescription = true;
    const InstrumentPlate plate = readRdml(kDocument, selection);
    // The description passes through nameComponent() as an id does; "u" has
    // no description and keeps its id.
    EXPECT_EQ(plate.samples[0].name, "ACTB_Dilution-1:10_1");
    EXPECT_EQ(plate.samples[1].name, "X_Dilution-1:10_1");
    EXPECT_EQ(plate.samples[2].name, "X_u_1");
}

TEST(sampleRoles, rdesKeepsSampleTypeTargetTypeAndCq) {
    const std::string table =
        "Well\tSample\tSample Type\tTarget\tTarget Type\tDye\tCq\t1\t2\n"
        "A1\tgDNA\tstd\tExon 1\tref\tSYBR\t23.5\t1\t2\n"
        "A2\tgDNA\tunkn\tExon 1\ttoi\tSYBR\t-1.0\t1\t2\n"
        "A3\tH2O\tntc\tExon 1\t\tSYBR\t\t1\t2\n";
    InstrumentPlate plate;
    const zentrimo::Problem problem = zentrimo::readRdes(table, {}, plate);
    ASSERT_FALSE(problem) << problem.text;
    ASSERT_EQ(plate.samples.size(), 3u);
    struct Expected {
        const char* sampleType;
        const char* targetType;
        std::optional<double> cq;
    };
    const Expected expected[] = {{"std", "ref", 23.5}, {"unkn", "toi", std::nullopt}, {"ntc", "", std::nullopt}};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const InstrumentSample& s = plate.samples[k];
        EXPECT_EQ(s.sampleType, expected[k].sampleType);
        EXPECT_EQ(s.targetType, expected[k].targetType);
        EXPECT_EQ(s.instrumentCq, expected[k].cq);
        // RDES has no run id, description, quantity, annotations or stored
        // efficiency.
        EXPECT_EQ(s.run, "");
        EXPECT_EQ(s.sampleDescription, "");
        EXPECT_EQ(s.quantity, std::nullopt);
        EXPECT_TRUE(s.annotations.empty());
        EXPECT_EQ(s.targetEfficiency, std::nullopt);
    }
    EXPECT_EQ(plate.samples[0].sample, "gDNA");
    EXPECT_EQ(plate.samples[0].target, "Exon 1");
}

}  // namespace
