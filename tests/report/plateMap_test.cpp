// The plate map of the report: the grid of each run with one cell per well,
// used or not, each used cell coloured by its value on the one scale of all
// plates, hatched when failed, ringed when a negative control, and linked to
// its panel; one plate per target where wells hold several reactions;
// reactions without a place listed; no section for a plate table. Then real
// exports through the built program.
#include "report/plateMap.h"
#include "report/htmlReport.h"

#include "../output/finishedAnalyzer.h"
#include "support/files.h"
#include "support/scratch.h"
#include "support/sharedData.h"

#include "reportPage.h"
#include "support/finishedRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const zentrimo::RunInfo kInfo{"9.8.7", "export.rdml", "export.results.tsv"};

using zentrimo::test::count;

// A sample of run r1 (8 x 12) at a place in its grid.
zentrimo::SampleOrigin at(const std::string& well, const std::string& type, int row, int column,
                          const std::string& target = "T", const std::string& run = "r1") {
    zentrimo::SampleOrigin o(well, type);
    o.target = target;
    o.run = run;
    o.plateRows = 8;
    o.plateColumns = 12;
    o.wellRow = row;
    o.wellColumn = column;
    return o;
}

std::string page(const zentrimo::SampleOrigins& origins) {
    Zentrimo a;
    zentrimo::test::fill(a);
    return zentrimo::htmlReport(zentrimo::test::finished(a, origins), kInfo);
}

// Samples of fill(): 1 analysed (CT 18, E 0.1), 2 no window with CT 18.5, 3
// no phase, 4 logistic fit failed, 5 analysed with CT 18 and without its
// efficiency. 2 is a no-template control that failed, 4 a no-RT control
// without amplification.
zentrimo::SampleOrigins onePlate() {
    return {at("A1", "unkn", 0, 0), at("B2", "ntc", 1, 1), at("C3", "unkn", 2, 2), at("H12", "nrt", 7, 11),
            at("D4", "unkn", 3, 3)};
}

// The section alone: from its heading to the next one.
std::string section(const std::string& page) {
    const std::size_t start = page.find("<h2 id=\"plate\">");
    if (start == std::string::npos) return "";
    return page.substr(start, page.find("<h2 id=\"overview\">") - start);
}

// The map tables of a section, in order (each "<table class=\"plate..." to "</table>").
std::vector<std::string> maps(const std::string& section) {
    std::vector<std::string> tables;
    for (std::size_t at = section.find("<table class=\"plate"); at != std::string::npos;
         at = section.find("<table class=\"plate", at + 1)) {
        tables.push_back(section.substr(at, section.find("</table>", at) + 8 - at));
    }
    return tables;
}

// The cell of a well in a map, "<td ...>...</td>"; empty when there is none.
std::string cell(const std::string& map, const std::string& well) {
    const std::size_t at = map.find("<td data-well=\"" + well + "\"");
    if (at == std::string::npos) return "";
    return map.substr(at, map.find("</td>", at) + 5 - at);
}

std::vector<std::string> wellsOf(const std::string& map) {
    std::vector<std::string> wells;
    static const std::regex well("<td data-well=\"([A-Z]+[0-9]+)\"");
    for (std::sregex_iterator w(map.begin(), map.end(), well), end; w != end; ++w) wells.push_back((*w)[1]);
    return wells;
}

// Every panel link of a text leads to a panel of the page.
void expectLinksToPanels(const std::string& text, const std::string& page, std::size_t links) {
    static const std::regex link("href=\"#(sample-[0-9]+)\"");
    std::size_t found = 0;
    for (std::sregex_iterator l(text.begin(), text.end(), link), end; l != end; ++l, ++found) {
        EXPECT_NE(page.find("id=\"" + (*l)[1].str() + "\""), std::string::npos) << (*l)[1];
    }
    EXPECT_EQ(found, links);
}

