// Building ahead, pictures that move: a picture made ahead has its movement made then too, and it
// plays exactly as the movement its attach would have made, for every kind of movement, with and
// without a first delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "actors/GameObject.h"

namespace morvek::test {
namespace {

// The moving pictures given to maps 1 to 3 of a copy of the "thread" root (their own group in
// place of the one still picture there), each a line of <property> entries.
const char* const MOVEMENTS[] = {
    // Out and back, mirrored on the way back.
    R"(<property name="ActionType" value="1"/><property name="ActionDuration" value="0.3"/>
       <property name="ActionPositionX" value="-40"/><property name="ActionFlippedX" value="true"/>
       <property name="ActionWait2DelayTime" value="0.1"/>)",
    // Once, after a first delay, spinning.
    R"(<property name="ActionType" value="2"/><property name="ActionDuration" value="0.5"/>
       <property name="ActionPositionX" value="-80"/><property name="ActionFirstDelayTime" value="0.2"/>
       <property name="ActionRollingDuration" value="0.2"/><property name="ActionRollingRotation" value="90"/>)",
    // Round a circle whose points hang on where the picture stands.
    R"(<property name="ActionType" value="4"/><property name="ActionDuration" value="0.6"/>
       <property name="ActionPositionX" value="20"/><property name="ActionRotation" value="30"/>)",
    // Wrapping round the screen's height.
    R"(<property name="ActionType" value="8"/><property name="ActionDuration" value="0.4"/>
       <property name="ActionPositionY" value="-200"/>)",
    // Steps.
    R"(<property name="ActionType" value="16"/><property name="ActionMoveCount" value="2"/>
       <property name="ActionMove[1]Duration" value="0.2"/><property name="ActionMove[1]PositionX" value="10"/>
       <property name="ActionMove[2]DelayTime" value="0.1"/><property name="ActionMove[2]Duration" value="0.2"/>
       <property name="ActionMove[2]PositionY" value="10"/>)",
    // Swinging, then turning round and round after a first delay.
    R"(<property name="ActionType" value="32"/><property name="ActionDuration" value="0.4"/>
       <property name="ActionRotation" value="30"/><property name="ActionWait2DelayTime" value="0.2"/>)",
    R"(<property name="ActionType" value="64"/><property name="ActionDuration" value="0.5"/>
       <property name="ActionRotation" value="360"/><property name="ActionFirstDelayTime" value="0.1"/>)",
    // Hopping out and back.
    R"(<property name="ActionType" value="128"/><property name="ActionDuration" value="0.4"/>
       <property name="ActionPositionX" value="30"/><property name="ActionJumpHeight" value="10"/>
       <property name="ActionFlippedX" value="1"/>)",
};

class StageBuildAheadPictures : public StageFixture {
protected:
    void TearDown() override {
        StageFixture::TearDown();
        std::error_code ec;
        if (!copy_.empty()) std::filesystem::remove_all(copy_, ec);
    }

    // The "thread" root with the moving pictures, in use from now on.
    void useMovingPictures() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "morvek-pictures-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        copy_ = tmpl;
        std::filesystem::copy(fixtureRoot("thread"), copy_, std::filesystem::copy_options::recursive);
        for (int map = 1; map <= 3; ++map) {
            const std::filesystem::path file = copy_ / "stage" / ("map3_" + std::to_string(map) + ".tmx");
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            const std::size_t from = text.find(" <objectgroup name=\"background3\">");
            ASSERT_NE(from, std::string::npos) << file;
            const std::size_t to = text.find("</objectgroup>", from) + std::string("</objectgroup>").size();
            std::ostringstream group;
            group << " <objectgroup name=\"background3\">\n";
            int id = 100;
            for (const char* movement : MOVEMENTS) {
                group << "  <object id=\"" << id << "\" type=\"main_cloud.png\" x=\"" << 600 + (id % 7) * 3
                      << "\" y=\"" << 40 + (id % 5) * 30 << "\" width=\"30\" height=\"10\"><properties>"
                      << movement << "</properties></object>\n";
                ++id;
            }
            group << " </objectgroup>";
            text.replace(from, to - from, group.str());
            std::ofstream(file) << text;
        }
        engine::FileUtils::instance().setResourceRoots({copy_.string()});
        engine::FileUtils::instance().purgeCachedEntries();
    }

    std::filesystem::path copy_;
};

struct Seen {
    std::vector<std::string> lines;  // a line a walk
    int moving = 0;    // most pictures with running actions after a walk
    int prepared = 0;  // pictures attached with a movement made before (waiting for their delay)
};

// The moving pictures after each walk and a few frames of play: position, rotation, flip and
// running actions. With `ahead`, nodes (and so their movements) are made ahead before the load
// and between the walks.
Seen picturesWhilePlaying(StageLayer* stage, bool ahead, const std::function<void()>& play) {
    constexpr int MADE_BEFORE_THE_LOAD = 40;
    constexpr int MADE_BETWEEN_WALKS = 20;  // enough to reach the pictures, made after the rest
    constexpr int WALKS = 30;
    constexpr float SCROLL = 100.f;  // view units a walk, less than the look-ahead range
    Seen seen;
    stage->stopAllActions();  // the camera's follow would put the layer back at every frame
    if (ahead)
        for (int i = 0; i < MADE_BEFORE_THE_LOAD; ++i) stage->buildAhead();
    stage->initStageLoadSync();
    for (int walk = 0; walk < WALKS; ++walk) {
        stage->setPositionX(stage->getPositionX() - SCROLL);
        if (ahead)
            for (int i = 0; i < MADE_BETWEEN_WALKS; ++i) stage->buildAhead();
        stage->createImageBack();
        for (engine::Node* c : stage->getChildren())
            if (c->getName() == "background3" && static_cast<GameObject*>(c)->hasPreparedAction()) ++seen.prepared;
        play();
        std::ostringstream line;
        line << std::hexfloat;
        int running = 0;
        for (engine::Node* c : stage->getChildren()) {
            if (c->getName() != "background3") continue;
            auto* p = static_cast<GameObject*>(c);
            line << p->getPositionX() << "," << p->getPositionY() << "r" << p->getRotation() << "f"
                 << p->isFlippedX() << "a" << p->getNumberOfRunningActions() << " ";
            running += p->getNumberOfRunningActions() > 0 ? 1 : 0;
        }
        seen.moving = std::max(seen.moving, running);
        seen.lines.push_back(line.str());
    }
    return seen;
}

TEST_F(StageBuildAheadPictures, MovingPicturesMadeAheadPlayAsTheyWouldOnTime) {
    setUpScreen(engine::Size(640, 960), "thread");
    useMovingPictures();
    constexpr int FRAMES_PER_WALK = 7;
    auto play = [this] { step(FRAMES_PER_WALK); };
    StageLayer* onTime = addStage(3);
    ASSERT_NE(onTime, nullptr);
    const Seen expected = picturesWhilePlaying(onTime, false, play);
    onTime->removeFromParent();
    StageLayer* ahead = addStage(3);
    ASSERT_NE(ahead, nullptr);
    const Seen got = picturesWhilePlaying(ahead, true, play);
    ASSERT_EQ(got.lines.size(), expected.lines.size());
    for (std::size_t i = 0; i < got.lines.size(); ++i)
        EXPECT_EQ(got.lines[i], expected.lines[i]) << "after walk " << i;
    EXPECT_GE(got.moving, int(std::size(MOVEMENTS))) << "the walks should have started the moving pictures";
    EXPECT_GT(got.prepared, 0) << "some pictures should have been attached with their movement made ahead";
}

}  // namespace
}  // namespace morvek::test
