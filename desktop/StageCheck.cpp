// Per-file and per-stage checks of the stage maps; see StageCheck.h.
#include "desktop/StageCheck.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/tilemap/TmxReader.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Piece numbers run from 0 to 10. The message in checkStagePath() spells this range out, so change
// both together.
constexpr int MAPS_PER_STAGE = 11;
// Screens from 3:4 to 9:19.5 at the design width of 320 points: the stage scale's range.
constexpr std::array<float, 3> CHECK_SCALES = {0.75f, 1.0f, 1.22f};

// Enemy type texts and the frames their animation shows.
struct EnemyKind {
    const char* type;
    const char* pattern;
    int lastFrame;  // 0: the pattern is itself the one frame
};
// Keep the count equal to the rows: a row left empty would have a null type, which checkEnemy()
// compares with a string.
constexpr std::array<EnemyKind, 14> ENEMY_KINDS = {{
    {"main_enemy_1", "main_enemy_1_%d.png", 2}, {"main_enemy_2", "main_enemy_2_%d.png", 2},
    {"main_enemy_3", "main_enemy_3_%d.png", 2}, {"main_enemy_4", "main_enemy_4_%d.png", 2},
    {"main_enemy_5", "main_enemy_5_%d.png", 2}, {"main_enemy_6", "main_enemy_6_%d.png", 2},
    {"main_enemy_7", "main_enemy_7_%d.png", 2}, {"main_enemy_8", "main_enemy_8_%d.png", 2},
    {"main_enemy_9", "main_enemy_9_%d.png", 2}, {"main_enemy_0", "main_enemy_0_%d.png", 2},
    {"main_fire", "main_fire_%d.png", 2},       {"main_toge", "main_toge_1.png", 0},
    {"main_togeball1", "main_toge_ball_1_%d.png", 3}, {"main_togeball2", "main_toge_ball_2_%d.png", 3},
}};
// Trigger types and the sprite each one builds (none for the hero, drawn by its own sheet).
constexpr std::array<std::pair<const char*, const char*>, 7> TRIGGER_TYPES = {{
    {"player", "main_player_stay.png"}, {"boss_op", "main_boss_1.png"}, {"boss_ed", "main_boss_1.png"},
    {"goal", "main_flag.png"}, {"jump", "main_jump_1.png"}, {"princess_op", "main_princess.png"},
    {"princess", "main_princess.png"},
}};
// Looked for over the whole stage, so it is enough that one of its maps holds each.
constexpr std::array<const char*, 4> REQUIRED_TRIGGERS = {"player", "goal", "princess", "boss_ed"};
// Matched as whole values although they look like bits: a sum such as 3 is an unknown type.
constexpr std::array<int, 9> ACTION_TYPES = {0, 1, 2, 4, 8, 16, 32, 64, 128};
// The three types for which checkActions() looks at further properties.
constexpr int ACTION_ROLL = 4, ACTION_MOVE_STEPS = 16, ACTION_ROTATE_REPEAT = 32;
constexpr const char* GEOMETRY_KEYS[] = {"x", "y", "width", "height"};
// ActionRotation is tested here as a plain number; for a rolling object checkActions() also wants
// it to be an integer.
constexpr const char* ENEMY_FLOAT_KEYS[] = {
    "custom_rotation", "anchor_x", "anchor_y", "ActionFirstDelayTime", "ActionWait2DelayTime",
    "ActionEndDelayTime", "ActionDuration", "ActionDelayTime", "ActionPositionX", "ActionPositionY",
    "ActionRotation", "ActionJumpHeight", "ActionJumpCount", "ActionRollingDuration", "ActionRollingRotation"};
constexpr const char* BACK_FLOAT_KEYS[] = {"anchor_x", "anchor_y", "anchor_pos_x"};
// Bounds the loop over the numbered step properties, whatever count a map claims.
constexpr int MAX_MOVE_STEPS = 256;

// A missing property and an empty one both read as "", and the checks treat them alike as not
// given.
std::string text(const engine::PropertyMap& object, const std::string& key) {
    auto it = object.find(key);
    return it == object.end() ? std::string() : it->second.asString();
}

// Empty when the text is empty, has anything after the number, is out of range, or is "inf" or
// "nan". Callers tell "not given" from "not a number" by looking at the text themselves.
std::optional<double> parseFloat(const std::string& s) {
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}
// Decimal digits only: "1.0" and "0x10" are refused because strtoll() stops before their end.
std::optional<long long> parseInt(const std::string& s) {
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
    return v;
}

