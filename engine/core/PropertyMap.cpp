/*
 * Implements the larger PropertyMap operations on top of the header's linear find() and
 * try_emplace().
 */
#include "engine/core/PropertyMap.h"

#include <stdexcept>

namespace engine {

PropertyMap::PropertyMap(std::initializer_list<value_type> entries) {
    entries_.reserve(entries.size());
    for (const value_type& e : entries) try_emplace(e.first, e.second);
}

// The reference lasts only until entries are next added or removed, since the vector may move
// them.
Value& PropertyMap::operator[](std::string_view key) { return try_emplace(key).first->second; }

Value& PropertyMap::at(std::string_view key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("PropertyMap::at: no key \"" + std::string(key) + "\"");
    return it->second;
}

std::size_t PropertyMap::erase(std::string_view key) {
    auto it = find(key);
    if (it == end()) return 0;
    entries_.erase(it);
    return 1;
}

bool PropertyMap::operator==(const PropertyMap& o) const {
    if (size() != o.size()) return false;
    for (const value_type& e : entries_) {
        auto it = o.find(e.first);
        // Checking one direction is enough because the sizes match and keys are unique.
        if (it == o.end() || it->second != e.second) return false;
    }
    return true;
}

}  // namespace engine
