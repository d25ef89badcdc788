// Editing an RDML document in place, for the writer that puts results into
// an export: children put where the 1.4 schema orders them, and a document
// of an older version raised to 1.4 first.
#ifndef ZENTRIMO_OUTPUT_RDMLEDITING_H
#define ZENTRIMO_OUTPUT_RDMLEDITING_H

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zentrimo::rdmlEditing {

// RDML's mark for a value that does not exist.
inline constexpr const char* kNotAvailable = "-1.0";

// The order the 1.4 schema gives the children of a reaction's data, a
// target, a sample and the document's root.
extern const std::vector<std::string_view> kDataOrder;
extern const std::vector<std::string_view> kTargetOrder;
extern const std::vector<std::string_view> kSampleOrder;
extern const std::vector<std::string_view> kRdmlOrder;

// Removes every child named `local` (with or without the document's prefix).
void removeChildren(pugi::xml_node& parent, std::string_view local);
// A new child `local`, after the last child that `order` puts before it
// (children the order does not know are passed over).
pugi::xml_node insertInOrder(pugi::xml_node& parent, const std::vector<std::string_view>& order,
                             std::string_view local);
// Replaces every `local` child by one holding `text`.
void setChild(pugi::xml_node& parent, const std::vector<std::string_view>& order, std::string_view local,
              const std::string& text);

// The version 1.4 where the document is older (RDML 1.0's dye ids,
// quantities and plate layout moved where 1.4 keeps them); a later 1.x stays
// as it is.
void raiseVersion(pugi::xml_node& root);

}  // namespace zentrimo::rdmlEditing

#endif
