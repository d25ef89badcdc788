#include "input/rdmlArchive.h"

#include "input/instrumentPlate.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zentrimo {

namespace {

constexpr std::string_view kRdmlMember = "rdml_data.xml";
constexpr std::size_t kReadPiece = 64 * 1024;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberCloser {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

bool endsWithXml(std::string_view name) {
    if (name.size() < 4 || name.back() == '/') return false;
    std::string end(name.substr(name.size() - 4));
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".xml";
}

std::string openProblem(zip_error_t& error) {
    switch (zip_error_code_zip(&error)) {
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_EOF:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK: return "zip archive is truncated or damaged";
        case ZIP_ER_MEMORY: return "zip archive: out of memory";
        default: return std::string("zip archive cannot be read: ") + zip_error_strerror(&error);
    }
}

// The index of the member that holds the document, or a problem.
bool findDocument(zip_t* archive, zip_uint64_t& index, std::string& problem) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<zip_uint64_t> xmlMembers;
    for (zip_int64_t k = 0; k < count; ++k) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(k), ZIP_FL_ENC_RAW);
        if (name == nullptr) continue;
        if (name == kRdmlMember) {
            index = static_cast<zip_uint64_t>(k);
            return true;
        }
        if (endsWithXml(name)) xmlMembers.push_back(static_cast<zip_uint64_t>(k));
    }
    if (xmlMembers.size() == 1) {
        index = xmlMembers[0];
        return true;
    }
    problem = notRdml(xmlMembers.empty() ? "zip archive holds no XML document"
                                         : "zip archive holds several XML documents and none is named rdml_data.xml");
    return false;
}

// Decompresses one member piece by piece, so that a member which expands
// beyond the limit is stopped there instead of trusting the size the archive
// states for it.
bool readMember(zip_t* archive, zip_uint64_t index, std::size_t limit, std::string& text, std::string& problem) {
    const std::string name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    std::unique_ptr<zip_file_t, MemberCloser> member(zip_fopen_index(archive, index, 0));
    if (!member) {
        problem = "zip member " + shownId(name) + " cannot be read: " + zip_strerror(archive);
        return false;
    }
    std::string piece(kReadPiece, '\0');
    for (;;) {
        const zip_int64_t got = zip_fread(member.get(), piece.data(), piece.size());
        if (got < 0) {
            problem = "zip member " + shownId(name) + " is damaged: " + zip_file_strerror(member.get());
            return false;
        }
        if (got == 0) return true;
        if (text.size() + static_cast<std::size_t>(got) > limit) {
            problem =
                "zip member " + shownId(name) + " expands beyond " + std::to_string(limit / (1024 * 1024)) + " MiB";
            return false;
        }
        text.append(piece.data(), static_cast<std::size_t>(got));
    }
}

}  // namespace

Problem unpackRdmlDocument(std::string_view bytes, std::size_t limit, std::string& document) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        Problem damaged(ProblemKind::unreadableData, openProblem(error));
        zip_error_fini(&error);
        return damaged;
    }
    // No whole-archive consistency check on opening: it compares each local
    // header with the central directory and so refuses every member written
    // with a data descriptor (zero sizes in the local header). The central
    // directory tells where each member lies; the member's own checksum,
    // checked when its end is read, and the running size limit below catch
    // damaged or lying data.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        Problem damaged(ProblemKind::unreadableData, openProblem(error));
        zip_error_fini(&error);
        return damaged;
    }
    zip_error_fini(&error);
    zip_uint64_t index = 0;
    std::string problem;
    if (findDocument(archive.get(), index, problem) && readMember(archive.get(), index, limit, document, problem)) {
        return {};
    }
    return {ProblemKind::unreadableData, std::move(problem)};
}

