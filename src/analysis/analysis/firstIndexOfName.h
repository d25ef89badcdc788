// Finds where a name first stands in a list of names, in constant time. The
// replicate groups and genes of a plate are kept as lists of distinct names in
// order of first appearance; a high-throughput plate has tens of thousands of
// them, and searching the list for every sample would grow with its square.
#ifndef ZENTRIMO_ANALYSIS_FIRSTINDEXOFNAME_H
#define ZENTRIMO_ANALYSIS_FIRSTINDEXOFNAME_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace zentrimo {

class FirstIndexOfName {
public:
    // The smallest k < end with names[k] == name, or end when there is none.
    // The index follows names appended since the last call and rebuilds itself
    // when the list shrank or was changed behind it.
    std::size_t find(const std::vector<std::string>& names, std::size_t end, const std::string& name) {
        if (indexed_ > end) clear();
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (; indexed_ < end; ++indexed_) first_.emplace(names[indexed_], indexed_);
            const auto hit = first_.find(name);
            if (hit == first_.end()) return end;
            if (hit->second < end && names[hit->second] == name) return hit->second;
            clear();
        }
        return end;
    }

    void clear() {
        first_.clear();
        indexed_ = 0;
    }

private:
    std::unordered_map<std::string, std::size_t> first_;
    std::size_t indexed_ = 0;
};

}  // namespace zentrimo

#endif
