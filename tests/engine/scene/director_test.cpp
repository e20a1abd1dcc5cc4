/*
 * Steps a director frame by frame through scene changes, pauses and node removal, and checks which
 * hooks and callbacks run and in what order. Recorder scenes and nodes append their hook names to
 * one shared log, which a test clears between phases so that each expected list covers one phase
 * only. A replacement takes effect at the end of a frame, so a step() has to come between
 * replaceScene() and any check on the new scene.
 */
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace {

using namespace engine;
using enginetest::DirectorTest;
using enginetest::HookLog;
using RecScene = enginetest::Recorder<Scene>;
using RecNode = enginetest::Recorder<Node>;

// Scene "A" with child "a", running; the log starts empty.
struct RunningA {
    HookLog& log;
    RecScene* scene;
    RunningA(Director* d, HookLog& hooks) : log(hooks) {
        scene = RecScene::create("A", &log);
        scene->addChild(RecNode::create("a", &log));
        d->runWithScene(scene);
        log.clear();
    }
};

TEST_F(DirectorTest, FirstSceneEntersAtOnceWithHooksTopDown) {
    HookLog& log = hooks;
    auto* scene = RecScene::create("A", &log);
    auto* child = RecNode::create("a", &log);
    // A third level shows that the enter pass reaches the whole subtree before the first
    // didFinish. No step() follows, because the first scene enters inside runWithScene() itself.
    child->addChild(RecNode::create("a1", &log));
    scene->addChild(child);
    director()->runWithScene(scene);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_EQ(log, (HookLog{"A.enter", "a.enter", "a1.enter", "A.didFinish", "a.didFinish", "a1.didFinish"}));
}

TEST_F(DirectorTest, ReplaceWithoutTransitionSwitchesAtTheEndOfTheFrame) {
    RunningA a(director(), hooks);
    auto* b = RecScene::create("B", &a.log);
    director()->replaceScene(b);
    EXPECT_EQ(director()->getRunningScene(), a.scene);
    step();
    EXPECT_EQ(director()->getRunningScene(), b);
    // The old scene goes through all its exit hooks and its cleanup before the new one enters.
    // With a fade the two overlap instead.
    EXPECT_EQ(a.log, (HookLog{"A.exitStart", "a.exitStart", "A.exit", "a.exit", "A.cleanup", "a.cleanup",
                              "B.enter", "B.didFinish"}));
}

TEST_F(DirectorTest, FadeRunsExitAndEntryHooksAcrossItsDuration) {
    RunningA a(director(), hooks);
    auto* b = RecScene::create("B", &a.log);
    director()->replaceScene(TransitionFade::create(0.5f, b));
    step();  // the transition starts at the end of this frame
    // While the fade lasts, the running scene is the transition itself, neither A nor B.
    EXPECT_NE(dynamic_cast<TransitionFade*>(director()->getRunningScene()), nullptr);
    EXPECT_EQ(a.log, (HookLog{"A.exitStart", "a.exitStart", "B.enter"}));

    a.log.clear();
    // 29 frames are about 0.483 s, just short of the 0.5 s fade. The failure message is built only
    // when the check fails, so front() is not called on an empty log.
    step(29);
    EXPECT_TRUE(a.log.empty()) << "finished early: " << a.log.front();
    step();  // 30 frames of 1/60 s = 0.5 s
    EXPECT_EQ(a.log, (HookLog{"A.exit", "a.exit", "A.cleanup", "a.cleanup", "B.didFinish"}));
    EXPECT_EQ(director()->getRunningScene(), b);

    a.log.clear();
    step(3);
    EXPECT_TRUE(a.log.empty()) << "the incoming scene must not enter twice";
}

TEST_F(DirectorTest, ReplacingDuringAFadeCompletesItFirst) {
    RunningA a(director(), hooks);
    auto* b = RecScene::create("B", &a.log);
    director()->replaceScene(TransitionFade::create(1.f, b));
    // The first frame starts the transition and the other nine advance it by 0.15 s of its 1 s, so
    // the next replacement arrives in the middle of the fade.
    step(10);
    a.log.clear();
    auto* c = RecScene::create("C", &a.log);
    director()->replaceScene(c);
    step();
    EXPECT_EQ(director()->getRunningScene(), c);
    // B gets its didFinish before its exitStart, so even a scene replaced while fading in sees a
    // complete entry before it leaves.
    EXPECT_EQ(a.log, (HookLog{"A.exit", "a.exit", "A.cleanup", "a.cleanup", "B.didFinish", "B.exitStart",
                              "B.exit", "B.cleanup", "C.enter", "C.didFinish"}));
}

// The parameter chooses the route: true replaces through a fade, false directly.
class SceneReplaceLeaks : public DirectorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SceneReplaceLeaks, NothingOfTheOldSceneOutlivesTheReplace) {
    const bool withFade = GetParam();
    // Objects still waiting in the pool would be counted now and die later, which would lower the
    // final count and could hide a leak.
    AutoreleasePool::instance().clear();
    const std::size_t before = Ref::liveCount();