TEST(plateMap, everyWellOfTheGridIsOneCellAndEachUsedOneLinksToItsPanel) {
    const std::string p = page(onePlate());
    const std::string s = section(p);
    const std::vector<std::string> tables = maps(s);
    ASSERT_EQ(tables.size(), 2u);  // CT, then efficiency
    EXPECT_NE(tables[0].find("data-map=\"ct\""), std::string::npos);
    EXPECT_NE(tables[1].find("data-map=\"efficiency\""), std::string::npos);
    std::vector<std::string> all;
    for (char row = 'A'; row <= 'H'; ++row) {
        for (int column = 1; column <= 12; ++column) all.push_back(row + std::to_string(column));
    }
    for (const std::string& map : tables) {
        EXPECT_EQ(wellsOf(map), all);
        EXPECT_EQ(count(map, "<td"), 96u);
        expectLinksToPanels(map, p, 5);
        EXPECT_NE(cell(map, "A1").find("href=\"#sample-1\""), std::string::npos);
        EXPECT_NE(cell(map, "H12").find("href=\"#sample-4\""), std::string::npos);
        EXPECT_EQ(cell(map, "E5"), "<td data-well=\"E5\"></td>");
    }
    // Rows lettered, columns numbered.
    EXPECT_NE(tables[0].find("<tr><th>H</th>"), std::string::npos);
    EXPECT_NE(tables[0].find("<th>12</th></tr>"), std::string::npos);
    // One run: no run label.
    EXPECT_EQ(s.find("data-run="), std::string::npos);
}

