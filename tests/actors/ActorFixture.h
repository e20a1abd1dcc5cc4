// A running scene stepped at a fixed 1/60 s with plain square frames registered under the names
// the actors look up, so heroes and enemies can be built without the game's sprite sheets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace actortest {

constexpr float DT = 1.f / 60.f;

class ActorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::resetInstance();
        director = engine::Director::getInstance();
        auto* view = new engine::View("actors", engine::Size(320, 480));
        view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::ExactFit);
        director->setView(view);
        scene = engine::Scene::create();
        director->runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        for (const std::string& name : added_) engine::SpriteFrameCache::instance().removeSpriteFrameByName(name);
        engine::Director::resetInstance();
    }

    // A blank frame of w × h points.
    void addFrame(const std::string& name, int w, int h) {
        engine::Texture2D* texture =
            engine::Texture2D::createWithPixels(std::vector<uint8_t>(std::size_t(w) * h * 4, 255), w, h);
        engine::SpriteFrame* frame = engine::SpriteFrame::create(
            texture, engine::Rect(0, 0, float(w), float(h)), false, {}, engine::Size(float(w), float(h)));
        engine::SpriteFrameCache::instance().addSpriteFrame(frame, name);
        added_.push_back(name);
    }
    void addFrames(const std::vector<std::string>& names, int w, int h) {
        for (const std::string& n : names) addFrame(n, w, h);
    }
    // The hero's frames, 20 × 40 points.
    void addHeroFrames() {
        addFrames({"main_player_stay.png", "main_player_run_1.png", "main_player_run_2.png", "main_player_run_3.png",
                   "main_player_run_4.png", "main_player_jump_1.png", "main_player_jump_2.png"},
                  20, 40);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(DT, false);
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;

private:
    std::vector<std::string> added_;
};

}  // namespace actortest
