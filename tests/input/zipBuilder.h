// Builds small zip archives in memory for the reader tests, through libzip:
// named members with their contents, each stored or deflated.
#ifndef ZENTRIMO_TESTS_INPUT_ZIPBUILDER_H
#define ZENTRIMO_TESTS_INPUT_ZIPBUILDER_H

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace zentrimo::test {

using Members = std::vector<std::pair<std::string, std::string>>;

// The bytes of an archive holding these members in this order (deflated);
// empty when libzip fails.
inline std::string zipOf(const Members& members) {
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
    for (const auto& member : members) {
        zip_source_t* data = zip_source_buffer(archive, member.second.data(), member.second.size(), 0);
        const zip_int64_t index = zip_file_add(archive, member.first.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) zip_source_free(data);
    }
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

}  // namespace zentrimo::test

#endif
