#include "engine/core/Ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace engine {

namespace {
// Counted across threads: the loading thread creates objects too.
std::atomic<std::size_t> g_liveObjects{0};
}  // namespace

Ref::Ref() {
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}

Ref::~Ref() {
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void Ref::retain() {
    assert(refs_ > 0 && "retain() on a destroyed object: keep a RefPtr instead of a raw pointer");
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0 && "release() without a matching retain(): check who owns this object");
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

std::size_t Ref::liveCount() {
    return g_liveObjects.load(std::memory_order_relaxed);
}

AutoreleasePool& AutoreleasePool::instance() {
    thread_local AutoreleasePool pool;
    return pool;
}

AutoreleasePool::~AutoreleasePool() {
    clear();
}

void AutoreleasePool::add(Ref* object) {
    if (object) pending_.push_back(object);
}

void AutoreleasePool::clear() {
    // A destructor may autorelease something new; keep draining until nothing is left so one
    // clear() really leaves the pool empty.
    // The emptied batch is kept as the next clear()'s spare, so neither vector regrows from
    // nothing every frame; a clear() reached from a destructor just finds no spare.
    while (!pending_.empty()) {
        std::vector<Ref*> batch = std::move(spare_);
        spare_.clear();
        batch.swap(pending_);
        for (Ref* object : batch) object->release();
        batch.clear();
        if (batch.capacity() > spare_.capacity()) spare_ = std::move(batch);
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(pending_.begin(), pending_.end(), object) != pending_.end();
}

}  // namespace engine
