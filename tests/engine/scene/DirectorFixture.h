// A fresh director with a 320×480 design view for each test, stepped at a fixed 1/60 s, and
// nodes that write their life-cycle hooks into a shared log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace enginetest {

constexpr float STEP = 1.f / 60.f;

using HookLog = std::vector<std::string>;

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::resetInstance();
        auto* view = new engine::View("test", engine::Size(320, 480));
        view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::ExactFit);
        director()->setView(view);
    }
    void TearDown() override { engine::Director::resetInstance(); }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->mainLoop(STEP, false);
    }
    // A running empty scene (takes effect at once).
    static engine::Scene* runEmptyScene() {
        engine::Scene* scene = engine::Scene::create();
        director()->runWithScene(scene);
        return scene;
    }

    // For Recorder nodes: outlives TearDown, which still runs exit hooks.
    HookLog hooks;
};

// Records "<name>.<hook>" for every hook; optionally flags its destruction.
template <class Base>
class Recorder : public Base {
public:
    static Recorder* create(const std::string& label, HookLog* log, bool* destroyed = nullptr) {
        return engine::makeRef<Recorder>([&](Recorder* r) {
            r->label_ = label;
            r->log_ = log;
            r->destroyed_ = destroyed;
            return r->init();
        });
    }
    void onEnter() override {
        record("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        record("didFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        record("exitStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        record("exit");
        Base::onExit();
    }
    void cleanup() override {
        record("cleanup");
        Base::cleanup();
    }
    ~Recorder() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    void record(const char* hook) {
        if (log_) log_->push_back(label_ + "." + hook);
    }
    std::string label_;
    HookLog* log_ = nullptr;
    bool* destroyed_ = nullptr;
};

}  // namespace enginetest
