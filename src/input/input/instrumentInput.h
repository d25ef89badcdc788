// Which reader an input needs, and the reading of instrument exports into
// their plate: a tab-separated plate table goes to the analyzer as it is,
// RDML and RDES exports through their readers.
#ifndef ZENTRIMO_INPUT_INSTRUMENTINPUT_H
#define ZENTRIMO_INPUT_INSTRUMENTINPUT_H

#include "base/problem.h"
#include "input/instrumentPlate.h"
#include "input/sampleOrigin.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace zentrimo {

enum class InputFormat { automatic, tsv, rdml, rdes };

// "tsv", "rdml" or "rdes"; false for anything else.
bool parseInputFormat(std::string_view text, InputFormat& format);

// How many first bytes detectInputFormat() looks at.
constexpr std::size_t kFormatProbeBytes = 4096;

// The format of an input by its name and its first bytes: ".rdml", ".rdm" and
// ".xml" (any case) are RDML; otherwise a zip archive or XML is RDML, a first
// line "Well<TAB>Sample<TAB>Sample Type<TAB>Target..." is RDES, and anything
// else a plate table. Never returns automatic.
InputFormat detectInputFormat(std::string_view fileName, std::string_view start);

// Reads an RDML or RDES export (format rdml or rdes) into its plate.
// Returns no problem, or one of kind unreadableData.
Problem readInstrumentPlate(std::string_view bytes, InputFormat format, const InstrumentSelection& selection,
                            InstrumentPlate& plate);

// Reads a whole file of at most `limit` bytes. Otherwise a problem of kind
// inputNotRead ("cannot be opened", "is larger than 512 MiB", "cannot be
// read").
Problem readWholeInput(const std::string& fileName, std::size_t limit, std::string& bytes);

// Reads the whole input file `name` for `format` (automatic: as its name and
// first bytes show) in one pass: a plate table whatever its size, an RDML or
// RDES export up to kMaxDocumentBytes. Otherwise the problem ("cannot be
// opened", "cannot be opened (a directory)", "is larger than 512 MiB",
// "cannot be read"): of kind inputNotRead for a file that cannot be opened
// and for a plate table, of kind unreadableData for an export that is too
// large or cannot be read.
Problem readNamedInput(const std::string& name, InputFormat format, std::string& bytes);

// One curve of an export as the analysis takes it: the sample's name and its
// own cycles and readings.
struct InstrumentCurve {
    std::string name;
    std::vector<double> cycles;
    std::vector<double> readings;
};

// One input as the analysis takes it.
struct PlateInput {
    // tsv: `text` holds a plate table's bytes as they stand, or the plate
    // text a comma- or semicolon-separated or quoted table stands for (see
    // delimitedTable.h). rdml, rdes: the export's curves, in one of two
    // ways. Where they all share their cycles, or have cycles of their own
    // (tableStaysSmall() false), `curves` holds them and they go to the
    // analysis as they are, each with its own cycles: a table of the cycles
    // of all curves would grow with the square of their number; `text` then
    // holds their plateText() only when the table is wanted
    // (PlateInputWants::tableBytes). Where a few curves lack a few of the
    // others' cycles, `curves` is empty and `text` holds their plate table
    // by column, which the analysis reads with a warning per empty cell.
    InputFormat format = InputFormat::tsv;
    std::string text;
    std::vector<InstrumentCurve> curves;  // one per sample of an export, in file order
    SampleOrigins origins;                // one per sample of an export
    // One line for standard error: what an export held, or how a plate table
    // was read ("read as a comma-separated table"); empty for a table read
    // as it stands.
    std::string summary;
    // What the export's reader skipped or assumed, one line each for standard
    // error after the summary (see readRdml()).
    std::vector<std::string> warnings;
    // The XML document of an RDML export, when it was asked for (results
    // written back as RDML go into it).
    std::string rdmlDocument;
    // The input cannot be used (the line to show, without the input's
    // name); nothing should be written for it. Of kind inputNotRead when the
    // file cannot be opened or read, outputNotWritten for
    // kCurvesWithoutTable, otherwise unreadableData.
    Problem problem;
};

// What a caller needs of an input besides its plate.
struct PlateInputWants {
    // A plate table file's bytes, or the plate table of an export's curves
    // (to keep a copy of the table). An export whose curves have cycles of
    // their own has no table that is analysed as its curves are: it is a
    // problem (kCurvesWithoutTable).
    bool tableBytes = false;
    bool rdmlDocument = false;  // an RDML export's XML document
};

// The problem of an export whose table is wanted although its curves' cycles
// differ; its kind is outputNotWritten, as the table cannot be written.
inline constexpr const char* kCurvesWithoutTable =
    "its curves have cycles of their own, so no plate table holds them as they are analysed";

// Reads the input `name` ("-": `standardInput`) in `format`, or in the format
// its name and first bytes show when format is automatic. A file that cannot
// be opened is a problem ("cannot be opened"). A plate table whose first
// kFormatProbeBytes show tabs and no quoted cell reads as it stands. Any
// other table is decided on as a whole and, when it is comma- or
// semicolon-separated or quoted, turned into plate text (delimitedTable.h).
PlateInput readPlateInput(const std::string& name, InputFormat format, const InstrumentSelection& selection,
                          std::istream& standardInput, PlateInputWants wants = {});

// The same for an input's whole bytes, already read: `name` tells the format
// by its extension ("" for none, as for standard input). A plate table's
// bytes stay in `text` as they are, unless they are comma- or
// semicolon-separated or quoted.
PlateInput readPlateBytes(const std::string& name, std::string bytes, InputFormat format,
                          const InstrumentSelection& selection, PlateInputWants wants = {});

}  // namespace zentrimo

#endif
