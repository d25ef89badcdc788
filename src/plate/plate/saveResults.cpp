#include "analysis/Zentrimo.h"
#include "analysis/resultLayout.h"
#include "base/numberText.h"
#include "base/tabText.h"
#include "platform/wholeFile.h"

#include <string>

using namespace zentrimo;

namespace {

constexpr const char* kMissing = "Error!";

// Appends a cell and its separator: a tab, or the line end after a line's last cell.
class LineWriter {
public:
    explicit LineWriter(std::string& out) : out_(out) {}
    // A name's control characters (a plate's header may hold any but tab and
    // line end) become spaces: the table stays one row per line and cannot
    // drive the terminal that shows it.
    LineWriter& text(const std::string& cell) {
        separate();
        out_ += zentrimo::cellText(cell);
        return *this;
    }
    LineWriter& number(double value) {
        separate();
        zentrimo::appendNumber(out_, value);
        return *this;
    }
    LineWriter& valueOrMissing(double value, bool missing) { return missing ? text(kMissing) : number(value); }
    void end() {
        out_ += '\n';
        first_ = true;
    }

private:
    void separate() {
        if (!first_) out_ += '\t';
        first_ = false;
    }
    std::string& out_;
    bool first_ = true;
};

}  // namespace

std::string zentrimo::resultTableText(const PlateResults& results, int oDirection) {
    std::string outputData;
    const std::vector<std::string>& sampleNames = results.sampleNames;
    const std::vector<std::string>& replicateNames = results.replicateNames;
    const std::vector<std::string>& geneNames = results.geneNames;
    const std::vector<std::string>& resultTitles = results.resultTitles;
    const std::vector<PlateResults::Record>& replicateStats = results.replicateStats;
    const std::vector<PlateResults::Record>& geneStats = results.geneStats;
    const std::vector<PlateResults::Record>& sampleResults = results.sampleResults;
    const std::size_t S = sampleResults.size();
    if (S == 0) {
        outputData += closingText(results);
        return outputData;
    }
    // After a run that stopped early the name lists may hold one name more
    // than there are records; only names with a record are written.
    const std::size_t R = replicateStats.size();
    const std::size_t G = geneStats.size();
    auto sampleName = [&sampleNames](std::size_t k) { return k < sampleNames.size() ? sampleNames[k] : std::string(); };
    auto groupName = [&replicateNames](std::size_t g) {
        return g < replicateNames.size() ? replicateNames[g] : std::string();
    };
    auto gene = [&geneNames](std::size_t g) { return g < geneNames.size() ? geneNames[g] : std::string(); };

    LineWriter line(outputData);
    if (oDirection == 1) {
        for (std::size_t t = kCornerTitle; t < kSampleCountTitle; ++t) line.text(resultTitles[t]);
        line.end();
        for (std::size_t s = 0; s < S; ++s) {
            line.text(sampleName(s + 1));
            for (std::size_t v = 0; v < kSampleValues; ++v)
                line.valueOrMissing(sampleResults[s][v], sampleValueMissing(sampleResults[s], v));
            line.end();
        }
        line.text(resultTitles[kSampleCountTitle]).text(std::to_string(S)).end();
        for (std::size_t t = kReplicateHeaderTitle; t < kGeneHeaderTitle; ++t) line.text(resultTitles[t]);
        line.end();
        for (std::size_t g = 0; g < R; ++g) {
            line.text(groupName(g));
            for (std::size_t j = 0; j < kReplicateValues; ++j)
                line.valueOrMissing(replicateStats[g][j], replicateValueMissing(replicateStats[g][j]));
            line.end();
        }
        for (std::size_t t = kGeneHeaderTitle; t < kTitleCount; ++t) line.text(resultTitles[t]);
        line.end();
        for (std::size_t g = 0; g < G; ++g) {
            line.text(gene(g));
            for (std::size_t j = 0; j < kGeneValues; ++j)
                line.valueOrMissing(geneStats[g][j], geneValueMissing(geneStats[g][j]));
            line.end();
        }
    } else {
        line.text(resultTitles[kCornerTitle]);
        for (std::size_t s = 0; s < S; ++s) line.text(sampleName(s + 1));
        line.end();
        for (std::size_t v = 0; v < kSampleValues; ++v) {
            line.text(resultTitles[kSampleTitle + v]);
            for (std::size_t s = 0; s < S; ++s)
                line.valueOrMissing(sampleResults[s][v], sampleValueMissing(sampleResults[s], v));
            line.end();
        }
        line.text(resultTitles[kSampleCountTitle]).text(std::to_string(S)).end();
        if (R > 0) {
            line.text(resultTitles[kReplicateHeaderTitle]);
            for (std::size_t g = 0; g < R; ++g) line.text(groupName(g));
            line.end();
            for (std::size_t j = 0; j < kReplicateValues; ++j) {
                line.text(resultTitles[kReplicateTitle + j]);
                for (std::size_t g = 0; g < R; ++g)
                    line.valueOrMissing(replicateStats[g][j], replicateValueMissing(replicateStats[g][j]));
                line.end();
            }
            // A run that stopped early has groups but no genes: the gene
            // lines then hold their titles only.
            line.text(resultTitles[kGeneHeaderTitle]);
            for (std::size_t g = 0; g < G; ++g) line.text(gene(g));
            line.end();
            for (std::size_t j = 0; j < kGeneValues; ++j) {
                line.text(resultTitles[kGeneTitle + j]);
                for (std::size_t g = 0; g < G; ++g)
                    line.valueOrMissing(geneStats[g][j], geneValueMissing(geneStats[g][j]));
                line.end();
            }
        }
    }
    outputData += closingText(results);
    return outputData;
}

int Zentrimo::saveResults(std::string& outputData, int oDirection) {
    outputData += zentrimo::resultTableText(*this, oDirection);
    return errorCode;
}

zentrimo::PlateResults Zentrimo::takeResults() {
    zentrimo::PlateResults results = std::move(static_cast<zentrimo::PlateResults&>(*this));
    static_cast<zentrimo::PlateResults&>(*this) = zentrimo::PlateResults();
    results.curvesKept = hooks.keepCurves;
    return results;
}

int Zentrimo::saveResults(std::ostream& outputFile, int oDirection) {
    std::string text;
    saveResults(text, oDirection);
    if (!outputFile) return reportOutputFailure();
    outputFile.write(text.data(), static_cast<std::streamsize>(text.size()));
    return errorCode;
}

// The result file is written as writeWholeFile writes any whole file: a
// regular target is replaced only once its temporary is complete, so a failed
// run never leaves a truncated or half-written result where the old one
// stood, and a device or FIFO is written in place, never replaced. A result
// that did not reach its target whole, or a target that may not be written,
// is an output failure like a file that cannot be opened.
int Zentrimo::saveResults(const std::filesystem::path& outputFile, int oDirection) {
    std::string text;
    saveResults(text, oDirection);
    if (!zentrimo::writeWholeFile(outputFile, text)) return reportOutputFailure();
    return errorCode;
}

int Zentrimo::reportOutputFailure() {
    errorCode = kOutputFailed;
    errorMessages.push_back("Open output file failed!\n");
    errReport("Error found! Open output file failed!");
    return errorCode;
}
