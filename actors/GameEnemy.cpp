/*
 * Turns a map object's type text into an enemy: the text picks a row in a fixed table, and that
 * row decides the kind number, the first picture and the pattern its frames are named by. The body
 * comes from the bounding box, as a scaled outline where the kind has one and a circle otherwise.
 * The frame loop is built either ahead in prepareAction or on the spot in doAction, which starts
 * it beside the movement that GameObject runs. Frame patterns live in strings kept for the
 * process, so an enemy holds a pointer to one until setFileFormat gives it its own copy.
 */
#include "actors/GameEnemy.h"

#include <array>
#include <string_view>
#include <vector>

#include "actors/SpriteFrameMemo.h"
#include "common/AnimateCreator.h"
#include "engine/action/ActionInterval.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/SpriteFrame.h"

namespace morvek {

using engine::Vec2;

namespace {

struct EnemyKind {
    std::string_view typeName;  // a view: its length is known without measuring
    int kind;
    const char* fileFormat;
    const char* firstFrame;  // fileFormat's frame 1 (the kind's only frame for the spike)
};

// Searched in this order, exact match. No type text gives kind 10.
constexpr std::array<EnemyKind, 14> ENEMY_KINDS{{
    {"main_enemy_1", GameEnemy::Enemy1, "main_enemy_1_%d.png", "main_enemy_1_1.png"},
    {"main_enemy_2", GameEnemy::Enemy2, "main_enemy_2_%d.png", "main_enemy_2_1.png"},
    {"main_enemy_3", GameEnemy::Enemy3, "main_enemy_3_%d.png", "main_enemy_3_1.png"},
    {"main_enemy_4", GameEnemy::Enemy4, "main_enemy_4_%d.png", "main_enemy_4_1.png"},
    {"main_enemy_5", GameEnemy::Enemy5, "main_enemy_5_%d.png", "main_enemy_5_1.png"},
    {"main_enemy_6", GameEnemy::Enemy6, "main_enemy_6_%d.png", "main_enemy_6_1.png"},
    {"main_enemy_7", GameEnemy::Enemy7, "main_enemy_7_%d.png", "main_enemy_7_1.png"},
    {"main_enemy_8", GameEnemy::Enemy8, "main_enemy_8_%d.png", "main_enemy_8_1.png"},
    {"main_enemy_9", GameEnemy::Enemy9, "main_enemy_9_%d.png", "main_enemy_9_1.png"},
    {"main_enemy_0", GameEnemy::Enemy0, "main_enemy_0_%d.png", "main_enemy_0_1.png"},
    {"main_fire", GameEnemy::Fire, "main_fire_%d.png", "main_fire_1.png"},
    {"main_toge", GameEnemy::Toge, "main_toge_1.png", "main_toge_1.png"},
    {"main_togeball1", GameEnemy::TogeBall1, "main_toge_ball_1_%d.png", "main_toge_ball_1_1.png"},
    {"main_togeball2", GameEnemy::TogeBall2, "main_toge_ball_2_%d.png", "main_toge_ball_2_1.png"},
}};

// The whole text has to match, so "main_enemy_1" does not pick up "main_enemy_12". The result
// points into ENEMY_KINDS itself, which stays valid for the process and is what indexOf relies on;
// null means no such kind.
const EnemyKind* kindForName(const std::string& typeName) {
    const std::string_view name(typeName);
    for (const EnemyKind& k : ENEMY_KINDS)
        if (name == k.typeName) return &k;
    return nullptr;
}

// The kinds' first frames and frame patterns as strings, made once: every enemy of a kind names
// the same two, so none copies them.
struct KindTexts {
    // Both arrays run parallel to ENEMY_KINDS: slot i belongs to row i.
    std::array<std::string, ENEMY_KINDS.size()> firstFrames;
    std::array<std::string, ENEMY_KINDS.size()> fileFormats;
};
const KindTexts& kindTexts() {
    // Built on the first call and never changed afterwards, so the addresses handed out from it
    // can be stored in fileFormat_.
    static const KindTexts texts = [] {
        KindTexts made;
        for (std::size_t i = 0; i < ENEMY_KINDS.size(); ++i) {
            made.firstFrames[i] = ENEMY_KINDS[i].firstFrame;
            made.fileFormats[i] = ENEMY_KINDS[i].fileFormat;
        }
        return made;
    }();
    return texts;
}
// Works by pointer distance, so `kind` must be an element of ENEMY_KINDS and not a copy of one:
// the third row gives 2.
std::size_t indexOf(const EnemyKind& kind) { return std::size_t(&kind - ENEMY_KINDS.data()); }
const std::string& firstFrameName(const EnemyKind& kind) { return kindTexts().firstFrames[indexOf(kind)]; }
const std::string& fileFormatOf(const EnemyKind& kind) { return kindTexts().fileFormats[indexOf(kind)]; }

// Something to point at for an enemy without a kind, so getFileFormat can dereference its pointer
// without a test.
const std::string& noFileFormat() {
    static const std::string none;
    return none;
}

// Outlines of three kinds, in pixels of their unscaled frames from the bottom-left corner,
// with the width of those frames.
struct Outline {
    int kind;
    float frameWidth;
    std::vector<Vec2> points;
};

const std::vector<Outline>& outlines() {
    static const std::vector<Outline> table{
        {GameEnemy::Enemy5, 76.f, {{0, 12}, {0, 20}, {26, 40}, {42, 44}, {66, 40}, {76, 20}, {64, 0}, {24, 0}, {4, 4}}},
        {GameEnemy::Enemy8, 144.f, {{4, 44}, {4, 72}, {28, 104}, {64, 104}, {140, 46}, {136, 0}, {68, 0}}},
        {GameEnemy::Enemy0, 80.f, {{0, 16}, {0, 36}, {16, 48}, {64, 48}, {72, 26}, {64, 4}, {16, 4}}},
    };
    return table;
}

}  // namespace

GameEnemy::GameEnemy() : fileFormat_(&noFileFormat()) {}

// The text is copied before the pointer is turned to it, so the caller's string may go away. A
// loop prepared from the former pattern is dropped, or doAction would still play the old frames.
void GameEnemy::setFileFormat(const std::string& f) {
    ownFileFormat_ = f;
    fileFormat_ = &ownFileFormat_;
    preparedFrames_ = {};
}

// Answers from the table alone, without making an enemy: "main_fire" gives 12 and
// "main_fire_%d.png". For an unknown text the output string is cleared, so no earlier pattern is
// left in it.
int GameEnemy::enemyTypeForName(const std::string& typeName, std::string* fileFormat) {
    const EnemyKind* k = kindForName(typeName);
    if (fileFormat) {
        if (k)
            *fileFormat = k->fileFormat;
        else
            fileFormat->clear();
    }
    return k ? k->kind : Unknown;
}

GameEnemy* GameEnemy::createWithEnemyTypeName(float scale, const engine::Size& size, const engine::Vec2& anchor,
                                              const std::string& typeName) {
    return engine::makeRef<GameEnemy>(
        [&](GameEnemy* e) { return e->initWithEnemyTypeName(scale, size, anchor, typeName); });
}

// The size argument is not used. Kind and pattern are stored before the frame lookup, so they are
// set even when a missing first frame makes this return false.
bool GameEnemy::initWithEnemyTypeName(float scale, const engine::Size&, const engine::Vec2& anchor,
                                      const std::string& typeName) {
    const EnemyKind* k = kindForName(typeName);
    enemyType_ = k ? k->kind : Unknown;
    if (!k) {
        fileFormat_ = &noFileFormat();
        return false;
    }
    fileFormat_ = &fileFormatOf(*k);
    // Every enemy of a kind starts with one frame (main thread only).
    static SpriteFrameMemo firstFrames;
    engine::SpriteFrame* first = firstFrames.find(firstFrameName(*k));
    if (!first) return false;
    // Kept apart from the node's own scale below: setObjectProperties multiplies the map's
    // distances by it.
    objectScale_ = scale;
    if (!engine::Sprite::initWithSpriteFrame(first)) return false;
    setScale(scale);
    setAnchorPoint(anchor);
    return true;
}

// Measures the bounding box, so the sprite needs its frame and scale first. The outline is chosen
// by the `kind` argument, not by enemyType_.
void GameEnemy::initShape(float, int kind) {
    const engine::PhysicsMaterial material(1.f, 0.f, 0.f);
    const engine::Size box = getBoundingBox().size;
    engine::PhysicsBody* body = nullptr;
    for (const Outline& o : outlines()) {
        if (o.kind != kind) continue;
        // One factor serves both axes. Enemy5's frame is 76 wide: in a box 38 wide k is 0.5, and
        // the point (66, 40) becomes (33, 20). The offset of minus half the box then moves the
        // outline from a bottom-left origin to one at the centre.
        const float k = box.width / o.frameWidth;
        std::vector<Vec2> points;
        points.reserve(o.points.size());
        for (const Vec2& p : o.points) points.push_back(p * k);
        body = engine::PhysicsBody::createPolygon(points, material, Vec2(-box.width * 0.5f, -box.height * 0.5f));
        break;
    }
    // Kinds without an outline, and an outline that gave no body, get a circle as wide as the box.
    if (!body) body = engine::PhysicsBody::createCircle(box.width * 0.5f, material);
    if (!body) return;
    body->setMass(1.f);
    body->setRotationEnable(false);
    body->setDynamic(false);
    body->setCategoryBitmask(CATEGORY);
    body->setContactTestBitmask(CONTACT_TEST);
    body->setCollisionBitmask(COLLISION);
    setPhysicsBody(body);
}

void GameEnemy::setSharedLoops(GameFrameLoops* loops) {
    loops_ = loops;
    // Prepared Animates belong to the former loops, and only those could vouch for them.
    preparedFrames_ = {};
}

engine::Animate* GameEnemy::frameLoop(int first, int last, float delay) const {
    return loops_ ? loops_->animate(*fileFormat_, first, last, delay)
                  : AnimateCreator::createAnimate(*fileFormat_, first, last, delay);
}

// A null result has two meanings that `complete` tells apart: Toge has no loop by design and
// reports true, while a missing Animate reports false.
engine::RefPtr<engine::Action> GameEnemy::makeFrameLoop(engine::Animate* played[2], bool& complete) const {
    played[0] = played[1] = nullptr;
    complete = true;
    engine::ActionInterval* frames = nullptr;
    switch (enemyType_) {
        case Enemy7:
        case Enemy8:
        case Enemy9:
            frames = played[0] = frameLoop(1, 2, 0.25f);
            complete = played[0] != nullptr;
            break;
        case Toge:
            break;
        case TogeBall1:
        case TogeBall2:
            played[0] = frameLoop(1, 3, 0.2f);
            // The ball's second run is asked for with first and last swapped, and a pause of 0.4
            // seconds follows each run.
            played[1] = frameLoop(2, 1, 0.2f);
            frames = engine::Sequence::create(played[0], engine::DelayTime::create(0.4f), played[1],
                                              engine::DelayTime::create(0.4f));
            complete = played[0] && played[1];
            break;
        default:
            frames = played[0] = frameLoop(1, 2, 0.2f);
            complete = played[0] != nullptr;
            break;
    }
    return frames ? engine::RepeatForever::create(frames) : nullptr;
}

void GameEnemy::prepareAction() {
    GameObject::prepareAction();
    preparedFrames_ = {};
    // Without shared loops nothing could confirm later that the frames are still current, so
    // doAction makes the loop itself.
    if (!loops_) return;
    bool complete = false;
    preparedFrames_.loop = makeFrameLoop(preparedFrames_.played, complete);
    // A frame missing now might be there at doAction: then the loop is made there, as it was.
    preparedFrames_.made = complete;
    if (!complete) preparedFrames_ = {};
}

void GameEnemy::doAction() {
    GameObject::doAction();

    // The loop made ahead plays shared animations; it stands only while each is still the one the
    // loops would give now (a sheet reloaded in between makes them anew).
    bool current = preparedFrames_.made && loops_;
    // One outdated Animate is enough to reject the whole loop. For Toge both pointers are null, so
    // a prepared "no loop" stands as it is.
    for (const engine::Animate* a : preparedFrames_.played)
        if (current && a) current = loops_->gives(*a);
    engine::RefPtr<engine::Action> loop;
    if (current) {
        loop = std::move(preparedFrames_.loop);
    } else {
        engine::Animate* played[2];
        bool complete = false;
        loop = makeFrameLoop(played, complete);
    }
    // A prepared loop serves one start. Clearing also drops the raw `played` pointers, which are
    // good only as long as the loop that owns them.
    preparedFrames_ = {};
    // A restart replaces the frame loop instead of stacking a second one.
    stopActionByTag(ANIMATION_TAG);
    // Tested after the stop, so an enemy that now has no loop also ends the one it was playing.
    if (!loop) return;
    loop->setTag(ANIMATION_TAG);
    runAction(loop.get());
}

void GameEnemy::setFlippedX(bool f) { GameObject::setFlippedX(f); }
void GameEnemy::setFlippedY(bool f) { GameObject::setFlippedY(f); }

}  // namespace morvek
