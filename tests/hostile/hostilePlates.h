// The hostile inputs of the whole runs: files without a table, broken text,
// enormous plates, numbers no reader writes and names of any bytes; each is
// built for the layout it is read in.
#ifndef ZENTRIMO_TESTS_HOSTILE_HOSTILEPLATES_H
#define ZENTRIMO_TESTS_HOSTILE_HOSTILEPLATES_H

#include "hostileRun.h"

#include <random>
#include <string>
#include <vector>

namespace hostile {

// ---------------------------------------------------------------------------
// Inputs of the cases; each is built for the layout it is read in.

inline std::string emptyFile(Layout) { return ""; }
inline std::string onlyTabs(Layout) { return std::string(4096, '\t'); }
inline std::string onlyLineFeeds(Layout) { return std::string(4096, '\n'); }
inline std::string onlyCarriageReturns(Layout) { return std::string(4096, '\r'); }

inline std::string onlyCarriageReturnLineFeeds(Layout) {
    std::string text;
    for (int k = 0; k < 2048; ++k) text += "\r\n";
    return text;
}

// Text after a NUL is not read: these lines would add a sample or a surplus
// cell, and with it a warning, if they were.
inline std::string nulAfterTable(Layout layout) {
    std::string tail = "41";
    for (int k = 0; k < 20; ++k) tail += "\t9";
    tail += "\nNotASample_X_1\t\t\t1\t2\n";
    return boggyPlate(layout) + std::string(1, '\0') + tail;
}

// The cut lands inside the last line, after its 7th tab.
inline std::string::size_type cutInLastLine(const std::string& plate) {
    std::string::size_type at = plate.rfind('\n', plate.size() - 2) + 1;
    for (int tabs = 0; tabs < 7; ++tabs) at = plate.find('\t', at) + 1;
    return at;
}

inline std::string nulInLastLine(Layout layout) {
    std::string plate = boggyPlate(layout);
    plate.insert(cutInLastLine(plate), std::string("\0\t1e999\t\0\t", 10));
    return plate;
}

inline std::string lastLineCutAtTheNul(Layout layout) {
    const std::string plate = boggyPlate(layout);
    return plate.substr(0, cutInLastLine(plate));
}

inline std::string nulFirstByte(Layout layout) { return std::string(1, '\0') + boggyPlate(layout); }

// 64 KiB of bytes from a fixed-seed generator; NUL bytes become 0x01 so that
// the whole of it reaches the parser.
inline std::string binaryGarbage(Layout) {
    std::mt19937 generator(8u);
    std::string bytes;
    for (int k = 0; k < 65536; ++k) {
        const char byte = static_cast<char>(generator() >> 24);
        bytes += byte == '\0' ? '\x01' : byte;
    }
    return bytes;
}

// A well-formed plate of 12 samples over 40 cycles whose readings are 1 to 8
// fixed-seed random bytes each (no NUL, tab or line feed), so that garbage
// numbers reach the fits.
inline std::string garbageReadings(Layout layout) {
    std::mt19937 generator(20240613u);
    Table table(kBoggyCycles + 1, std::vector<std::string>(kBoggySamples + 1));
    table[0][0] = "Cycle";
    for (std::size_t s = 1; s <= kBoggySamples; ++s) table[0][s] = "Junk_S_" + std::to_string(s);
    for (std::size_t cycle = 1; cycle <= kBoggyCycles; ++cycle) {
        table[cycle][0] = std::to_string(cycle);
        for (std::size_t s = 1; s <= kBoggySamples; ++s) {
            const unsigned length = 1 + generator() % 8;
            std::string cell;
            for (unsigned k = 0; k < length; ++k) {
                char byte = static_cast<char>(generator() >> 24);
                if (byte == '\0' || byte == '\t' || byte == '\n') byte = '#';
                cell += byte;
            }
            table[cycle][s] = cell;
        }
    }
    return render(table, layout);
}

// A name of exactly 10,000 characters in the gene_sample_replicate form.
inline const std::string& longName() {
    static const std::string name = "Long_" + std::string(9993, 'x') + "_1";
    return name;
}

inline std::string longSampleName(Layout layout) {
    Table table = boggy();
    table[0][2] = longName();
    return render(table, layout);
}

// 100,000 samples of 3 readings each: too few for the logistic fit, so every
// sample fails, as fast as a sample can. The names share one replicate group
// and one gene.
inline constexpr int kWideSamples = 100000;

inline std::string hundredThousandSamples(Layout layout) {
    std::string text;
    const char* readings[] = {"0.21", "0.24", "0.35"};
    if (layout == Layout::byColumn) {
        text = "Cycle";
        for (int s = 1; s <= kWideSamples; ++s) text += "\tWide_S_" + std::to_string(s);
        text += '\n';
        for (int cycle = 1; cycle <= 3; ++cycle) {
            text += std::to_string(cycle);
            for (int s = 1; s <= kWideSamples; ++s) {
                text += '\t';
                text += readings[cycle - 1];
            }
            text += '\n';
        }
    } else {
        text = "Cycle\t1\t2\t3\n";
        for (int s = 1; s <= kWideSamples; ++s) {
            text += "Wide_S_" + std::to_string(s) + "\t0.21\t0.24\t0.35\n";
        }
    }
    return text;
}

// 100,000 bare line feeds and 100,000 CR LF pairs in the middle of the plate.
inline std::string blankLinesInside(Layout layout) {
    const std::string plate = boggyPlate(layout);
    std::string::size_type middle = 0;
    for (int line = 0; line < 7; ++line) middle = plate.find('\n', middle) + 1;
    std::string blank(100000, '\n');
    for (int k = 0; k < 100000; ++k) blank += "\r\n";
    return plate.substr(0, middle) + blank + plate.substr(middle);
}

// Texts that are not decimal numbers, each in the first reading of one sample.
inline const std::vector<std::string>& notNumbers() {
    static const std::vector<std::string> texts = {"nan",      "-nan", "NaN", "inf",  "-inf",
                                                   "infinity", "0x1A", "-0",  "0X1p3"};
    return texts;
}

inline Table withFirstReadings(const std::vector<std::string>& texts) {
    Table table = boggy();
    for (std::size_t s = 0; s < texts.size(); ++s) table[1][s + 1] = texts[s];
    return table;
}

inline std::string readingsThatAreNotNumbers(Layout layout) { return render(withFirstReadings(notNumbers()), layout); }

inline std::string zeroReadings(Layout layout) {
    return render(withFirstReadings(std::vector<std::string>(notNumbers().size(), "0")), layout);
}

// Sample 12 (boggy_F6_2) at cycle 20 gets a reading beyond the range of double.
inline std::string withReadingAtCycle20(const std::string& text, Layout layout) {
    Table table = boggy();
    table[20][12] = text;
    return render(table, layout);
}

inline std::string overflowingReading(Layout layout) { return withReadingAtCycle20("1e999", layout); }
inline std::string farOverflowingReading(Layout layout) {
    return withReadingAtCycle20("1e99999999999999999999", layout);
}

inline std::string withFirstCycles(const std::string& first, const std::string& second, Layout layout) {
    Table table = boggy();
    table[1][0] = first;
    table[2][0] = second;
    return render(table, layout);
}

inline std::string cyclesNanThenHex(Layout layout) { return withFirstCycles("nan", "0x1A", layout); }
inline std::string cyclesMinusZeroThenZero(Layout layout) { return withFirstCycles("-0", "0", layout); }

inline const std::string kNonUtf8Name = "boggy_\xff\xfe_1";

inline std::string nonUtf8Name(Layout layout) {
    Table table = boggy();
    table[0][3] = kNonUtf8Name;
    return render(table, layout);
}

// A header whose only cell after "Cycle" is empty, and data lines of two cells.
inline std::string headerWithoutSamples(Layout) { return "Cycle\t\n1\t0.2\n2\t0.3\n3\t0.4\n"; }
inline std::string oneColumn(Layout) { return "Cycle\n1\n2\n3\n"; }
inline std::string headerOnly(Layout) { return "Cycle\tA_B_1\tA_B_2\n"; }

// 12 samples over 12 cycles without a single reading: 12 x 12 = 144 empty
// cells. The table is square, so they carry the same row and column numbers
// in both layouts.
inline std::string allReadingsEmpty(Layout layout) {
    Table table(13, std::vector<std::string>(13));
    table[0][0] = "Cycle";
    for (int k = 1; k <= 12; ++k) {
        table[0][k] = "Empty_S_" + std::to_string(k);
        table[k][0] = std::to_string(k);
    }
    return render(table, layout);
}

inline std::string emptySecondSample(Layout layout) {
    Table table = boggy();
    for (std::size_t cycle = 1; cycle <= kBoggyCycles; ++cycle) table[cycle][2] = "";
    return render(table, layout);
}

// Cycle numbers 40, 39, ..., 1 over the same readings.
inline std::string decreasingCycles(Layout layout) {
    Table table = boggy();
    for (std::size_t cycle = 1; cycle <= kBoggyCycles; ++cycle)
        table[cycle][0] = std::to_string(kBoggyCycles + 1 - cycle);
    return render(table, layout);
}

// Cycle 10 is labelled 9 again.
inline std::string repeatedCycle(Layout layout) {
    Table table = boggy();
    table[10][0] = table[9][0];
    return render(table, layout);
}

}  // namespace hostile

#endif