// The archive is laid out as libzip lays out one deflated member written to
// a seekable place: the local header with the sizes and checksum filled in
// after the data (no data descriptor), the data, the central directory and
// its end record. Each field below is what libzip writes there, so that an
// archive is the same bytes whichever of the two made it.
namespace {
namespace layout {
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEnd = 0x06054b50;
constexpr std::uint32_t kEnd64 = 0x06064b50;
constexpr std::uint32_t kEnd64Locator = 0x07064b50;
constexpr std::uint16_t kZip64Field = 0x0001;
constexpr std::uint16_t kMadeBy = 3 << 8 | 63;  // Unix, format 6.3
constexpr std::uint16_t kNeeded = 20;           // deflate
constexpr std::uint16_t kNeeded64 = 45;         // zip64 records
constexpr std::uint16_t kMaximumCompression = 1 << 1;
constexpr std::uint16_t kDeflated = 8;
// 2000-01-01 12:00:00 as MS-DOS time and date.
constexpr std::uint16_t kTime = 12 << 11;
constexpr std::uint16_t kDate = (2000 - 1980) << 9 | 1 << 5 | 1;
constexpr std::uint32_t kAttributes = 0100666u << 16;  // a regular file, rw-rw-rw-
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint64_t kLimit32 = 0xffffffffu;
// A document this large may deflate to 4 GiB or more (deflate's worst case
// adds 5 bytes per 16 KiB and 6 bytes): its local header carries both sizes
// in a zip64 field from the start, as libzip writes it.
constexpr std::uint64_t kLargestWithoutZip64 = 4293656963u;

void put(std::string& bytes, std::uint64_t value, int size) {
    for (int k = 0; k < size; ++k, value >>= 8) bytes += static_cast<char>(value & 0xff);
}
}  // namespace layout
}  // namespace

struct RdmlArchiveWriter::Deflater {
    z_stream stream{};
    bool started = false;
    bool failed = false;  // zlib refused the stream (never with the calls below)
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    std::uint64_t documentSize = 0;
    // The local header's room, then the deflated data written so far.
    std::string archive;
    std::size_t used = 0;

    Deflater() {
        // The settings libzip deflates with at level 9: a raw stream, the
        // largest window and the most memory for matching.
        started = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                               Z_DEFAULT_STRATEGY) == Z_OK;
        used = layout::kLocalHeaderSize + kRdmlMember.size();
        archive.assign(used, '\0');
    }
    ~Deflater() {
        if (started) deflateEnd(&stream);
    }

    // Deflates `size` bytes at `data` (all of them) or, with Z_FINISH, ends
    // the stream; the output goes straight onto the end of the archive.
    void deflateInto(const char* data, std::size_t size, int flush) {
        if (!started || failed) return;
        constexpr std::size_t kRoom = 64 * 1024;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            if (archive.size() - used < kRoom) archive.resize(used + kRoom);
            stream.next_out = reinterpret_cast<Bytef*>(&archive[used]);
            stream.avail_out = static_cast<uInt>(archive.size() - used);
            const int status = deflate(&stream, flush);
            used = archive.size() - stream.avail_out;
            if (status == Z_STREAM_END) return;
            if (flush != Z_FINISH && stream.avail_in == 0 && stream.avail_out > 0) return;
            // Z_OK or Z_BUF_ERROR (no room left): more room, again.
            if (status != Z_OK && status != Z_BUF_ERROR) {
                failed = true;
                return;
            }
        }
    }
};

RdmlArchiveWriter::RdmlArchiveWriter() : deflater_(std::make_unique<Deflater>()) {}

RdmlArchiveWriter::~RdmlArchiveWriter() = default;

void RdmlArchiveWriter::write(std::string_view piece) {
    if (!deflater_->started || deflater_->failed) return;
    // zlib counts in unsigned int: a piece larger than that goes in parts.
    constexpr std::size_t kLargestPart = std::size_t{1} << 30;
    while (!piece.empty()) {
        const std::string_view part = piece.substr(0, kLargestPart);
        deflater_->crc = static_cast<std::uint32_t>(
            crc32(deflater_->crc, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size())));
        deflater_->documentSize += part.size();
        deflater_->deflateInto(part.data(), part.size(), Z_NO_FLUSH);
        piece.remove_prefix(part.size());
    }
}