    bool destroyed = false;
    {
        auto* old = RecScene::create("A", nullptr, &destroyed);
        Node* child = Node::create();
        // A timer and a per-frame update tie the child to the scheduler. The three frames below
        // last 0.05 s, so the 0.1 s timer is still pending when the scene is replaced.
        child->schedule([](float) {}, 0.1f, "tick");
        child->scheduleUpdate();
        old->addChild(child);
        old->addChild(Node::create(), -1);
        director()->runWithScene(old);
        step(3);
    }
    Scene* next = Scene::create();
    director()->replaceScene(withFade ? static_cast<Scene*>(TransitionFade::create(0.25f, next)) : next);
    // With the fade, one frame starts it and 15 cover its 0.25 s, which leaves four to spare.
    step(20);
    ASSERT_EQ(director()->getRunningScene(), next);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Ref::liveCount(), before + 1) << "only the new scene should be alive";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutFade, SceneReplaceLeaks, ::testing::Bool());

TEST_F(DirectorTest, PauseStopsTimersAndUpdatesUntilResume) {
    Scene* scene = runEmptyScene();
    int timer = 0, once = 0;
    scene->schedule([&](float) { ++timer; }, "every frame");
    scene->scheduleOnce([&](float) { ++once; }, 0.1f, "once");
    step();
    director()->pause();
    // 30 paused frames are 0.5 s, well past the 0.1 s delay, so the one-shot would have fired if
    // paused time counted.
    step(30);
    EXPECT_EQ(timer, 1);
    EXPECT_EQ(once, 0);
    director()->resume();
    step(5);  // 6 running frames in all: the 0.1 s timer fires now
    EXPECT_EQ(timer, 6);
    EXPECT_EQ(once, 1);
}

TEST_F(DirectorTest, StoppedAnimationRunsOnlyTheMainThreadQueue) {
    Scene* scene = runEmptyScene();
    int timer = 0, queued = 0;
    scene->schedule([&](float) { ++timer; }, "t");
    director()->stopAnimation();
    director()->getScheduler()->runOnMainThread([&] { ++queued; });
    step(3);
    EXPECT_EQ(timer, 0);
    // Three frames pass but the function runs once: it leaves the queue when it is run.
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    director()->startAnimation();
    step();
    // The frames missed while stopped are not made up: one step gives one call.
    EXPECT_EQ(timer, 1);
}

TEST_F(DirectorTest, CallbacksOfANodeOutsideTheRunningTreeWaitForItToEnter) {
    Scene* scene = runEmptyScene();
    // This reference keeps the node alive while it has no parent, before it is added and between
    // removal and return.
    RefPtr<Node> node(Node::create());
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "t");
    step(2);
    EXPECT_EQ(calls, 0);
    scene->addChild(node.get());
    step(2);
    EXPECT_EQ(calls, 2);
    node->removeFromParentAndCleanup(false);  // kept, not cleaned: paused while out
    step(2);
    EXPECT_EQ(calls, 2);
    scene->addChild(node.get());
    step();
    EXPECT_EQ(calls, 3);
    node->pause();
    step();
    EXPECT_EQ(calls, 3);
    node->resume();
    step();
    EXPECT_EQ(calls, 4);
}

TEST_F(DirectorTest, NodeMayRemoveItselfFromItsOwnScheduledCallback) {
    Scene* scene = runEmptyScene();
    bool destroyed = false;
    int calls = 0;
    Node* node = RecNode::create("n", nullptr, &destroyed);
    scene->addChild(node);
    node->schedule(
        [node, &calls](float) {
            ++calls;
            node->removeFromParent();
            // Still alive until the callback returns.
            node->setPosition(1.f, 1.f);
        },
        "suicide");
    AutoreleasePool::instance().clear();  // the parent is now the only owner
    // The first frame removes the node; the other two show that its callback is not called again.
    step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(DirectorTest, AddingToARunningParentEntersTheChild) {
    HookLog& log = hooks;
    Scene* scene = runEmptyScene();
    Node* child = RecNode::create("c", &log);
    scene->addChild(child);
    // The scene is already running, so the hooks run inside addChild() and removeChild(), without
    // a step().
    EXPECT_EQ(log, (HookLog{"c.enter", "c.didFinish"}));
    log.clear();
    scene->removeChild(child);
    EXPECT_EQ(log, (HookLog{"c.exitStart", "c.exit", "c.cleanup"}));
}

}  // namespace
