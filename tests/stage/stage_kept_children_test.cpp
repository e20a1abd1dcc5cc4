// The children the stage keeps instead of searching for them every frame: the player it answers
// is always its child named "player" at that moment, as that node's class makes it, whatever
// replaced or renamed the nodes in between.
#include <gtest/gtest.h>

#include <functional>

#include "StageFixture.h"
#include "engine/core/Ref.h"

namespace morvek::test {
namespace {

using StageKeptChildren = StageFixture;

TEST_F(StageKeptChildren, PlayerIsTheChildNamedPlayerAfterEachChange) {
    StageLayer* stage = addStage(1);
    ASSERT_NE(stage, nullptr);
    GamePlayer* first = stage->getPlayer();
    ASSERT_NE(first, nullptr);
    const engine::RefPtr<GamePlayer> firstKept = first;  // outlives its detaching below
    engine::RefPtr<GamePlayer> second = GamePlayer::create();
    ASSERT_NE(second.get(), nullptr);
    engine::RefPtr<engine::Node> plain = engine::Node::create();

    auto attachAsPlayer = [stage](engine::Node* node) {
        if (engine::Node* old = stage->getChildByName("player")) old->setName("former_player");
        node->setName("player");
        stage->addChild(node);
    };
    // Applied in order; after each the player asked for is the expected node (null: none).
    struct Step {
        const char* what;
        std::function<void()> apply;
        std::function<GamePlayer*()> expected;
    };
    const Step steps[] = {
        {"nothing changed", [] {}, [&] { return first; }},
        {"another player attached under the name", [&] { attachAsPlayer(second.get()); },
         [&] { return second.get(); }},
        {"a node of another class takes the name", [&] { attachAsPlayer(plain.get()); },
         [] { return static_cast<GamePlayer*>(nullptr); }},
        {"the first player named again", [&] {
             plain->setName("plain");
             first->setName("player");
         },
         [&] { return first; }},
        {"the player detached", [&] { stage->removeChild(first, false); },
         [] { return static_cast<GamePlayer*>(nullptr); }},
        {"the second player named again", [&] {
             stage->getChildByName("former_player")->setName("other");
             second->setName("player");
         },
         [&] { return second.get(); }},
        {"the player's name lengthened", [&] { second->setName("player2"); },
         [] { return static_cast<GamePlayer*>(nullptr); }},
        {"the player's name cut short", [&] { second->setName("playe"); },
         [] { return static_cast<GamePlayer*>(nullptr); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.apply();
        EXPECT_EQ(stage->getPlayer(), s.expected());
        // Asked twice: the second answer comes from what the first kept.
        EXPECT_EQ(stage->getPlayer(), s.expected());
    }
}

}  // namespace
}  // namespace morvek::test
