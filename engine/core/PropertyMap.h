// A small text-keyed record of values, kept flat and in insertion order.
//
// Map objects carry a dozen to a few dozen properties each and are made by the thousand while a
// stage loads: one vector of (key, value) entries costs one allocation per record, where a hash
// map costs one per entry plus its buckets. Lookup is a linear scan, which for records of this
// size is as fast as hashing the key. Keys are unique: adding a key that is present changes
// nothing (try_emplace, emplace) or reaches the present entry (operator[]).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

class PropertyMap {
public:
    using value_type = std::pair<std::string, Value>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    PropertyMap() = default;
    // A later entry whose key came before is dropped, as a map built from the list would drop it.
    PropertyMap(std::initializer_list<value_type> entries);

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(std::size_t entries) { entries_.reserve(entries); }
    void clear() { entries_.clear(); }

    iterator find(std::string_view key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) return it;
        return entries_.end();
    }
    const_iterator find(std::string_view key) const { return const_cast<PropertyMap*>(this)->find(key); }
    std::size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    bool contains(std::string_view key) const { return find(key) != end(); }

    // The value of `key`; a missing key is appended with an empty (none) value first.
    Value& operator[](std::string_view key);
    // The value of a key that must be present (std::out_of_range otherwise, as a map's at).
    Value& at(std::string_view key);
    const Value& at(std::string_view key) const { return const_cast<PropertyMap*>(this)->at(key); }

    // Appends (key, Value(args...)) unless the key is present; the iterator names the key's entry.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args) {
        if (auto it = find(key); it != end()) return {it, false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        return {entries_.end() - 1, true};
    }
    std::pair<iterator, bool> emplace(std::string_view key, Value value) {
        return try_emplace(key, std::move(value));
    }
    // Appends (key, Value(args...)) without looking for the key: for a reader filling a fresh
    // record with keys it knows to be distinct (a repeated key would never be found).
    template <class... Args>
    Value& append(std::string_view key, Args&&... args) {
        return entries_
            .emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::forward<Args>(args)...))
            .second;
    }

    // Removing keeps the order of the others.
    iterator erase(const_iterator it) { return entries_.erase(it); }
    std::size_t erase(std::string_view key);

    // Equal when both hold the same keys with equal values, in whatever order.
    bool operator==(const PropertyMap& o) const;
    bool operator!=(const PropertyMap& o) const { return !(*this == o); }

private:
    std::vector<value_type> entries_;
};

}  // namespace engine
