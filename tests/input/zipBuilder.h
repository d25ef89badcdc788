// Builds small zip archives in memory for the reader tests, through libzip:
// named members with their contents, deflated; the same archive as a
// streaming writer lays it out, each member's sizes in a data descriptor;
// and an RDML result's archive as libzip makes it.
#ifndef ZENTRIMO_TESTS_INPUT_ZIPBUILDER_H
#define ZENTRIMO_TESTS_INPUT_ZIPBUILDER_H

#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo::test {

using Members = std::vector<std::pair<std::string, std::string>>;

// The bytes of the archive libzip makes once `add` has put the members into
// it; empty when libzip fails.
template <typename Add>
std::string libzipArchive(Add add) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr) return "";
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_source_free(target);
        return "";
    }
    add(archive);
    std::string bytes;
    if (zip_close(archive) == 0 && zip_source_open(target) == 0) {
        char piece[65536];
        for (zip_int64_t got; (got = zip_source_read(target, piece, sizeof piece)) > 0;) {
            bytes.append(piece, static_cast<std::size_t>(got));
        }
        zip_source_close(target);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

// The member added to `archive`; its index, or -1 when libzip refused it.
inline zip_int64_t addMember(zip_t* archive, const std::string& name, const std::string& content) {
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) zip_source_free(data);
    return index;
}

// The bytes of an archive holding these members in this order (deflated);
// empty when libzip fails.
inline std::string zipOf(const Members& members) {
    return libzipArchive([&members](zip_t* archive) {
        for (const auto& member : members) addMember(archive, member.first, member.second);
    });
}

// The archive libzip makes of an RDML document as the program's results
// had it made: one member rdml_data.xml, deflated at level 9 and dated
// 2000-01-01 12:00 (libzip writes the date in local time: the caller sets
// the time zone to UTC). Empty when libzip fails.
inline std::string libzipRdmlArchive(const std::string& document) {
    return libzipArchive([&document](zip_t* archive) {
        const zip_int64_t index = addMember(archive, "rdml_data.xml", document);
        if (index < 0) return;
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 946728000, 0);
    });
}

namespace zipBytes {
inline std::uint32_t get(const std::string& b, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(b[at + k]);
    return value;
}
inline void put(std::string& b, std::size_t at, int size, std::uint32_t value) {
    for (int k = 0; k < size; ++k, value >>= 8) b[at + k] = static_cast<char>(value & 0xff);
}
}  // namespace zipBytes

// The archive zipOf() builds, laid out as a writer that cannot seek back
// writes it: each local header has general-purpose flag bit 3 set and zero
// checksum and sizes, and a data descriptor ("PK\7\8", checksum, compressed
// and uncompressed size) follows the member's data; the central directory,
// also flagged, keeps the true values. A `statedSize` other than -1 replaces
// the uncompressed size in the descriptor and the central directory: an
// archive that lies about how far its member expands.
inline std::string streamedZipOf(const Members& members, long long statedSize = -1) {
    using zipBytes::get;
    using zipBytes::put;
    const std::string plain = zipOf(members);
    const std::size_t end = plain.rfind(std::string("PK\5\6", 4));
    if (plain.empty() || end == std::string::npos) return "";
    const std::size_t count = get(plain, end + 10, 2);
    std::size_t central = get(plain, end + 16, 4);
    std::string locals;
    std::string directory;
    for (std::size_t k = 0; k < count; ++k) {
        std::string entry = plain.substr(
            central, 46 + get(plain, central + 28, 2) + get(plain, central + 30, 2) + get(plain, central + 32, 2));
        central += entry.size();
        const std::size_t at = get(entry, 42, 4);
        const std::size_t packed = get(entry, 20, 4);
        std::string local = plain.substr(at, 30 + get(plain, at + 26, 2) + get(plain, at + 28, 2));
        put(local, 6, 2, get(local, 6, 2) | 8);
        put(local, 14, 4, 0);
        put(local, 18, 4, 0);
        put(local, 22, 4, 0);
        if (statedSize >= 0) put(entry, 24, 4, static_cast<std::uint32_t>(statedSize));
        std::string descriptor("PK\x07\x08", 4);
        descriptor += entry.substr(16, 12);
        put(entry, 8, 2, get(entry, 8, 2) | 8);
        put(entry, 42, 4, static_cast<std::uint32_t>(locals.size()));
        locals += local + plain.substr(at + local.size(), packed) + descriptor;
        directory += entry;
    }
    std::string endRecord = plain.substr(end);
    put(endRecord, 12, 4, static_cast<std::uint32_t>(directory.size()));
    put(endRecord, 16, 4, static_cast<std::uint32_t>(locals.size()));
    return locals + directory + endRecord;
}

}  // namespace zentrimo::test

#endif
