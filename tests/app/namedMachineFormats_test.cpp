// The built program run with named options: the tidy and JSON files read
// back with Python's csv and json modules hold the result table's numbers.
#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "analysis/resultLayout.h"
#include "app/namedOptions.h"
#include "base/numberText.h"
#include "base/sampleNaming.h"
#include "output/resultCells.h"
#include "output/runOutcome.h"
#include "output/tidyResults.h"

#include "namedRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace namedRun;

// ---------------------------------------------------------------------------
// Tidy and JSON files read back with Python hold the result table's numbers.

// What the table (one sample per line) says about a sample's outcome, from
// where it writes "Error!".
int tableStatus(const std::vector<std::string>& row) {
    std::vector<int> missing;
    for (int v = 0; v < 19; ++v) {
        if (row[v + 1] == "Error!") missing.push_back(v);
    }
    if (missing.empty()) return 0;
    if (missing.size() == 19) return -100007;
    if (missing.front() == 6) return 10003;
    return 10002;
}

std::string tableMessage(const zentrimo::test::ByRowResult& table, std::size_t sample) {
    const std::string prefix = "Sample#" + std::to_string(sample) + ":";
    for (const std::string& error : table.errors) {
        if (error.rfind(prefix, 0) == 0) return error;
    }
    return "";
}

// A number read by Python (its repr) written as the result table writes
// numbers; Python's None, printed as an empty cell, stands for "Error!".
void expectSameNumber(const std::string& fromPython, const std::string& tableCell, bool nullForNonFinite,
                      const std::string& where) {
    if (fromPython.empty()) {
        const bool nonFinite = tableCell == "nan" || tableCell == "inf" || tableCell == "-inf";
        EXPECT_TRUE(tableCell == "Error!" || (nullForNonFinite && nonFinite)) << where << ": table has " << tableCell;
        return;
    }
    EXPECT_EQ(zentrimo::formatNumber(std::strtod(fromPython.c_str(), nullptr)), tableCell) << where;
}

// The tidy and JSON name of the table's value v (0-based): the table's
// LowerCycleNumber and UpperCycleNumber are positions among the fitted
// readings, which those outputs call phase_first_reading and
// phase_last_reading (their lower_cycle and upper_cycle are cycles).
std::string machineName(int v) {
    if (v == zentrimo::kLowerCycle) return "phase_first_reading";
    if (v == zentrimo::kUpperCycle) return "phase_last_reading";
    return zentrimo::sampleValueNames()[static_cast<std::size_t>(v)];
}

// A standard error the table writes as 0 because it stands on one value:
// tidy and JSON leave it out.
void expectLeftOut(const std::string& fromPython, const std::string& tableCell, const std::string& where) {
    EXPECT_EQ(fromPython, "") << where;
    EXPECT_EQ(tableCell, "0") << where;
}

// With one accepted window (table value 13) the sample's two standard errors
// (values 15 and 17) stand on one value.
bool singleWindowValue(const std::vector<std::string>& tableRow, int v) {
    return tableRow[1 + zentrimo::kRegressionWindows] == "1" &&
           (v == zentrimo::kWeightedPValueStderr || v == zentrimo::kEfficiencyStderr);
}

// The arguments of a Python reader of `file`: the file, then the tidy and
// JSON names of the table's 19 values in the table's order.
Values fileAndMachineNames(const std::string& file) {
    Values arguments = {file};
    for (int v = 0; v < 19; ++v) arguments.push_back(machineName(v));
    return arguments;
}

