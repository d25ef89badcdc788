// Walking an RDML document: elements by their local name, since files write
// both <rdml> and <rdml:rdml> (with or without the namespace prefix).
#ifndef ZENTRIMO_INPUT_RDMLXML_H
#define ZENTRIMO_INPUT_RDMLXML_H

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zentrimo::rdml {

// The element name without its namespace prefix.
inline std::string_view localName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first child element of that local name, or an empty node.
inline pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c) == name) return c;
    }
    return {};
}

// Every child element of that local name, in document order.
inline std::vector<pugi::xml_node> children(const pugi::xml_node& node, std::string_view name) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c) == name) found.push_back(c);
    }
    return found;
}

// The text without the XML white space around it.
inline std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

inline std::string idOf(const pugi::xml_node& node) { return node.attribute("id").value(); }

}  // namespace zentrimo::rdml

#endif
