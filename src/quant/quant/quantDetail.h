// What the steps of the relative quantification share across their files
// (relativeQuantity.cpp the steps of one run, severalPlates.cpp those that
// bring several plates together, quantFlags.cpp the flags' names and rules,
// experiment.cpp the refusals of the tests' settings):
// the limits the row flags judge by, the replicates' statistics, a group of
// replicates, names in order of first appearance, names in messages, and the
// blocks of plates.
// Internal to the quant library: nothing outside quant/ includes it.
#ifndef ZENTRIMO_QUANT_QUANTDETAIL_H
#define ZENTRIMO_QUANT_QUANTDETAIL_H

#include "quant/relativeQuantity.h"

#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo::quantDetail {

constexpr double kSpreadCycles = 0.5;       // replicate-spread: CT SD above this
constexpr double kLowestEfficiency = 0.8;   // efficiency-out-of-range below this
constexpr double kHighestEfficiency = 1.1;  // ... or above this

// Mean, standard error of the mean and SD of values, from their sum and sum
// of squares as the run's replicate statistics compute them, so that a
// target's efficiency here equals the one the result table gives its gene
// when the groups are the same. A negative variance from rounding is 0.
struct Spread {
    std::size_t n = 0;
    double mean = std::nan("");
    double se = std::nan("");  // NaN for a single value
    double sd = std::nan("");
};

Spread spreadOf(const std::vector<double>& values);

// A standard error as a term of a propagation: one of a single value is
// unknown and counts as 0 (the row is flagged).
double term(double se);

// The replicates of one target in one sample.
struct Group {
    std::string target;
    std::string sample;
    std::string block;  // the plate, or the plates pooled with it; "" for one plate
    // The plates its replicates come from, in order of first appearance:
    // more than one where a block pools plates.
    std::vector<std::string> plates;
    std::string condition;
    std::string type;
    std::vector<double> cts;
    std::vector<double> efficiencies;
    // The quantity every replicate gives (a standard's dilution); NaN when
    // one gives none or they differ, as a mean CT over two dilutions stands
    // for neither.
    double quantity = std::nan("");
};

// Names in order of first appearance.
class NameOrder {
public:
    void add(const std::string& name) {
        if (index_.emplace(name, names_.size()).second) names_.push_back(name);
    }
    bool has(const std::string& name) const { return index_.count(name) > 0; }
    std::size_t position(const std::string& name) const { return index_.at(name); }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
    std::map<std::string, std::size_t> index_;
};

// Gives the row the flag unless it has it already.
void addFlag(QuantRow& row, QuantFlag flag);

// Names in the messages that refuse a setting ("reference 'X' is not a
// target of this run; its targets are ..."), so that every such message
// names and lists alike. A name in single quotes, a control character (a
// line end in an export's id) as "?", so the message stays one line.
std::string quoted(const std::string& name);
// Up to 20 names quoted and joined by ", ", then ", ... (N in all)".
std::string nameList(const std::vector<std::string>& names);
// Where some of the names hold a comma, how a list on the command line
// names them (a plain comma there separates names); "" otherwise.
std::string commaHint(const std::vector<std::string>& names);

// Which block of plates a reaction is quantified with: with inter-run
// calibrators its own plate; without, per target, the plates linked by a
// shared sample pool into one block, named by its first plate. One plate
// (or none named) is one block "".
class PlateBlocks {
public:
    PlateBlocks(const std::vector<QuantReaction>& reactions, bool poolLinked) {
        NameOrder plates;
        for (const QuantReaction& r : reactions) plates.add(r.plate);
        several_ = plates.names().size() > 1;
        if (!several_ || !poolLinked) return;
        // Union of plates by shared samples, per target.
        std::map<std::pair<std::string, std::string>, std::string> firstPlate;  // (target, sample) -> plate
        for (const QuantReaction& r : reactions) {
            const auto [at, added] = firstPlate.emplace(std::make_pair(r.target, r.sample), r.plate);
            join(r.target, added ? r.plate : at->second, r.plate, plates);
        }
    }
    bool several() const { return several_; }
    std::string of(const std::string& target, const std::string& plate) const {
        if (!several_) return "";
        const auto found = parent_.find({target, plate});
        return found == parent_.end() ? plate : root(target, plate);
    }
    // Whether the target's plates fall into more than one block.
    bool separate(const std::string& target) const {
        std::string first;
        for (const auto& [key, parent] : parent_) {
            (void)parent;
            if (key.first != target) continue;
            const std::string block = root(target, key.second);
            if (first.empty()) first = block;
            if (block != first) return true;
        }
        return false;
    }

private:
    std::string root(const std::string& target, std::string plate) const {
        for (auto at = parent_.find({target, plate}); at != parent_.end() && at->second != plate;
             at = parent_.find({target, plate})) {
            plate = at->second;
        }
        return plate;
    }
    void join(const std::string& target, const std::string& a, const std::string& b, const NameOrder& plates) {
        parent_.emplace(std::make_pair(target, a), a);
        parent_.emplace(std::make_pair(target, b), b);
        const std::string ra = root(target, a);
        const std::string rb = root(target, b);
        if (ra == rb) return;
        // The block is named by its plate that comes first.
        if (plates.position(ra) < plates.position(rb)) {
            parent_[{target, rb}] = ra;
        } else {
            parent_[{target, ra}] = rb;
        }
    }
    bool several_ = false;
    std::map<std::pair<std::string, std::string>, std::string> parent_;  // (target, plate) -> a plate of its block
};

// Subtracts from every log2 RQ of a plate and target the plate's calibration
// factor: the mean over the inter-run calibrators on that plate of their
// log2 RQ less their mean over the plates.
void calibrateBetweenPlates(std::vector<QuantRow>& rows, const std::vector<Group>& groups,
                            const std::vector<std::string>& calibrators);

// One row per target and sample: the values of the plates averaged, their
// replicates pooled.
void mergePlates(std::vector<QuantRow>& rows, std::vector<Group>& groups);

}  // namespace zentrimo::quantDetail

#endif
