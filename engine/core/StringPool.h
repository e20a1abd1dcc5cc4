// One kept copy of each distinct text, for records that by the thousand name one of a few texts
// (a picture's frame, the name its node gets): a record holds a view into the pool, so making,
// sorting, copying and dropping records copies and frees no text.
//
// Invariant: a text once interned is never moved or removed, so every view intern() gave stays
// valid, and keeps comparing equal to the text, for as long as the pool lives. Not thread-safe:
// the owner serialises intern() (reading the views needs no lock).
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class StringPool {
public:
    StringPool() = default;
    StringPool(const StringPool&) = delete;  // views name this pool's copies
    StringPool& operator=(const StringPool&) = delete;

    // The pool's copy of `text`, added on first sight.
    std::string_view intern(std::string_view text) {
        auto it = texts_.find(text);
        if (it == texts_.end()) it = texts_.emplace(text).first;
        return *it;
    }
    // Distinct texts kept.
    std::size_t size() const { return texts_.size(); }

private:
    // A node-based set: inserting never moves the texts already kept.
    std::set<std::string, std::less<>> texts_;
};

}  // namespace engine
