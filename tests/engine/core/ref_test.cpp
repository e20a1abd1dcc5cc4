/*
 * Checks reference counting with Ref, RefPtr and makeRef, and the per-thread AutoreleasePool that
 * gives up its references when cleared. Probe objects set a flag when destroyed, and
 * Ref::liveCount() is compared with its value at the start of the test to show that nothing
 * leaked.
 */
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using engine::AutoreleasePool;
using engine::Ref;
using engine::RefPtr;

class Probe : public Ref {
public:
    explicit Probe(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
        if (child) child->autorelease();  // hands its last reference to the pool mid-drain
    }
    bool* destroyed_;
    // A plain pointer that carries the reference from creation until the destructor passes it to
    // the pool.
    Probe* child = nullptr;
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Objects left in the pool by earlier tests are freed first; otherwise they would die
        // during the test and upset the count taken next.
        AutoreleasePool::instance().clear();
        before = Ref::liveCount();
    }
    std::size_t before = 0;
};

TEST_F(RefTest, PoolDropsItsReferenceOnClearRetainedObjectsSurvive) {
    bool aGone = false, bGone = false;
    auto* a = new Probe(&aGone);
    auto* b = new Probe(&bGone);
    a->autorelease();
    b->autorelease();
    // A new object starts with one reference, and autorelease hands that one to the pool. This
    // adds a second, so after the clear b is left with 1 while a is destroyed.
    b->retain();
    EXPECT_EQ(Ref::liveCount(), before + 2);
    AutoreleasePool::instance().clear();
    EXPECT_TRUE(aGone);
    EXPECT_FALSE(bGone);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    b->release();
    EXPECT_TRUE(bGone);
    EXPECT_EQ(Ref::liveCount(), before);
}

// The child enters the pool while the parent is being destroyed by clear(), so a single pass over
// the initial contents would leave it behind.
TEST_F(RefTest, ClearAlsoDrainsWhatDestructorsAutorelease) {
    bool childGone = false;
    auto* parent = new Probe();
    parent->child = new Probe(&childGone);
    parent->autorelease();
    AutoreleasePool::instance().clear();
    EXPECT_TRUE(childGone);
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(RefTest, RefPtrCountsCopiesAndMoves) {
    bool gone = false;
    auto* p = new Probe(&gone);
    {
        RefPtr<Probe> a(p);
        p->release();  // the RefPtr is now the only owner
        RefPtr<Probe> b = a;
        EXPECT_EQ(p->getReferenceCount(), 2u);
        // Moving transfers the reference: the count stays 2 and b becomes empty.
        RefPtr<Probe> c = std::move(b);
        EXPECT_EQ(p->getReferenceCount(), 2u);
        EXPECT_FALSE(b);
        a = c;  // self-owned assignment keeps the count
        EXPECT_EQ(p->getReferenceCount(), 2u);
    }
    EXPECT_TRUE(gone);
}

// When the init callback returns false, makeRef destroys the object and returns null. On success
// the pool holds the only reference, so a caller who wants to keep the object must retain it
// before the next clear.
TEST_F(RefTest, MakeRefFreesTheObjectWhenInitFails) {
    Probe* failed = engine::makeRef<Probe>([](Probe*) { return false; });
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(Ref::liveCount(), before);
    Probe* made = engine::makeRef<Probe>([](Probe*) { return true; });
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(AutoreleasePool::instance().contains(made));
    AutoreleasePool::instance().clear();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(RefTest, WorkerThreadPoolIsItsOwnAndDrainsWhenTheThreadEnds) {
    bool kept = false, dropped = false;
    Probe* handedOver = nullptr;
    std::thread worker([&] {
        handedOver = new Probe(&kept);
        handedOver->autorelease();
        handedOver->retain();  // handed to the main thread
        (new Probe(&dropped))->autorelease();
    });
    // The worker's pool has drained by the time join returns, and the join also makes the plain
    // flags and pointer readable here without a lock.
    worker.join();
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u) << "the main thread's pool saw the worker's objects";
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(kept);
    handedOver->release();
    EXPECT_TRUE(kept);
}

}  // namespace
