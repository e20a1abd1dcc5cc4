// A running scene under a fixed 1/60 s clock, with one node in it, for driving actions frame by
// frame through the director as the game does.
#pragma once

#include <gtest/gtest.h>

#include "engine/action/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace engine::test {

constexpr float DT = 1.f / 60.f;

class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::resetInstance();
        director = Director::getInstance();
        auto* view = new View("actions", Size(320, 480));
        view->setDesignResolutionSize(320, 480, ResolutionPolicy::ExactFit);
        director->setView(view);
        scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop(DT, false);
        node = Node::create();
        scene->addChild(node);
    }
    void TearDown() override { Director::resetInstance(); }

    // One frame: actions, scheduler, pool drain.
    void frame(float dt = DT) { director->mainLoop(dt, false); }
    void frames(int n, float dt = DT) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    std::size_t running(const Node* n) const {
        return director->getActionManager()->getNumberOfRunningActionsInTarget(n);
    }

    Director* director = nullptr;
    Scene* scene = nullptr;
    Node* node = nullptr;  // held by the scene
};

}  // namespace engine::test
