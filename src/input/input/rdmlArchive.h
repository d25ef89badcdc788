// The zip archive around an RDML document (.rdml, .rdm): which member holds
// the document, and its text, decompressed in pieces under a size limit.
#ifndef ZENTRIMO_INPUT_RDMLARCHIVE_H
#define ZENTRIMO_INPUT_RDMLARCHIVE_H

#include "base/problem.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zentrimo {

// Whether the bytes start like a zip archive: a local file header ("PK\3\4"),
// the end record of an empty archive ("PK\5\6"), or the marker some
// instruments leave from split-archive writing ("PK\7\8") before the first
// header.
bool isZipArchive(std::string_view bytes);

// The document of an RDML archive: the member rdml_data.xml, or else the only
// member whose name ends in ".xml" (any case). Every archive the central
// directory describes is read, including those whose members keep their
// sizes in a data descriptor after the data (written by streaming writers,
// which cannot go back to fill in the local header). The member is
// decompressed in pieces and refused once it passes `limit` bytes, whatever
// size the archive states; its checksum is checked at its end, so damaged
// data is reported, not read. Member names are only compared, never used as
// paths. Otherwise a problem of kind unreadableData, one line (no line end).
Problem unpackRdmlDocument(std::string_view archive, std::size_t limit, std::string& document);

// The archive of an RDML document: one member rdml_data.xml, deflated, with
// a fixed date so that the same results give the same bytes. A problem of
// kind outputNotWritten, one line, when the archive cannot be made (memory).
Problem packRdmlDocument(const std::string& document, std::string& archive);

}  // namespace zentrimo

#endif
