// Reads RDML 1.0 to 1.3, the XML exchange format of real-time PCR
// instruments: a zip archive (.rdml, .rdm) whose XML member holds the
// document, or the bare XML. Every experiment/run/react/data with
// amplification points (adp: cyc, fluor) that the selection takes becomes one
// sample of the plate.
#ifndef ZENTRIMO_INPUT_RDMLREADER_H
#define ZENTRIMO_INPUT_RDMLREADER_H

#include "input/instrumentPlate.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zentrimo {

// Reads an RDML file's bytes: a zip archive (recognised by its "PK" record
// at the start) or the XML document itself. In an archive the member rdml_data.xml
// is read, or else the only member whose name ends in ".xml"; it is
// decompressed in pieces and refused once it passes maxDocumentBytes,
// whatever size the archive states. Member names are only compared, never
// used as paths. Returns 0 with the plate filled and its samples named, or
// kUnreadableInstrumentData with one line (no line end) in `problem`.
int readRdml(std::string_view bytes, const InstrumentSelection& selection, InstrumentPlate& plate,
        std::string& problem, std::size_t maxDocumentBytes = kMaxDocumentBytes);

// Whether these first bytes of a file look like RDML: a zip archive or XML.
bool looksLikeRdml(std::string_view start);

}  // namespace zentrimo

#endif
