// One physics step of a busy screen: the hero, terrain pieces, enemies, jump pads and the
// other stage bodies (about sixty), with the layer scrolling under them as during a run.
#include <benchmark/benchmark.h>

#include "engine/event/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using namespace engine;

// A fixed step, so an iteration simulates the same time however long it took to run.
constexpr float DT = 1.f / 60.f;

// Each category passed in is a single bit and the masks combine them: the hero's test mask 0xFE
// names every category bit but its own 0x01.
Node* addBody(Node* parent, const Vec2& pos, PhysicsBody* body, uint32_t category, uint32_t test, uint32_t collision,
              bool dynamic) {
    body->setDynamic(dynamic);
    body->setRotationEnable(false);
    body->setMass(1);
    body->setCategoryBitmask(category);
    body->setContactTestBitmask(test);
    body->setCollisionBitmask(collision);
    Node* n = Node::create();
    n->setContentSize(Size(32, 32));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(pos);
    n->setPhysicsBody(body);
    parent->addChild(n);
    return n;
}

void BM_PhysicsStepBusyScreen(benchmark::State& state) {
    Director::resetInstance();
    Director* director = Director::getInstance();
    Scene* scene = Scene::createWithPhysics();
    director->runWithScene(scene);
    PhysicsWorld* world = scene->getPhysicsWorld();
    world->setGravity(Vec2(0, 0));
    Node* layer = Node::create();
    scene->addChild(layer);
    const PhysicsMaterial material(1, 0, 0);
    int contacts = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) {
        ++contacts;
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);

    Node* hero = addBody(layer, Vec2(100, 120), PhysicsBody::createBox(Size(30, 40), material), 0x01, 0xFE, 0x80, true);
    // Every third piece, from i = 0, is a ledge at 200; the rest are floor at 80. Floor tops lie
    // at 80 + 20 = 100, just where the hero's box, 40 high around 120, ends.
    for (int i = 0; i < 24; ++i)  // terrain: a floor of pieces and some ledges
        addBody(layer, Vec2(float(i * 40), i % 3 ? 80.f : 200.f), PhysicsBody::createBox(Size(40, 40), material), 0x08,
                0x03, PhysicsBody::MASK_ALL, false);
    for (int i = 0; i < 24; ++i)
        addBody(layer, Vec2(float(30 + i * 37), float(110 + (i * 53) % 240)), PhysicsBody::createCircle(14, material),
                0x04, 0x0F, 0x0F, false);
    // The offset puts the box's top left corner at the node: the first covers x 60 to 76 and y 96
    // to 104.
    for (int i = 0; i < 6; ++i)
        addBody(layer, Vec2(float(60 + i * 140), 104), PhysicsBody::createBox(Size(16, 8), material, Vec2(8, -4)), 0x10,
                0x09, 0x01, false);
    addBody(layer, Vec2(700, 120), PhysicsBody::createCircle(20, material), 0x20, 0x4F, 0x4F, false);
    addBody(layer, Vec2(760, 120), PhysicsBody::createBox(Size(24, 40), material), 0x40, 0x0B, 0x01, false);
    addBody(layer, Vec2(300, 300), PhysicsBody::createCircle(12, material), 0x02, 0x7D, 0x7D, true);
    addBody(layer, Vec2(820, 120), PhysicsBody::createBox(Size(8, 60), material), 0x80, 0x01, 0x01, false);

    int frame = 0;
    for (auto _ : state) {
        // The hero runs right and the layer scrolls left to follow it.
        hero->setPositionX(100.f + float(frame % 600));
        // The two offsets cancel: at frame 250 the hero is at 350 in a layer at -250, so it stays
        // at 100 in the scene. Frame 600 takes both back to the start. The hero's largest x, 699,
        // reaches the body at 700 but not those at 760 and 820.
        layer->setPositionX(-float(frame % 600));
        world->step(DT);
        ++frame;
    }
    state.counters["bodies"] = double(world->getBodyCount());
    // Summed over the whole loop, so it depends on the iteration count, unlike the body count.
    state.counters["begins"] = double(contacts);
    Director::resetInstance();
}
BENCHMARK(BM_PhysicsStepBusyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
