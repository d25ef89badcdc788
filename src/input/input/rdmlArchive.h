// The zip archive around an RDML document (.rdml, .rdm): which member holds
// the document, and its text, decompressed in pieces under a size limit; and
// the archive of a document written, deflated piece by piece.
#ifndef ZENTRIMO_INPUT_RDMLARCHIVE_H
#define ZENTRIMO_INPUT_RDMLARCHIVE_H

#include "base/problem.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zentrimo {

// The problem line of an input read as RDML that holds no RDML document at
// all, whatever it holds instead: "not an RDML file (<why>)".
std::string notRdml(const std::string& why);

// Whether the bytes start like a zip archive: a local file header ("PK\3\4"),
// the end record of an empty archive ("PK\5\6"), or the marker some
// instruments leave from split-archive writing ("PK\7\8") before the first
// header.
bool isZipArchive(std::string_view bytes);

// The document of an RDML archive: the member rdml_data.xml, or else the only
// member whose name ends in ".xml" (any case); an archive without either is
// not an RDML file (notRdml()). Every archive the central
// directory describes is read, including those whose members keep their
// sizes in a data descriptor after the data (written by streaming writers,
// which cannot go back to fill in the local header). The member is
// decompressed in pieces and refused once it passes `limit` bytes, whatever
// size the archive states; its checksum is checked at its end, so damaged
// data is reported, not read. Member names are only compared, never used as
// paths. Otherwise a problem of kind unreadableData, one line (no line end).
Problem unpackRdmlDocument(std::string_view archive, std::size_t limit, std::string& document);

// Writes the archive of an RDML document while its text is being made: each
// piece is deflated as it comes, so that the archive's bytes are held and
// the document's text never is. The archive holds one member rdml_data.xml,
// deflated at the highest level, dated 2000-01-01 12:00 (a zip member must
// carry a date, and the day the results were written would make every run's
// archive differ): the same document gives the same bytes, however it was
// cut into pieces. A document larger than 4 GiB gets the zip64 records.
class RdmlArchiveWriter {
public:
    RdmlArchiveWriter();
    ~RdmlArchiveWriter();
    RdmlArchiveWriter(const RdmlArchiveWriter&) = delete;
    RdmlArchiveWriter& operator=(const RdmlArchiveWriter&) = delete;

    // The next piece of the document's text.
    void write(std::string_view piece);

    // The archive, once the whole document has been written; the writer is
    // spent then. A problem of kind outputNotWritten, one line, when the
    // archive cannot be made (memory).
    Problem finish(std::string& archive);

private:
    struct Deflater;
    std::unique_ptr<Deflater> deflater_;
};

// The archive of a whole document at once, as RdmlArchiveWriter makes it.
Problem packRdmlDocument(std::string_view document, std::string& archive);

}  // namespace zentrimo

#endif