Problem RdmlArchiveWriter::finish(std::string& archive) {
    Deflater& d = *deflater_;
    if (!d.started) return {ProblemKind::outputNotWritten, "RDML archive cannot be made: out of memory"};
    d.deflateInto(nullptr, 0, Z_FINISH);
    if (d.failed) return {ProblemKind::outputNotWritten, "RDML archive cannot be made: deflate failed"};
    std::string& bytes = d.archive;
    bytes.resize(d.used);

    const std::uint64_t plain = d.documentSize;
    const std::uint64_t packed = bytes.size() - layout::kLocalHeaderSize - kRdmlMember.size();
    const bool sizes64 = plain >= layout::kLimit32 || packed >= layout::kLimit32;
    const bool local64 = sizes64 || plain > layout::kLargestWithoutZip64;
    const std::uint16_t needed = local64 ? layout::kNeeded64 : layout::kNeeded;

    // The local header, in front of the data.
    std::string local;
    layout::put(local, layout::kLocalHeader, 4);
    layout::put(local, needed, 2);
    layout::put(local, layout::kMaximumCompression, 2);
    layout::put(local, layout::kDeflated, 2);
    layout::put(local, layout::kTime, 2);
    layout::put(local, layout::kDate, 2);
    layout::put(local, d.crc, 4);
    layout::put(local, sizes64 ? layout::kLimit32 : packed, 4);
    layout::put(local, sizes64 ? layout::kLimit32 : plain, 4);
    layout::put(local, kRdmlMember.size(), 2);
    layout::put(local, local64 ? 20 : 0, 2);
    local += kRdmlMember;
    std::copy(local.begin(), local.end(), bytes.begin());
    if (local64) {
        std::string field;
        layout::put(field, layout::kZip64Field, 2);
        layout::put(field, 16, 2);
        layout::put(field, plain, 8);
        layout::put(field, packed, 8);
        bytes.insert(local.size(), field);
    }

    // The central directory: the same entry, its sizes in a zip64 field
    // where they do not fit.
    const std::uint64_t directoryAt = bytes.size();
    std::string field;
    if (plain >= layout::kLimit32) layout::put(field, plain, 8);
    if (packed >= layout::kLimit32) layout::put(field, packed, 8);
    layout::put(bytes, layout::kCentralHeader, 4);
    layout::put(bytes, layout::kMadeBy, 2);
    layout::put(bytes, needed, 2);
    layout::put(bytes, layout::kMaximumCompression, 2);
    layout::put(bytes, layout::kDeflated, 2);
    layout::put(bytes, layout::kTime, 2);
    layout::put(bytes, layout::kDate, 2);
    layout::put(bytes, d.crc, 4);
    layout::put(bytes, std::min(packed, layout::kLimit32), 4);
    layout::put(bytes, std::min(plain, layout::kLimit32), 4);
    layout::put(bytes, kRdmlMember.size(), 2);
    layout::put(bytes, field.empty() ? 0 : field.size() + 4, 2);
    layout::put(bytes, 0, 2);  // comment
    layout::put(bytes, 0, 2);  // disk
    layout::put(bytes, 0, 2);  // internal attributes
    layout::put(bytes, layout::kAttributes, 4);
    layout::put(bytes, 0, 4);  // the local header's offset
    bytes += kRdmlMember;
    if (!field.empty()) {
        layout::put(bytes, layout::kZip64Field, 2);
        layout::put(bytes, field.size(), 2);
        bytes += field;
    }
    const std::uint64_t directorySize = bytes.size() - directoryAt;

    if (sizes64 || directoryAt >= layout::kLimit32) {
        const std::uint64_t end64At = bytes.size();
        layout::put(bytes, layout::kEnd64, 4);
        layout::put(bytes, 44, 8);  // the record's size after this field
        layout::put(bytes, layout::kNeeded64, 2);
        layout::put(bytes, layout::kNeeded64, 2);
        layout::put(bytes, 0, 4);  // this disk
        layout::put(bytes, 0, 4);  // the directory's disk
        layout::put(bytes, 1, 8);  // entries on this disk
        layout::put(bytes, 1, 8);  // entries
        layout::put(bytes, directorySize, 8);
        layout::put(bytes, directoryAt, 8);
        layout::put(bytes, layout::kEnd64Locator, 4);
        layout::put(bytes, 0, 4);
        layout::put(bytes, end64At, 8);
        layout::put(bytes, 1, 4);  // disks
    }
    layout::put(bytes, layout::kEnd, 4);
    layout::put(bytes, 0, 4);  // this disk, the directory's disk
    layout::put(bytes, 1, 2);
    layout::put(bytes, 1, 2);
    layout::put(bytes, std::min(directorySize, layout::kLimit32), 4);
    layout::put(bytes, std::min(directoryAt, layout::kLimit32), 4);
    layout::put(bytes, 0, 2);  // comment
    archive = std::move(bytes);
    return {};
}

Problem packRdmlDocument(std::string_view document, std::string& archive) {
    RdmlArchiveWriter writer;
    writer.write(document);
    return writer.finish(archive);
}

std::string notRdml(const std::string& why) { return "not an RDML file (" + why + ")"; }

bool isZipArchive(std::string_view bytes) {
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
           ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6) || (bytes[2] == 7 && bytes[3] == 8));
}

}  // namespace zentrimo
