// The manager's last release of stopped actions comes a bounded share per frame: many trees
// ended in one frame are freed over a few frames, never leaked, never after touching a dead
// target, and actions whose destruction may end other objects are released at once.
#include <functional>
#include <memory>

#include "ActionFixture.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"

namespace engine::test {
namespace {

class RetireTest : public ActionFixture {
protected:
    // Frames until every object made since `before` is gone; limit + 1 when some outlive it.
    int framesUntilFreed(std::size_t before, int limit) {
        for (int f = 1; f <= limit; ++f) {
            frame();
            if (Ref::liveCount() == before) return f;
        }
        return limit + 1;
    }
};

// Each node runs a two-step sequence and a loop; all of them end in the same frame, either
// removed with their node (the node dies at once, its actions wait) or finishing by time.
TEST_F(RetireTest, ManyEndedTreesAreFreedWithinABoundedNumberOfFrames) {
    struct Case {
        const char* name;
        int nodes;
        bool removeNodes;  // else the sequences finish by themselves on the same frame
        int maxFrames;     // all freed by then
        bool spread;       // not all freed in the first frame
    };
    const Case cases[] = {
        {"one node removed", 1, true, 1, false},
        {"forty nodes removed", 40, true, 12, true},
        {"forty sequences finished", 40, false, 8, true},
        {"a thousand nodes removed", 1000, true, 60, true},
    };
    for (const Case& c : cases) {
        frame();
        const std::size_t before = Ref::liveCount();
        std::vector<Node*> nodes;
        for (int i = 0; i < c.nodes; ++i) {
            Node* n = Node::create();
            scene->addChild(n);
            n->runAction(Sequence::create(MoveBy::create(DT, Vec2(1, 0)), RotateBy::create(DT, 5.f)));
            if (c.removeNodes) n->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
            nodes.push_back(n);
        }
        frame();  // the pool lets go: the scene and the manager hold everything now
        if (c.removeNodes) {
            for (Node* n : nodes) n->removeFromParent();
            // The nodes are gone now; only their stopped actions may still wait.
            EXPECT_LE(Ref::liveCount(), before + std::size_t(c.nodes) * 5) << c.name;
        } else {
            frames(2);  // both members done: every sequence finishes on the second frame
            for (Node* n : nodes) EXPECT_EQ(running(n), 0u) << c.name;
            for (Node* n : nodes) n->removeFromParent();
        }
        const int taken = framesUntilFreed(before, c.maxFrames);
        EXPECT_LE(taken, c.maxFrames) << c.name << ": retired actions are leaked or freed too slowly";
        if (c.spread) {
            EXPECT_GT(taken, 1) << c.name << ": the releases should be spread over frames";
        }
    }
}

// A function's captures may own the last reference to something that acts on the world: such
// an action (and any tree holding one) is released when it stops, not frames later.
TEST_F(RetireTest, AnActionWhoseFunctionOwnsANodeIsReleasedAtOnce) {
    struct Case {
        const char* name;
        bool nested;      // the function sits inside a sequence
        bool byFinishing;  // else removed with stopAllActions
    };
    const Case cases[] = {
        {"CallFunc removed", false, false},
        {"CallFunc in a sequence removed", true, false},
        {"CallFunc in a sequence finished", true, true},
    };
    for (const Case& c : cases) {
        frame();
        const std::size_t before = Ref::liveCount();
        Node* owned = Node::create();
        owned->retain();
        frame();
        std::shared_ptr<Node> holder(owned, [](Node* n) { n->release(); });
        FiniteTimeAction* call = CallFunc::create([holder] {});
        holder.reset();  // the function's copy is now the last reference
        FiniteTimeAction* action =
            c.nested ? Sequence::create(MoveBy::create(DT, Vec2(1, 0)), call, MoveBy::create(DT, Vec2(1, 0))) : call;
        if (!c.nested || !c.byFinishing) action = Sequence::create(DelayTime::create(10.f), action);
        node->runAction(action);
        frame();
        if (c.byFinishing) {
            for (int f = 0; f < 5 && running(node) > 0; ++f) frame();  // checked the frame it ends
        } else {
            node->stopAllActions();
        }
        EXPECT_EQ(running(node), 0u) << c.name;
        EXPECT_EQ(Ref::liveCount(), before) << c.name << ": the owned node must go with its action";
    }
}

// An action that acts on its node in each step and never ends by itself, written for the
// release checks: its destructor sets a flag the test reads, and its step touches nothing of
// its own after acting, so a fault shows as a flag set too early, not as a crash.
class Dropper : public Action {
public:
    static Dropper* create(std::function<void(Dropper*)> act, bool* destroyed) {
        return makeRef<Dropper>([&](Dropper* d) {
            d->act_ = std::move(act);
            d->destroyed_ = destroyed;
            return true;
        });
    }
    Dropper* clone() const override { return nullptr; }
    Dropper* reverse() const override { return nullptr; }
    bool isDone() const override { return false; }
    bool canReleaseLater() const override { return false; }  // released at once when it stops
    void step(float) override {
        const std::function<void(Dropper*)> act = act_;  // `this` may be gone after act()
        act(this);
    }
    ~Dropper() override { *destroyed_ = true; }

private:
    std::function<void(Dropper*)> act_;
    bool* destroyed_ = nullptr;
};

// An action released at once that ends itself from inside its step lives until the step
// returns, then goes; one it ends that is not the running one goes at once, as outside a step.
TEST_F(RetireTest, AnActionEndingItselfInItsStepLivesUntilTheStepReturns) {
    struct Case {
        const char* name;
        std::function<void(Node*, Dropper*)> end;
        bool runsOn;  // the step started it again
    };
    const Case cases[] = {
        {"stops itself", [](Node* n, Dropper* self) { n->stopAction(self); }, false},
        {"stops all of its node", [](Node* n, Dropper*) { n->stopAllActions(); }, false},
        {"removes its node", [](Node* n, Dropper*) { n->removeFromParent(); }, false},
        {"stops itself and runs again", [](Node* n, Dropper* self) {
             n->stopAction(self);
             n->runAction(self);
         }, true},
        {"stops itself twice around a new run", [](Node* n, Dropper* self) {
             n->stopAction(self);
             n->runAction(self);
             n->stopAction(self);
         }, false},
    };
    for (const Case& c : cases) {
        frame();
        const std::size_t before = Ref::liveCount();
        RefPtr<Node> n(Node::create());  // one case removes it from the scene
        scene->addChild(n.get());
        bool selfGone = false, otherGone = false;
        bool selfGoneInStep = true, otherGoneInStep = false;
        int steps = 0;
        Dropper* other = Dropper::create([](Dropper*) {}, &otherGone);
        n->runAction(other);
        n->runAction(Dropper::create(
            [&](Dropper* self) {
                if (steps++ > 0) return;
                Node* target = self->getTarget();
                target->stopAction(other);
                otherGoneInStep = otherGone;
                c.end(target, self);
                selfGoneInStep = selfGone;
            },
            &selfGone));
        AutoreleasePool::instance().clear();  // the node and the manager hold them now
        frame();
        EXPECT_EQ(steps, 1) << c.name;
        EXPECT_TRUE(otherGoneInStep) << c.name << ": a stopped action that is not running goes at once";
        EXPECT_FALSE(selfGoneInStep) << c.name << ": the running action was freed inside its own step";
        EXPECT_EQ(selfGone, !c.runsOn) << c.name;
        frame();
        EXPECT_EQ(steps, c.runsOn ? 2 : 1) << c.name;
        n->removeFromParent();
        n = nullptr;
        frame();
        EXPECT_TRUE(selfGone) << c.name;
        EXPECT_EQ(Ref::liveCount(), before) << c.name;
    }
}

// The manager's teardown frees what it has retired.
TEST_F(RetireTest, TeardownReleasesRetiredActions) {
    frame();
    const std::size_t before = Ref::liveCount();
    {
        ActionManager manager;
        for (int i = 0; i < 20; ++i) {
            manager.addAction(Sequence::create(MoveBy::create(1.f, Vec2(1, 0)), RotateBy::create(1.f, 5.f)), node,
                              false);
        }
        manager.removeAllActionsFromTarget(node);
        AutoreleasePool::instance().clear();
        EXPECT_GT(Ref::liveCount(), before) << "the stopped sequences should be waiting";
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

}  // namespace
}  // namespace engine::test