// A sample's line as a Python reader printed it (name, the 19 values, group,
// gene, status, message) against the table's line of that sample, the
// `sample`th (1-based) of the table: the same numbers, the standard errors of
// one window left out, and the table's outcome.
void expectSampleLikeTable(const std::vector<std::string>& row, const zentrimo::test::ByRowResult& table,
                           std::size_t sample, bool nullForNonFinite) {
    const std::vector<std::string>& tableRow = table.samples[sample - 1];
    ASSERT_EQ(row.size(), 24u);
    EXPECT_EQ(row[0], tableRow[0]);
    for (int v = 0; v < 19; ++v) {
        if (singleWindowValue(tableRow, v)) {
            expectLeftOut(row[v + 1], tableRow[v + 1], machineName(v));
        } else {
            expectSameNumber(row[v + 1], tableRow[v + 1], nullForNonFinite, machineName(v));
        }
    }
    EXPECT_EQ(row[22], std::to_string(tableStatus(tableRow)));
    // The message: what the table's outcome means, for the samples its
    // error list names.
    EXPECT_EQ(row[23], zentrimo::outcomeExplanation(tableStatus(tableRow)));
    EXPECT_EQ(row[23].empty(), tableMessage(table, sample).empty());
}

// The named run's exit status: 2 where some samples of the plate fail.
int namedExitStatus(const std::string& plate) { return plate == "reps3" ? 0 : 2; }

class cliMachineFormats : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        plate_ = GetParam();
        zentrimo::test::copyData(platePath(plate_), scratch_.file(plate_ + ".tsv"));
        ASSERT_EQ(zentrimo::test::parseByRow(golden(plate_, "byrow.tsv"), table_), "");
        ASSERT_FALSE(table_.samples.empty());
    }
    // Runs python3 -c script with these arguments; skips the test when
    // python3 is not there.
    ProcessRun python(const std::string& script, const Values& arguments) {
        Values values = {"-c", script};
        values.insert(values.end(), arguments.begin(), arguments.end());
        return scratch_.run("python3", values);
    }
    std::string plate_;
    Scratch scratch_;
    zentrimo::test::ByRowResult table_;
};

TEST_P(cliMachineFormats, tidyLoadsWithPythonCsvAndHoldsTheTablesNumbers) {
    const ProcessRun run = scratch_.zentrimo({"-q", "--format", "tidy", plate_ + ".tsv"});
    ASSERT_EQ(run.exitStatus, namedExitStatus(plate_));
    // Every cell as Python's csv module reads it; numbers as repr(float()).
    const Values tidyArguments = fileAndMachineNames(plate_ + ".tidy.tsv");
    const ProcessRun py = python(
        "import csv, sys\n"
        "with open(sys.argv[1], newline='') as f:\n"
        "    rows = list(csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE))\n"
        "h = {c: i for i, c in enumerate(rows[0])}\n"
        "print('\\t'.join(rows[0]))\n"
        "for r in rows[1:]:\n"
        "    assert len(r) == len(rows[0]), r\n"
        "    c = [r[h[k]] for k in sys.argv[2:]]\n"
        "    print('\\t'.join([r[0]] + [repr(float(x)) if x else '' for x in c] +\n"
        "                    [r[h['replicate_group']], r[h['gene']], str(int(r[h['status']])), r[h['message']]]))\n",
        tidyArguments);
    if (!py.started) {
        GTEST_SKIP() << "python3 is not installed: the tidy file is not read back with Python's csv module";
    }
    ASSERT_EQ(py.exitStatus, 0) << py.err;

    const zentrimo::test::Table rows = zentrimo::test::splitTable(py.out);
    ASSERT_EQ(rows.size(), table_.samples.size() + 1);
    EXPECT_EQ(zentrimo::test::joinTable({rows[0]}), zentrimo::test::joinTable({zentrimo::tidyColumns()}));
    for (std::size_t s = 0; s < table_.samples.size(); ++s) {
        const std::vector<std::string>& row = rows[s + 1];
        const std::vector<std::string>& tableRow = table_.samples[s];
        SCOPED_TRACE(tableRow[0]);
        expectSampleLikeTable(row, table_, s + 1, false);
        ASSERT_EQ(row.size(), 24u);
        const std::string group = zentrimo::replicateGroupName(tableRow[0]);
        EXPECT_EQ(row[20], group);
        EXPECT_EQ(row[21], zentrimo::geneName(group));
    }

    // Full precision: the tidy numbers are the very doubles of the JSON
    // document, whose writer formats numbers on its own.
    ASSERT_EQ(scratch_.zentrimo({"-q", "--format", "json", plate_ + ".tsv"}).exitStatus, run.exitStatus);
    const Values arguments = fileAndMachineNames(plate_ + ".json");
    const ProcessRun fromJson = python(
        "import json, sys\n"
        "with open(sys.argv[1]) as f:\n"
        "    d = json.load(f)\n"
        "for x in d['samples']:\n"
        "    print('\\t'.join([x['name']] + ['' if x[k] is None else repr(x[k]) for k in sys.argv[2:]]))\n",
        arguments);
    ASSERT_EQ(fromJson.exitStatus, 0) << fromJson.err;
    const zentrimo::test::Table jsonRows = zentrimo::test::splitTable(fromJson.out);
    ASSERT_EQ(jsonRows.size(), table_.samples.size());
    std::size_t fullPrecision = 0;
    for (std::size_t s = 0; s < jsonRows.size(); ++s) {
        for (int v = 1; v <= 19; ++v) {
            const std::string& tidyValue = rows[s + 1][v];
            const std::string& jsonValue = jsonRows[s][v];
            if (jsonValue.empty()) {
                EXPECT_TRUE(tidyValue.empty() || tidyValue == "nan" || tidyValue == "inf" || tidyValue == "-inf")
                    << jsonRows[s][0] << " " << arguments[v] << ": " << tidyValue;
                continue;
            }
            EXPECT_EQ(std::strtod(tidyValue.c_str(), nullptr), std::strtod(jsonValue.c_str(), nullptr))
                << jsonRows[s][0] << " " << arguments[v];
            if (zentrimo::formatNumber(std::strtod(tidyValue.c_str(), nullptr)) != tidyValue) ++fullPrecision;
        }
    }
    // Most values of a real plate need more than the table's six digits.
    EXPECT_GT(fullPrecision, table_.samples.size() * 5);
}