// The pattern must hold exactly one %d, as those in ENEMY_KINDS with a last frame do.
std::string formatFrame(const char* pattern, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

struct MapFile {
    std::string path, name;
    int stage = 0, index = -1;  // from "map<S>_<I>.tmx"; -1 when the name does not say
    // Empty until read() succeeds, and empty again for a map without a positive size. checkFile()
    // and checkStage() use it without testing it.
    std::optional<engine::TmxMapData> data;
};

// Collects problems instead of stopping at the first. The order matters: read() fills a map,
// checkFile() may then look at it by itself, and checkStage() comes last because it needs the
// readable maps of a stage together and sorted.
class Checker {
public:
    Checker(const FrameLookup& hasFrame, std::vector<StageProblem>& out) : hasFrame_(hasFrame), out_(out) {}

    void problem(const std::string& file, const std::string& id, const std::string& property, const std::string& message) {
        out_.push_back({file, id, property, message});
    }

    void read(MapFile& m) {
        std::ifstream in(m.path, std::ios::binary);
        std::ostringstream buf;
        // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file
        // ends here too.
        if (!in || !(buf << in.rdbuf())) {
            problem(m.name, "", "", "cannot read: the file cannot be opened");
            return;
        }
        std::string why;
        // The parser only returns an empty result on failure; the reason goes to the log. This
        // sink keeps the first line of level Warn or above as the text of the problem.
        engine::setLogSink([&](engine::LogLevel level, const std::string&, const std::string& line) {
            if (level >= engine::LogLevel::Warn && why.empty()) why = line;
        });
        m.data = engine::TmxReader::parse(buf.str(), m.path);
        // The sink holds a reference to the local `why`, so it must be taken out before this
        // method returns.
        engine::setLogSink({});
        if (!m.data) {
            problem(m.name, "", "", "cannot read: " + (why.empty() ? std::string("not a TMX map") : why));
        } else if (m.data->width <= 0 || m.data->height <= 0 || m.data->tileWidth <= 0 || m.data->tileHeight <= 0) {
            // Dropping the data here lets the later checks count on positive sizes, which
            // checkStage() uses to place one map after the other.
            problem(m.name, "", "", "cannot read: the map has no size");
            m.data.reset();
        }
    }

    // A missing or empty property is no problem; only a value that is given and does not parse is
    // reported. "1.5" passes as a number and fails as an integer.
    void number(const std::string& file, const engine::PropertyMap& o, const std::string& key, bool integer) {
        auto it = o.find(key);
        if (it == o.end()) return;
        const std::string v = it->second.asString();
        if (v.empty()) return;
        if (integer ? !parseInt(v) : !parseFloat(v))
            problem(file, text(o, "id"), key, "not " + std::string(integer ? "an integer" : "a number") + " (\"" + v + "\")");
    }

    // An empty lookup means that no sheets are known, and then every frame name passes.
    void frame(const std::string& file, const engine::PropertyMap& o, const std::string& key, const std::string& name) {
        if (hasFrame_ && !hasFrame_(name)) problem(file, text(o, "id"), key, "no sprite sheet holds the frame \"" + name + "\"");
    }

    void checkFile(const MapFile& m) {
        const auto& d = *m.data;
        for (const auto& group : d.objectGroups) {
            for (const engine::PropertyMap& o : group.objects) {
                // Objects of every group get this test, also in groups that have no check of their
                // own below.
                for (const char* key : GEOMETRY_KEYS) number(m.name, o, key, false);
                if (group.name == "enemy")
                    checkEnemy(m, o);
                else if (group.name == "trigger")
                    checkTrigger(m, o);
                else if (group.name.rfind("background", 0) == 0)
                    checkPicture(m, o, group.name == "background3");
            }
        }
    }

    void checkEnemy(const MapFile& m, const engine::PropertyMap& o) {
        // An unknown type does not end the check: the gid and the movement properties are still
        // examined, so one run shows all the problems of the object.
        const std::string type = text(o, "type"), id = text(o, "id");
        auto kind = std::find_if(ENEMY_KINDS.begin(), ENEMY_KINDS.end(), [&](const EnemyKind& k) { return type == k.type; });
        if (kind == ENEMY_KINDS.end()) {
            problem(m.name, id, "type", "unknown enemy type \"" + type + "\"");
        } else if (kind->lastFrame == 0) {
            frame(m.name, o, "type", kind->pattern);
        } else {
            // "main_togeball1" with last frame 3 looks up main_toge_ball_1_1.png,
            // main_toge_ball_1_2.png and main_toge_ball_1_3.png.
            for (int n = 1; n <= kind->lastFrame; ++n) frame(m.name, o, "type", formatFrame(kind->pattern, n));
        }
        const std::string gid = text(o, "gid");
        if (!gid.empty()) {
            // Parsed as 64 bits because TMX keeps flip flags in the top bits of a gid: tile 1
            // flipped horizontally is 2147483649, more than a signed 32-bit number holds.
            auto v = parseInt(gid);
            if (!v || *v < 0 || *v > 0xFFFFFFFFLL) problem(m.name, id, "gid", "not an unsigned 32-bit number (\"" + gid + "\")");
        }
        checkActions(m, o);
    }

    // The movement properties a scripted object (enemy or "background3" picture) reads.
    void checkActions(const MapFile& m, const engine::PropertyMap& o) {
        const std::string id = text(o, "id");
        for (const char* key : ENEMY_FLOAT_KEYS) number(m.name, o, key, false);
        for (const char* key : {"ActionType", "ActionSubType", "ActionMoveCount"}) number(m.name, o, key, true);
        // Empty when the type is missing or not an integer. The loop above has reported the second
        // case, and the checks that depend on the type are then skipped.
        const auto type_ = parseInt(text(o, "ActionType"));
        if (type_ && std::find(ACTION_TYPES.begin(), ACTION_TYPES.end(), *type_) == ACTION_TYPES.end())
            problem(m.name, id, "ActionType", "unknown action type " + std::to_string(*type_));
        if (type_ && *type_ == ACTION_ROLL) {
            // "2.5" passed as a number above but is refused here. A missing step, one that does
            // not parse and a step of 0 all give the second message.
            number(m.name, o, "ActionRotation", true);
            auto step = parseInt(text(o, "ActionRotation"));
            if (!step || *step == 0) problem(m.name, id, "ActionRotation", "a rolling object needs a non-zero angle step");
        }
        if (type_ && *type_ == ACTION_ROTATE_REPEAT) {
            auto sub = parseInt(text(o, "ActionSubType"));
            if (sub && *sub != 0 && *sub != 1) problem(m.name, id, "ActionSubType", "unknown sub-type " + std::to_string(*sub));
        }
        if (type_ && *type_ == ACTION_MOVE_STEPS) {
            auto count = parseInt(text(o, "ActionMoveCount"));
            if (count && (*count < 0 || *count > MAX_MOVE_STEPS))
                problem(m.name, id, "ActionMoveCount", "step count out of range");
            // A count out of range is reported once and then clamped, so a huge one cannot bring a
            // line for each missing step; a negative one checks no steps.
            const long long n = count ? std::clamp<long long>(*count, 0, MAX_MOVE_STEPS) : 0;
            for (long long i = 1; i <= n; ++i)
                for (const char* part : {"DelayTime", "Duration", "PositionX", "PositionY"}) {
                    // Steps count from 1: with a count of 2 the keys run from
                    // ActionMove[1]DelayTime to ActionMove[2]PositionY, eight in all.
                    const std::string key = "ActionMove[" + std::to_string(i) + "]" + part;
                    if (!o.count(key))
                        problem(m.name, id, key, "missing (ActionMoveCount is " + std::to_string(n) + ")");
                    else
                        number(m.name, o, key, false);
                }
        }
    }

    void checkTrigger(const MapFile& m, const engine::PropertyMap& o) {
        const std::string type = text(o, "type");
        auto t = std::find_if(TRIGGER_TYPES.begin(), TRIGGER_TYPES.end(), [&](const auto& p) { return type == p.first; });
        if (t == TRIGGER_TYPES.end())
            problem(m.name, text(o, "id"), "type", "unknown trigger type \"" + type + "\"");
        else
            frame(m.name, o, "type", t->second);
    }

    void checkPicture(const MapFile& m, const engine::PropertyMap& o, bool scripted) {
        if (scripted) checkActions(m, o);  // which reads the anchors too
        for (const char* key : BACK_FLOAT_KEYS)
            if (!scripted || std::string(key) == "anchor_pos_x") number(m.name, o, key, false);
        // Picture frames are looked up by stage: "tree.png" in map2_0.tmx means "level2/tree.png".
        // A file whose name gives no stage skips the frame checks, since the folder is then
        // unknown.
        const std::string prefix = "level" + std::to_string(m.stage) + "/";
        const std::string type = text(o, "type");
        if (type.empty())
            problem(m.name, text(o, "id"), "type", "a picture needs its frame name in \"type\"");
        else if (m.stage > 0)
            frame(m.name, o, "type", prefix + type);
        const std::string change = text(o, "image_change");
        if (!change.empty() && m.stage > 0) frame(m.name, o, "image_change", prefix + change);
    }

    // One stage's maps, in order, as far as they could be read.
    void checkStage(int stage, const std::vector<const MapFile*>& maps) {
        const std::string label = "map" + std::to_string(stage) + "_*.tmx";
        StageTerrain terrain;
        std::map<std::string, bool> found;
        bool haveStart = false, haveGoal = false;
        // Where the current map begins in the stage. Maps lie side by side, so x is shifted by
        // this and y stays as the map has it.
        float originX = 0.f;
        for (const MapFile* m : maps) {
            const auto& d = *m->data;
            const float mapH = d.pixelHeight();
            if (const auto* g = d.getObjectGroup("collision"))
                for (const engine::PropertyMap& o : g->objects) {
                    // Values that do not parse count as 0 here, since checkFile() has already
                    // reported them; negative sizes become 0 too.
                    const float x = float(parseFloat(text(o, "x")).value_or(0)), y = float(parseFloat(text(o, "y")).value_or(0));
                    const float w = std::max(0.f, float(parseFloat(text(o, "width")).value_or(0)));
                    const float h = std::max(0.f, float(parseFloat(text(o, "height")).value_or(0)));
                    // The file and object id travel with the piece so that a gap can later be
                    // reported at the object before it.
                    terrain.pieces.push_back({originX + x, y, w, h, m->name, text(o, "id")});
                }
            if (const auto* g = d.getObjectGroup("trigger"))
                for (const engine::PropertyMap& o : g->objects) {
                    const std::string type = text(o, "type");
                    const float x = float(parseFloat(text(o, "x")).value_or(0)), y = float(parseFloat(text(o, "y")).value_or(0));
                    const float w = std::max(0.f, float(parseFloat(text(o, "width")).value_or(0)));
                    // The height counts twice for a pad: with y 40 and height 20 its corner stands
                    // at 60 and its centre at 70.
                    const float h = std::max(0.f, float(parseFloat(text(o, "height")).value_or(0)));
                    // Nodes stand with their bottom-left corner on the rectangle's origin (x, y + height).
                    if (type == "jump") terrain.pads.emplace_back(originX + x + w * 0.5f, y + h + h * 0.5f);
                    // For the other types the first usable trigger of the stage counts and later
                    // ones are ignored. Pads are collected before this line because a stage may
                    // have many.
                    if (found[type]) continue;
                    // Skipped without being marked as found, so a later trigger of the same type
                    // can still count.
                    if (x == 0 && y + h == 0) continue;  // a trigger at (0, 0) is never found
                    found[type] = true;
                    if (type == "player") {
                        terrain.startX = originX + x;
                        terrain.startY = y + h;
                        haveStart = true;
                    } else if (type == "goal") {
                        terrain.goalX = originX + x;
                        haveGoal = true;
                    }
                }
            (void)mapH;
            // Neighbouring maps share one unit: with maps 480 wide, the second starts at 479 and
            // the third at 958. The overlap keeps pieces that end at a map's edge connected to the
            // next map's.
            originX += d.pixelWidth() - 1.f;
        }
        for (const char* t : REQUIRED_TRIGGERS)
            if (!found[t]) problem(label, "", "", std::string("no map of stage ") + std::to_string(stage) + " has the trigger \"" + t + "\"");
        // The trigger that is missing has been reported just above; without a start and a goal
        // there is nothing to explore.
        if (!haveStart || !haveGoal) return;
        // Each scale is a separate exploration. The first that fails is reported and ends the
        // loop, so a stage gets at most one such problem.
        for (float scale : CHECK_SCALES) {
            const ReachResult r = exploreStage(terrain, scale);
            if (r.reachesGoal) continue;
            std::string file = label, id;
            // The index refers to terrain.pieces in the order they were added above. With -1 the
            // problem stays with the stage as a whole and names no object.
            if (r.lastPiece >= 0) {
                file = terrain.pieces[size_t(r.lastPiece)].file;
                id = terrain.pieces[size_t(r.lastPiece)].objectId;
            }
            char buf[200];
            std::snprintf(buf, sizeof buf, "%s at stage scale %.2f: the hero gets no further than x = %.0f (stage units of scale 1)",
                          r.fallsBeforeStar ? "the hero falls before it has the star (the start must be flat)"
                                            : "no jump clears the gap or step after this piece",
                          double(scale), double(r.furthestX));
            problem(file, id, "", buf);
            break;
        }
    }

private:
    // Both are references: the caller's lookup and list must outlive the checker.
    const FrameLookup& hasFrame_;
    std::vector<StageProblem>& out_;
};

bool parseName(const std::string& name, int& stage, int& index) {
    // The whole name must match, and both numbers stay untouched when it does not, which leaves
    // index at -1 for the caller to see.
    static const std::regex re("map([0-9]+)_([0-9]+)\\.tmx");
    std::smatch mm;
    if (!std::regex_match(name, mm, re)) return false;
    stage = std::atoi(mm[1].str().c_str());
    index = std::atoi(mm[2].str().c_str());
    return stage > 0 && stage < 1000 && index >= 0 && index < 1000;
}

}  // namespace