TEST(plateMap, wellsAreColouredHatchedRingedAndNamedAsTheirSamples) {
    const std::string s = section(page(onePlate()));
    const std::vector<std::string> tables = maps(s);
    ASSERT_EQ(tables.size(), 2u);
    // CT 18 to 18.5 on this plate, on a scale of four cycles about their
    // middle (16.25 .. 20.25): half a cycle is an eighth of the scale.
    const std::string low = zentrimo::report::scaleColour(0.4375);
    const std::string high = zentrimo::report::scaleColour(0.5625);
    const std::string middle = zentrimo::report::scaleColour(0.5);
    const std::string dot = " \xC2\xB7 ";
    const struct {
        const char* well;
        std::string classes;   // "": none
        std::string ctColour;  // "": not coloured (no CT)
        std::string efficiencyColour;
        std::string tooltip;
    } cases[] = {
        // The only efficiency stands in the middle.
        {"A1", "", low, middle,
         "g1_a_1" + dot + "A1" + dot + "T" + dot + "unkn" + dot + "CT 18.00" + dot + "E 10.0 %" + dot + "analysed"},
        {"B2", "fail neg", high, "",
         "g1_a_2" + dot + "B2" + dot + "T" + dot + "ntc" + dot + "CT 18.50" + dot + "E \xE2\x80\x93" + dot +
             "No exponential window accepted"},
        {"C3", "fail", "", "",
         "g1_b_1" + dot + "C3" + dot + "T" + dot + "unkn" + dot + "CT \xE2\x80\x93" + dot + "E \xE2\x80\x93" + dot +
             "No exponential phase"},
        // A control without amplification: ringed, not failed.
        {"H12", "neg", "", "",
         "g2_c_1" + dot + "H12" + dot + "T" + dot + "nrt" + dot + "CT \xE2\x80\x93" + dot + "E \xE2\x80\x93" + dot +
             "No amplification, as expected of a negative control."},
        {"D4", "", low, "",
         "g2_c_2" + dot + "D4" + dot + "T" + dot + "unkn" + dot + "CT 18.00" + dot + "E \xE2\x80\x93" + dot +
             "analysed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.well);
        for (std::size_t m = 0; m < 2; ++m) {
            const std::string td = cell(tables[m], c.well);
            const std::string& colour = m == 0 ? c.ctColour : c.efficiencyColour;
            // A well without the value is pale grey ("nv"), never a colour of the scale.
            std::string classes = colour.empty() ? "nv" : "";
            if (!c.classes.empty()) classes += (classes.empty() ? "" : " ") + c.classes;
            EXPECT_EQ(td.find(" class=\"" + classes + "\"") != std::string::npos, !classes.empty()) << td;
            if (classes.empty()) {
                EXPECT_EQ(td.find(" class="), std::string::npos) << td;
            }
            if (colour.empty()) {
                EXPECT_EQ(td.find("background-color"), std::string::npos) << td;
            } else {
                EXPECT_NE(td.find("style=\"background-color:" + colour + "\""), std::string::npos) << td;
            }
            EXPECT_NE(td.find(" title=\"" + c.tooltip + "\""), std::string::npos) << td;
        }
    }
    // Each map's legend gives the range of its scale, at least four cycles
    // and 20 percentage points wide; efficiency as a percentage.
    EXPECT_NE(s.find("CT 16.25<i class=\"ramp\"></i>20.25"), std::string::npos);
    EXPECT_NE(s.find("Efficiency 0.0 %<i class=\"ramp\"></i>20.0 %"), std::string::npos);
    // The style sheet hatches the failed wells and rings the controls.
    const std::string css = zentrimo::report::plateMapCss();
    EXPECT_NE(css.find(".plate td.fail,.swatch.fail{background-image:repeating-linear-gradient("), std::string::npos);
    EXPECT_NE(css.find(".plate td.neg,.swatch.neg{box-shadow:inset"), std::string::npos);
}

TEST(plateMap, everyPlateIsColouredOnOneScaleThatTheKeyStates) {
    // Run r1 holds CT 18 (A1) and 18.5 (B2) and the only efficiency; run r2
    // CT 18 alone (D4). On a scale of its own r2 would run 16 .. 20, its
    // well in the middle; on the one scale of both, 16.25 .. 20.25, it is
    // the colour of r1's 18.
    const std::string s =
        section(page({at("A1", "unkn", 0, 0), at("B2", "ntc", 1, 1), at("C3", "unkn", 2, 2, "T", "r2"),
                      at("H12", "nrt", 7, 11, "T", "r2"), at("D4", "unkn", 3, 3, "T", "r2")}));
    const std::vector<std::string> tables = maps(s);
    ASSERT_EQ(tables.size(), 4u);  // per run: CT, efficiency
    const std::string eighteen = zentrimo::report::scaleColour(0.4375);
    EXPECT_NE(cell(tables[0], "A1").find("background-color:" + eighteen + "\""), std::string::npos);
    EXPECT_NE(cell(tables[2], "D4").find("background-color:" + eighteen + "\""), std::string::npos);
    EXPECT_EQ(count(s, "<p class=\"scale\">CT 16.25<i class=\"ramp\"></i>20.25</p>"), 2u);
    // r2 has no efficiency: its map says so under the scale the key states.
    EXPECT_EQ(count(s, "<p class=\"scale\">Efficiency 0.0 %<i class=\"ramp\"></i>20.0 %</p>"), 1u);
    EXPECT_EQ(count(s, "<p class=\"scale\">No Efficiency on this plate</p>"), 1u);
    EXPECT_NE(s.find("Each well coloured by its CT, then by its efficiency, on one colour scale for both plates: "
                     "CT 16.25 to 20.25, efficiency 0.0 % to 20.0 %, so that the plates compare by eye; "),
              std::string::npos)
        << s;
    // One plate: its scale is the one below it.
    EXPECT_NE(section(page(onePlate()))
                  .find("Each well coloured by its CT, then by its efficiency, on the scale "
                        "below the plate; "),
              std::string::npos);
}

TEST(plateMap, sectionFollowsTheSummaryOnlyWhenSamplesHaveWells) {
    const std::string withWells = page(onePlate());
    const std::size_t summary = withWells.find("<h2 id=\"summary\">");
    const std::size_t plate = withWells.find("<h2 id=\"plate\">Plate map</h2>");
    ASSERT_NE(plate, std::string::npos);
    EXPECT_LT(summary, plate);
    EXPECT_LT(plate, withWells.find("<h2 id=\"overview\">"));
    EXPECT_NE(withWells.find("<a href=\"#summary\">Summary</a> \xC2\xB7 <a href=\"#plate\">Plate map</a>"),
              std::string::npos);

    Zentrimo a;
    zentrimo::test::fill(a);
    const std::string plateTable = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    // An export whose samples carry no well has nothing to place either.
    const std::string noWells = page({{"", "unkn"}, {"", "ntc"}});
    for (const std::string& without : {plateTable, noWells}) {
        EXPECT_EQ(without.find("id=\"plate\""), std::string::npos);
        EXPECT_EQ(without.find("href=\"#plate\""), std::string::npos);
        EXPECT_EQ(without.find("data-well"), std::string::npos);
    }
}

TEST(plateMap, wellsWithSeveralReactionsGiveOnePlatePerTarget) {
    // Two targets in wells A1 and A2, one in A3.
    const std::string s =
        section(page({at("A1", "unkn", 0, 0, "GAPDH"), at("A1", "unkn", 0, 0, "ACTB"), at("A2", "unkn", 0, 1, "GAPDH"),
                      at("A2", "ntc", 0, 1, "ACTB"), at("A3", "unkn", 0, 2, "GAPDH")}));
    const std::vector<std::string> tables = maps(s);
    ASSERT_EQ(tables.size(), 4u);  // per target: CT and efficiency
    const std::size_t gapdh = s.find("<h3 class=\"plate-target\">Target GAPDH</h3>");
    const std::size_t actb = s.find("<h3 class=\"plate-target\">Target ACTB</h3>");
    ASSERT_NE(gapdh, std::string::npos);
    ASSERT_NE(actb, std::string::npos);
    EXPECT_LT(gapdh, actb);
    for (const std::string& map : tables) EXPECT_EQ(wellsOf(map).size(), 96u);
    // GAPDH holds samples 1, 3 and 5; ACTB 2 and 4.
    EXPECT_NE(cell(tables[0], "A1").find("#sample-1\""), std::string::npos);
    EXPECT_NE(cell(tables[0], "A3").find("#sample-5\""), std::string::npos);
    EXPECT_NE(cell(tables[2], "A1").find("#sample-2\""), std::string::npos);
    EXPECT_NE(cell(tables[2], "A2").find("#sample-4\""), std::string::npos);
    EXPECT_EQ(cell(tables[2], "A3"), "<td data-well=\"A3\"></td>");
    EXPECT_EQ(s.find("<table class=\"reactions\""), std::string::npos);
}

TEST(plateMap, reactionsWithoutAPlaceAreListedWithLinksToTheirPanels) {
    // Run r1: sample 1 on the grid, 2 taking its well and target again, 3
    // beyond the grid; run r2 free format; run r3 with a grid too large to draw.
    zentrimo::SampleOrigin free = at("C7", "ntc", -1, -1, "T", "r2");
    free.plateRows = free.plateColumns = 0;
    zentrimo::SampleOrigin huge = at("X999", "unkn", 998, 998, "T", "r3");
    huge.plateRows = huge.plateColumns = 1000;
    const std::string p = page({at("A1", "unkn", 0, 0), at("A1", "unkn", 0, 0), at("97", "unkn", -1, -1), free, huge});
    const std::string s = section(p);
    EXPECT_EQ(maps(s).size(), 2u);  // r1 only
    EXPECT_NE(s.find("<summary>Run r1 (3 reactions)</summary>"), std::string::npos);
    EXPECT_NE(s.find("<summary>Run r2 (1 reaction)</summary>"), std::string::npos);
    EXPECT_NE(s.find("<summary>Run r3 (1 reaction)</summary>"), std::string::npos);
    EXPECT_NE(s.find("<p>Reactions without a place on the plate (2):</p>"), std::string::npos);
    EXPECT_EQ(count(s, "<p>The run has no plate grid (free format): its reactions, in file order.</p>"), 1u);
    EXPECT_EQ(count(s, "<p>The run's grid is too large to draw: its reactions, in file order.</p>"), 1u);
    // A row per reaction: well, sample linked to its panel, type, target,
    // CT, efficiency, outcome (a failure in alarm colour).
    const std::string rows[] = {
        "<tr data-well=\"97\"><td>97</td><td><a href=\"#sample-3\">g1_b_1</a></td><td>unkn</td><td>T</td>"
        "<td>\xE2\x80\x93</td><td>\xE2\x80\x93</td><td class=\"bad\">No exponential phase</td></tr>",
        "<tr data-well=\"A1\"><td>A1</td><td><a href=\"#sample-2\">g1_a_2</a></td><td>unkn</td><td>T</td>"
        "<td>18.50</td><td>\xE2\x80\x93</td><td class=\"bad\">No exponential window accepted</td></tr>",
        "<tr data-well=\"C7\"><td>C7</td><td><a href=\"#sample-4\">g2_c_1</a></td><td>ntc</td><td>T</td>"
        "<td>\xE2\x80\x93</td><td>\xE2\x80\x93</td><td>No amplification, as expected of a negative control.</td></tr>",
        "<tr data-well=\"X999\"><td>X999</td><td><a href=\"#sample-5\">g2_c_2</a></td><td>unkn</td><td>T</td>"
        "<td>18.00</td><td>\xE2\x80\x93</td><td>analysed</td></tr>",
    };
    std::size_t previous = 0;
    for (const std::string& row : rows) {
        const std::size_t found = s.find(row);
        EXPECT_NE(found, std::string::npos) << row;
        if (found != std::string::npos) {
            EXPECT_LT(previous, found) << row;  // in this order
        }
        previous = found;
    }
    // 2 map cells (one used well in each map) and 4 listed reactions.
    expectLinksToPanels(s, p, 6);
}

TEST(plateMap, scaleRunsFromDarkPurpleToYellowAndClampsOutside) {
    const struct {
        double t;
        const char* colour;
    } cases[] = {
        {0, "#440154"},  {1, "#fde725"}, {0.5, "#21908d"}, {0.0625, "#461767"},  // halfway between the first two steps
        {-1, "#440154"}, {2, "#fde725"}, {NAN, "#440154"}, {INFINITY, "#fde725"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(zentrimo::report::scaleColour(c.t), c.colour);
    }
}

// Real exports through the built program: the report's plate section.
struct Written {
    int status = -1;
    std::string page;
};

Written report(const zentrimo::test::fs::path& input) {
    zentrimo::test::Scratch scratch;
    const zentrimo::test::ProcessRun run =
        scratch.zentrimo({"-q", "--report", "r.html", "-o", "r.tsv", input.string()});
    return {run.exitStatus, zentrimo::test::readFile(scratch.file("r.html"))};
}

TEST(plateMapEndToEnd, exportsWithAGridDrawEveryWellOfIt) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    const struct {
        const char* file;
        std::size_t maps;
        std::size_t cells;  // of each map
        std::size_t used;   // over the CT maps
    } cases[] = {
        {"rdml/BioRad_qPCR_melt.rdml", 4, 96, 60},  // two runs
        {"rdml/lc96_bACTXY.rdml", 16, 96, 384},     // four dyes in each well, eight targets
        {"rdml/RDES_v1_0_example_amplification.tsv", 2, 96, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Written w = report(zentrimo::test::sharedPath(c.file));
        ASSERT_FALSE(w.page.empty()) << w.status;
        const std::string s = section(w.page);
        const std::vector<std::string> tables = maps(s);
        ASSERT_EQ(tables.size(), c.maps);
        std::size_t used = 0;
        for (std::size_t m = 0; m < tables.size(); ++m) {
            const std::vector<std::string> wells = wellsOf(tables[m]);
            EXPECT_EQ(wells.size(), c.cells);
            EXPECT_EQ(std::set<std::string>(wells.begin(), wells.end()).size(), c.cells);
            if (m % 2 == 0) used += count(tables[m], "<a href=\"#sample-");
        }
        EXPECT_EQ(used, c.used);
        expectLinksToPanels(s, w.page, 2 * c.used);
    }
}

TEST(plateMapEndToEnd, aFreeFormatRunListsItsReactionsAndAPlateTableHasNoMap) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    const Written free = report(zentrimo::test::sharedPath("rdml/stepone_std.rdml"));
    const std::string s = section(free.page);
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(maps(s).empty());
    EXPECT_EQ(s.find("data-map"), std::string::npos);
    EXPECT_EQ(count(s, "<tr data-well=\""), 24u);
    EXPECT_NE(s.find("<tr data-well=\"A1\"><td>A1</td>"), std::string::npos);
    expectLinksToPanels(s, free.page, 24);

    const Written table = report(zentrimo::test::dataPath("boggy.tsv"));
    ASSERT_FALSE(table.page.empty()) << table.status;
    EXPECT_EQ(table.page.find("id=\"plate\""), std::string::npos);
    EXPECT_EQ(table.page.find("data-well"), std::string::npos);
}

}  // namespace