TEST_P(cliMachineFormats, jsonLoadsWithPythonJsonAndHoldsTheTablesNumbers) {
    const ProcessRun run = scratch_.zentrimo({"-q", "--format", "json", plate_ + ".tsv"});
    const std::string status = golden(plate_, "bycolumn.status");
    ASSERT_EQ(run.exitStatus, namedExitStatus(plate_));
    const Values arguments = fileAndMachineNames(plate_ + ".json");
    const ProcessRun py = python(
        "import json, sys\n"
        "with open(sys.argv[1]) as f:\n"
        "    d = json.load(f)\n"
        "def n(x):\n"
        "    return '' if x is None else repr(float(x))\n"
        "print(d['version']); print(d['input']); print(d['status'])\n"
        "s = d['settings']\n"
        "print(s['input_by_row'], n(s['max_p']), n(s['max_eff']), n(s['min_eff']), n(s['max_phase_size']),\n"
        "      s['first_data_index'])\n"
        "for x in d['samples']:\n"
        "    print('\\t'.join([x['name']] + [n(x[k]) for k in sys.argv[2:]] + [x['replicate_group'], x['gene'],\n"
        "                     str(x['status']), x['message']]))\n"
        "print('groups')\n"
        "for g in d['replicate_groups']:\n"
        "    print('\\t'.join([g['name']] + [n(g[k]) for k in ('efficiency_mean', 'efficiency_stderr',\n"
        "        'efficiency_cv_percent', 'ct_mean', 'ct_stderr', 'ct_cv_percent')] +\n"
        "        [str(g['efficiency_n']), str(g['ct_n'])]))\n"
        "print('genes')\n"
        "for g in d['genes']:\n"
        "    print('\\t'.join([g['name']] + [n(g[k]) for k in ('efficiency_mean', 'efficiency_stderr',\n"
        "        'efficiency_cv_percent_mean', 'ct_cv_percent_mean')] +\n"
        "        [str(g['efficiency_n']), str(g['ct_n'])]))\n"
        "print('errors')\n"
        "for e in d['errors']:\n"
        "    print(e)\n"
        "print('warnings', len(d['warnings']))\n",
        arguments);
    if (!py.started) {
        GTEST_SKIP() << "python3 is not installed: the JSON file is not read back with Python's json module";
    }
    ASSERT_EQ(py.exitStatus, 0) << py.err;

    const std::vector<std::string> lines = zentrimo::test::splitLines(py.out);
    const std::size_t S = table_.samples.size(), R = table_.replicates.size(), G = table_.genes.size();
    ASSERT_EQ(lines.size(), 4 + S + 1 + R + 1 + G + 1 + table_.errors.size() + 1);
    EXPECT_EQ(lines[0], ZENTRIMO_EXPECTED_VERSION);
    EXPECT_EQ(lines[1], plate_ + ".tsv");
    // The run's status code: 10002 for exit status 2, 0 for 0.
    EXPECT_EQ(lines[2], status == "2\n" ? "10002" : "0");
    EXPECT_EQ(lines[3], "False 0.05 1.5 0.5 8.0 1");
    std::size_t i = 4;
    for (std::size_t s = 0; s < S; ++s, ++i) {
        const std::vector<std::string> row = zentrimo::test::splitTable(lines[i]).front();
        SCOPED_TRACE(table_.samples[s][0]);
        expectSampleLikeTable(row, table_, s + 1, true);
    }
    EXPECT_EQ(lines[i++], "groups");
    for (std::size_t g = 0; g < R; ++g, ++i) {
        const std::vector<std::string> row = zentrimo::test::splitTable(lines[i]).front();
        SCOPED_TRACE(table_.replicates[g][0]);
        ASSERT_EQ(row.size(), 9u);
        EXPECT_EQ(row[0], table_.replicates[g][0]);
        // The SE and CV% of a part that stands on one sample are left out.
        const bool oneEfficiency = row[7] == "1", oneCt = row[8] == "1";
        for (int j = 0; j < 6; ++j) {
            const bool single = j == 1 || j == 2 ? oneEfficiency : (j == 4 || j == 5 ? oneCt : false);
            if (single) {
                expectLeftOut(row[j + 1], table_.replicates[g][j + 1], "group value");
            } else {
                expectSameNumber(row[j + 1], table_.replicates[g][j + 1], true, "group value");
            }
        }
    }
    EXPECT_EQ(lines[i++], "genes");
    for (std::size_t g = 0; g < G; ++g, ++i) {
        const std::vector<std::string> row = zentrimo::test::splitTable(lines[i]).front();
        SCOPED_TRACE(table_.genes[g][0]);
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[0], table_.genes[g][0]);
        // The SE and mean CV% of a part that stands on one group are left out.
        const bool oneEfficiency = row[5] == "1", oneCt = row[6] == "1";
        for (int j = 0; j < 4; ++j) {
            const bool single = j == 1 || j == 2 ? oneEfficiency : (j == 3 ? oneCt : false);
            if (single) {
                expectLeftOut(row[j + 1], table_.genes[g][j + 1], "gene value");
            } else {
                expectSameNumber(row[j + 1], table_.genes[g][j + 1], true, "gene value");
            }
        }
    }
    EXPECT_EQ(lines[i++], "errors");
    for (const std::string& error : table_.errors) EXPECT_EQ(lines[i++], error);
    EXPECT_EQ(lines[i], "warnings " + std::to_string(table_.warnings.size()));
}

// htPCR_60 has samples without an exponential window and without an
// exponential phase; competimer_30 and reps3 end with status 0.
INSTANTIATE_TEST_SUITE_P(cli, cliMachineFormats, testing::Values("htPCR_60", "competimer_30", "reps3"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
