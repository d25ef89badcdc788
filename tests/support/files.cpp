#include "files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zentrimo::test {

fs::path zentrimoBinary() { return ZENTRIMO_BINARY; }

fs::path dataPath(const std::string& relative) { return fs::path(ZENTRIMO_TEST_DATA_DIR) / relative; }

fs::path sharedPath(const std::string& relative) { return fs::path(ZENTRIMO_SHARED_DIR) / relative; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void copyData(const std::string& relative, const fs::path& target) { writeFile(target, readFile(dataPath(relative))); }

}  // namespace zentrimo::test
