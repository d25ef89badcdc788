// Reads RDML 1.0 to 1.4 (and a later 1.x as 1.4), the XML exchange format of
// real-time PCR instruments: a zip archive (.rdml, .rdm) whose XML member
// holds the document, or the bare XML. Every experiment/run/react/data with
// amplification points (adp: cyc, fluor) that the selection takes becomes one
// sample of the plate.
#ifndef ZENTRIMO_INPUT_RDMLREADER_H
#define ZENTRIMO_INPUT_RDMLREADER_H

#include "base/problem.h"
#include "input/instrumentPlate.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zentrimo {

// Reads an RDML file's bytes: a zip archive (recognised by its "PK" record
// at the start; see unpackRdmlDocument() for the member read and the size
// limit, here maxDocumentBytes) or the XML document itself.
// A curve that cannot be analysed is skipped with one line in
// plate.warnings: a reaction without data, data without amplification points,
// a target or a sample the file does not declare. Declared targets without
// a curve anywhere in the file, and a version after 1.4, also give a warning.
// Returns no problem with the plate filled and its samples named, or a
// problem of kind unreadableData (one line, no line end): a damaged file,
// readings that are not numbers or cycles out of order, or not one usable
// curve (the warnings are then dropped).
Problem readRdml(std::string_view bytes, const InstrumentSelection& selection, InstrumentPlate& plate,
                 std::size_t maxDocumentBytes = kMaxDocumentBytes);

// The same, taking the bytes: a bare XML document is parsed where it stands
// instead of in a copy, which halves what a large document costs.
Problem readRdml(std::string&& bytes, const InstrumentSelection& selection, InstrumentPlate& plate,
                 std::size_t maxDocumentBytes = kMaxDocumentBytes);

// The XML text of an RDML file's bytes: the document member of a zip archive
// (see unpackRdmlDocument()), or the bytes themselves when they are the XML.
// A problem of kind unreadableData when the archive is damaged or the
// document is larger than maxDocumentBytes.
Problem rdmlDocumentText(std::string_view bytes, std::size_t maxDocumentBytes, std::string& document);

// Whether these first bytes of a file look like RDML: a zip archive or XML.
bool looksLikeRdml(std::string_view start);

}  // namespace zentrimo

#endif
