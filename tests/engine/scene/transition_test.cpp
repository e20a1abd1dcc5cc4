#include "engine/scene/Transition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace {

using namespace engine;
using enginetest::DirectorTest;

// Records what was drawn: "quad" for a solid quad (its alpha kept aside), the marks of Marker.
class RecordingRenderer : public Renderer {
public:
    std::vector<std::string> calls;
    std::vector<int> quadAlphas;
    void drawTriangles(Texture2D* texture, const Vertex* v, int count) override {
        if (texture || count != 6) return;
        calls.push_back("quad");
        quadAlphas.push_back(v[0].color.a);
    }
    void clear(const Color4B&) override {
        calls.clear();
        quadAlphas.clear();
    }
    void present() override {}
    AffineTransform getDesignToTarget() const override { return AffineTransform::IDENTITY; }
};

class Marker : public Node {
public:
    static Marker* create(std::string mark) {
        return makeRef<Marker>([&](Marker* m) {
            m->mark_ = std::move(mark);
            return m->init();
        });
    }
    void draw(Renderer& r, const AffineTransform&, uint8_t) override {
        static_cast<RecordingRenderer&>(r).calls.push_back(mark_);
    }

private:
    std::string mark_;
};

using TransitionTest = DirectorTest;

TEST_F(TransitionTest, FadeShowsTheOutgoingSceneThenTheIncomingUnderAVeil) {
    RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    Scene* a = Scene::create();
    a->addChild(Marker::create("A"));
    director()->runWithScene(a);
    Scene* b = Scene::create();
    b->addChild(Marker::create("B"));
    director()->replaceScene(TransitionFade::create(1.f, b, Color3B::WHITE));

    struct Expect {
        int frames;  // frames to step since the previous row
        std::vector<std::string> drawn;
        int veilAlpha;  // -1: no veil
    };
    // The fade starts at the end of frame 1; n frames later it draws progress n/60.
    const Expect rows[] = {
        {1, {"A"}, -1},            // progress 0: no veil yet
        {15, {"A", "quad"}, 128},  // 0.25: half-risen veil over the outgoing scene
        {30, {"B", "quad"}, 128},  // 0.75: half-fallen veil over the incoming scene
        {15, {"B"}, -1},           // done: the incoming scene alone
    };
    for (const Expect& row : rows) {
        for (int i = 0; i < row.frames; ++i) director()->mainLoop(enginetest::STEP, false);
        director()->drawScene();
        EXPECT_EQ(renderer.calls, row.drawn);
        if (row.veilAlpha >= 0 && renderer.quadAlphas.size() == 1) {
            EXPECT_NEAR(renderer.quadAlphas[0], row.veilAlpha, 1);
        }
    }
    EXPECT_EQ(director()->getRunningScene(), b);
    director()->setRenderer(nullptr);
}

}  // namespace
