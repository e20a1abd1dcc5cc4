// A running scene with a physics world (no gravity) and a contact listener that records every
// callback as "begin A B", "pre A B", "post A B", "separate A B" with the nodes' names sorted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace engine::test {

constexpr float DT = 1.f / 60.f;

// A box body of `size` (offset from its node's centre), dynamic or fixed, kept upright and
// reporting contacts with every other body.
inline PhysicsBody* boxBody(const Size& size, bool dynamic, const Vec2& offset = Vec2()) {
    PhysicsBody* b = PhysicsBody::createBox(size, PhysicsMaterial(1, 0, 0), offset);
    b->setDynamic(dynamic);
    b->setRotationEnable(false);
    b->setContactTestBitmask(PhysicsBody::MASK_ALL);
    return b;
}

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::resetInstance();
        director = Director::getInstance();
        auto* view = new View("physics", Size(320, 480));
        view->setDesignResolutionSize(320, 480, ResolutionPolicy::ExactFit);
        director->setView(view);
        scene = Scene::createWithPhysics();
        director->runWithScene(scene);
        world = scene->getPhysicsWorld();
        world->setGravity(Vec2(0, 0));
        root = Node::create();
        scene->addChild(root);
        listener = EventListenerPhysicsContact::create();
        listener->onContactBegin = [this](PhysicsContact& c) {
            record("begin", c);
            return beginResult ? beginResult(c) : true;
        };
        listener->onContactPreSolve = [this](PhysicsContact& c, PhysicsContactPreSolve&) {
            record("pre", c);
            return true;
        };
        listener->onContactPostSolve = [this](PhysicsContact& c, const PhysicsContactPostSolve&) { record("post", c); };
        listener->onContactSeparate = [this](PhysicsContact& c) {
            record("separate", c);
            if (onSeparate) onSeparate(c);
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, root);
    }
    void TearDown() override { Director::resetInstance(); }

    static std::string nameOf(const PhysicsShape* s) {
        Node* n = s && s->getBody() ? s->getBody()->getNode() : nullptr;
        return n ? n->getName() : std::string("?");
    }
    void record(const char* what, PhysicsContact& c) {
        std::string a = nameOf(c.getShapeA()), b = nameOf(c.getShapeB());
        if (b < a) std::swap(a, b);
        events.push_back(std::string(what) + " " + a + " " + b);
    }
    int count(const std::string& prefix) const {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
    }

    // An empty node under the root scaled by `scale`, for bodies whose world geometry the
    // parent's scale changes.
    Node* addScaledParent(float scale) {
        Node* parent = Node::create();
        parent->setScale(scale);
        root->addChild(parent);
        return parent;
    }

    // A node whose content rectangle is centred on `centre`, carrying `body`.
    Node* addNode(const std::string& name, const Vec2& centre, const Size& content, PhysicsBody* body,
                  Node* parent = nullptr) {
        Node* n = Node::create();
        n->setName(name);
        n->setContentSize(content);
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(centre);
        if (body) n->setPhysicsBody(body);
        (parent ? parent : root)->addChild(n);
        return n;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world->step(DT);
    }

    Director* director = nullptr;
    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    Node* root = nullptr;
    EventListenerPhysicsContact* listener = nullptr;
    std::vector<std::string> events;
    std::function<bool(PhysicsContact&)> beginResult;
    std::function<void(PhysicsContact&)> onSeparate;
};

}  // namespace engine::test
