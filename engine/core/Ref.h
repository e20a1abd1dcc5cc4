// Reference counting with an autorelease pool.
//
// Life cycle: an object is born with one reference. Factories call autorelease(), handing that
// reference to the pool, which drops it when the director drains the pool at the end of a frame.
// A parent node, a running action or a RefPtr keeps the object alive past that point.
// Ref::liveCount() counts objects not yet destroyed, so a test can check that replacing a scene
// leaves nothing behind.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Destroys the object when the count reaches zero.
    void release();
    // Hands one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refs_; }

    // Objects created and not yet destroyed, process-wide.
    static std::size_t liveCount();

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned refs_ = 1;
};

// The pool of pending releases. The director drains it once per frame; tests may drain it
// themselves with clear(). Each thread has its own pool (instance() is per thread): a worker
// thread that autoreleases drains its own pool (it is also drained when the thread ends) and
// retains whatever it hands to the main thread. Reference counts themselves are not atomic:
// an object is used by one thread at a time.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    AutoreleasePool() = default;
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
    void add(Ref* object);
    // Releases every object added since the last clear, in the order they were added.
    void clear();
    std::size_t size() const { return pending_.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> pending_;
    std::vector<Ref*> spare_;  // an empty vector with room, swapped in by clear()
};

// Owning pointer that retains on copy and releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            if (p_) p_->release();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (p_) p_->release();
        p_ = p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* p) const { return p_ == p; }

private:
    T* p_ = nullptr;
};

// The factory convention: allocate, run the initialiser, autorelease on success, free on failure.
//   static Sprite* create(const std::string& f) { return makeRef<Sprite>([&](Sprite* s) { return
//   s->initWithFile(f); }); }
template <class T, class Init>
T* makeRef(Init&& init) {
    T* object = new T();
    if (!init(object)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
