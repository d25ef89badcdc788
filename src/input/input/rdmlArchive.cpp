#include "input/rdmlArchive.h"

#include "input/instrumentPlate.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <ctime>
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
    problem = xmlMembers.empty() ? "zip archive holds no XML document"
                                 : "zip archive holds several XML documents and none is named rdml_data.xml";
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

Problem packRdmlDocument(const std::string& document, std::string& archive) {
    // 2000-01-01 12:00 UTC: a zip member must carry a date, and the day the
    // results were written would make every run's archive differ.
    constexpr time_t kMemberDate = 946728000;
    zip_error_t error;
    zip_error_init(&error);
    const auto fail = [&](zip_error_t* cause) {
        Problem failed(ProblemKind::outputNotWritten,
                       std::string("RDML archive cannot be made: ") + zip_error_strerror(cause));
        zip_error_fini(&error);
        return failed;
    };
    // The archive is written into a buffer source kept alive past closing,
    // then read back whole.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) return fail(&error);
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> keptBuffer(buffer, zip_source_free);
    zip_t* writer = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (writer == nullptr) return fail(&error);
    zip_source_t* member = zip_source_buffer(writer, document.data(), document.size(), 0);
    const zip_int64_t index =
        member == nullptr ? -1 : zip_file_add(writer, std::string(kRdmlMember).c_str(), member, ZIP_FL_ENC_UTF_8);
    const bool added = index >= 0 &&
                       zip_set_file_compression(writer, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) == 0 &&
                       zip_file_set_mtime(writer, static_cast<zip_uint64_t>(index), kMemberDate, 0) == 0;
    if (index < 0 && member != nullptr) zip_source_free(member);
    if (!added || zip_close(writer) != 0) {
        Problem failed = fail(zip_get_error(writer));
        zip_discard(writer);
        return failed;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) return fail(zip_source_error(buffer));
    archive.assign(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t got = zip_source_read(buffer, archive.data(), stat.size);
    zip_source_close(buffer);
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) return fail(zip_source_error(buffer));
    zip_error_fini(&error);
    return {};
}

bool isZipArchive(std::string_view bytes) {
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
           ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6) || (bytes[2] == 7 && bytes[3] == 8));
}

}  // namespace zentrimo
