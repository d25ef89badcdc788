// Feeds arbitrary bytes as plate text through the whole pipeline: parse,
// analyse every sample and write the result table to memory, in both table
// directions. Whatever a file holds, the run must end in a status code and a
// result text, never in a crash, an out-of-range access or a hang.
#include "analysis/Zentrimo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int direction : {0, 1}) {
        Zentrimo analyzer;
        analyzer.maxExpPhaseSize = 8;
        analyzer.firstDataIndex = 1;
        analyzer.plateAnalyze(text, direction);
        std::string result;
        analyzer.saveResults(result, direction);
        // Every run ends with the closing lines of the result text.
        if (result.find("Analysis completed with") == std::string::npos) std::abort();
    }
    return 0;
}