std::string formatStageProblem(const StageProblem& p) {
    std::string line = p.file + ":";
    if (!p.objectId.empty()) line += " object " + p.objectId + ":";
    if (!p.property.empty()) line += " property " + p.property + ":";
    return line + " " + p.message;
}

std::vector<StageProblem> checkStagePath(const std::string& dirOrFile, const FrameLookup& hasFrame) {
    std::vector<StageProblem> out;
    Checker checker(hasFrame, out);
    std::error_code ec;
    // A path that does not exist is not a directory either, so it goes on as a single file and
    // read() reports it.
    const bool isDir = fs::is_directory(dirOrFile, ec);
    std::vector<MapFile> files;
    if (isDir) {
        for (const auto& e : fs::directory_iterator(dirOrFile, ec)) {
            const std::string name = e.path().filename().string();
            if (e.path().extension() != ".tmx") continue;
            MapFile m;
            m.path = e.path().string();
            m.name = name;
            // A file with another name is kept: it still gets the per-file checks and is reported
            // for its name further down.
            parseName(name, m.stage, m.index);
            files.push_back(std::move(m));
        }
        if (ec) checker.problem(dirOrFile, "", "", "cannot read: " + ec.message());
        if (files.empty()) checker.problem(dirOrFile, "", "", "no map files (*.tmx) in this folder");
    } else {
        MapFile m;
        m.path = dirOrFile;
        m.name = fs::path(dirOrFile).filename().string();
        parseName(m.name, m.stage, m.index);
        files.push_back(std::move(m));
    }
    // Folder order is unspecified, and checkStage() needs the pieces in sequence. Sorting by
    // number puts map1_10 after map1_9, where sorting by name would put it after map1_1.
    std::sort(files.begin(), files.end(), [](const MapFile& a, const MapFile& b) {
        return std::tie(a.stage, a.index, a.name) < std::tie(b.stage, b.index, b.name);
    });
    for (auto& m : files) {
        checker.read(m);
        if (m.data) checker.checkFile(m);
    }
    // One file is not a whole stage, so required triggers and gaps are not looked for.
    if (!isDir) return out;
    // Holds pointers into `files`, which must not grow or be sorted again from here on.
    std::map<int, std::vector<const MapFile*>> stages;
    for (const auto& m : files) {
        if (m.index < 0) {
            checker.problem(m.name, "", "", "not a stage map name (map<stage>_<piece>.tmx)");
            continue;
        }
        if (m.index >= MAPS_PER_STAGE) checker.problem(m.name, "", "", "a stage has pieces 0 to 10 only; the game never opens it");
        // Unreadable maps are left out, so the next readable one is placed directly after the one
        // before. A stage with no readable map gets no stage check, only the problems of its
        // files.
        if (m.data && m.index < MAPS_PER_STAGE) stages[m.stage].push_back(&m);
    }
    for (const auto& [stage, maps] : stages) checker.checkStage(stage, maps);
    return out;
}

int runStageCheck(const std::string& dirOrFile, const std::vector<std::string>& resourceRoots) {
    auto& cache = engine::SpriteFrameCache::instance();
    int sheets = 0;
    // A root without an images folder sets `ec` and gives an empty iteration, so it is passed
    // over.
    for (const auto& root : resourceRoots) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(root) / "images", ec))
            if (e.path().extension() == ".plist" && cache.addSpriteFramesWithFile(e.path().string())) ++sheets;
    }
    FrameLookup lookup;
    if (sheets > 0)
        lookup = [&cache](const std::string& name) { return cache.getSpriteFrameByName(name) != nullptr; };
    else
        std::printf("%s: no sprite sheets found below the resource roots; frames are not checked\n", dirOrFile.c_str());
    const auto problems = checkStagePath(dirOrFile, lookup);
    for (const auto& p : problems) std::printf("%s\n", formatStageProblem(p).c_str());
    std::fflush(stdout);
    // Without sheets the status is 1 even when no problem was found, because the frame names have
    // not been checked.
    return problems.empty() && sheets > 0 ? 0 : 1;
}

}  // namespace desktop
