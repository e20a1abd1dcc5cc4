/*
 * Feeds ParticleSystem hand-built plist files and checks what it loads, refuses, simulates and
 * draws. Tests start from baseEntries, change single keys through with, turn the list into XML
 * with plist and write it to the scratch folder; pictures go in as base64 text, packed by zlib or
 * raw. ParticleTest supplies the PNG bytes, and ParticleRunTest builds on it to run systems in a
 * live scene, where counted frames of 1/60 s let times and distances be worked out beforehand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "UiFixture.h"
#include "engine/core/Random.h"
#include "engine/render/ImageIO.h"
#include "engine/ui/ParticleSystem.h"

namespace {

using engine::ParticleSystem;
using engine::Vec2;
using ::testing::HasSubstr;
using uitest::UiTest;

using Entries = std::vector<std::pair<std::string, std::string>>;  // key, XML value element

std::string real(double v) {
    std::ostringstream s;
    s << "<real>" << v << "</real>";
    return s.str();
}

// A still, white, 20-particle emitter shooting straight up at 100 points/s for 0.5 s lifetimes.
Entries baseEntries() {
    // No texture key is set, so this list as it stands is refused; tests that want a system add
    // one. A finishParticleSize of -1 leaves particles at their start size, which the drawing test
    // measures as 8.
    return {{"maxParticles", real(20)},
            {"duration", real(-1)},
            {"emitterType", real(0)},
            {"angle", real(90)},
            {"angleVariance", real(0)},
            {"speed", real(100)},
            {"speedVariance", real(0)},
            {"gravityx", real(0)},
            {"gravityy", real(0)},
            {"particleLifespan", real(0.5)},
            {"particleLifespanVariance", real(0)},
            {"startParticleSize", real(8)},
            {"finishParticleSize", real(-1)},
            {"startColorRed", real(1)},
            {"startColorGreen", real(1)},
            {"startColorBlue", real(1)},
            {"startColorAlpha", real(1)},
            {"finishColorAlpha", real(0)},
            {"sourcePositionx", real(0)},
            {"sourcePositiony", real(0)},
            {"blendFuncSource", real(770)},
            {"blendFuncDestination", real(1)}};
}

// Keys and values go in unescaped, so a value must already be a complete XML element such as real
// makes.
std::string plist(const Entries& entries) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : entries) s += "  <key>" + k + "</key>" + v + "\n";
    return s + "</dict>\n</plist>\n";
}

// Works on a copy, so the caller's list stays as it was and calls can be nested. An existing key
// is overwritten where it stands and a missing one appended, so no key appears twice.
Entries with(Entries e, const std::string& key, const std::string& value) {
    for (auto& [k, v] : e)
        if (k == key) {
            v = value;
            return e;
        }
    e.emplace_back(key, value);
    return e;
}

// For "hello", 40 bits give six full digits, the last 4 bits a seventh, and one padding sign fills
// the group of four.
std::string base64(const std::string& in) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        acc = (acc << 8) | c;
        // The loop below lowers bits before it shifts: the first byte of "hello", 0x68, brings 8
        // bits, is shifted right by 2 and gives 26, the digit a.
        bits += 8;
        while (bits >= 6) out.push_back(digits[(acc >> (bits -= 6)) & 63]);
    }
    // Leftover bits move to the top of a last digit: the 1111 left from "hello" becomes 111100,
    // which is 60, the digit 8.
    if (bits > 0) out.push_back(digits[(acc << (6 - bits)) & 63]);
    while (out.size() % 4) out.push_back('=');
    return out;
}

// windowBits 15: zlib wrapper, 31: gzip wrapper.
std::string deflateWith(const std::string& in, int windowBits) {
    // Zeroing leaves the allocator fields null, which makes zlib use its own; deflateInit2 reads
    // them.
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The whole result has to fit, since deflate is called a single time with Z_FINISH and must
    // answer Z_STREAM_END. The string is cut to total_out afterwards.
    std::string out(deflateBound(&s, uLong(in.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Leaves dot.png in the scratch folder and its bytes in png, so a test can name the file or embed
// the picture. Width and height differ, so swapped dimensions would show.
class ParticleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A 4 × 2 picture, written as a real PNG file and read back as bytes.
        std::vector<uint8_t> rgba(4 * 2 * 4, 255);
        std::string error;
        const std::string path = (scratch / "dot.png").string();
        ASSERT_TRUE(engine::writePng(path, rgba, 4, 2, error)) << error;
        std::ifstream f(path, std::ios::binary);
        png = std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string png;
};

// All three forms must give the same 4 × 2 texture. The expected rate is 20 particles / 0.5 s = 40
// per second.
TEST_F(ParticleTest, EmbeddedTextureLoadsCompressedOrRaw) {
    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"gzip", base64(deflateWith(png, 31))},
        {"zlib", base64(deflateWith(png, 15))},
        {"plain", base64(png)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".plist";
        writeScratch(file, plist(with(baseEntries(), "textureImageData", "<string>" + c.data + "</string>")));
        ParticleSystem* p = ParticleSystem::create(file);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->getTexture(), nullptr);
        EXPECT_EQ(p->getTexture()->getPixelsWide(), 4);
        EXPECT_EQ(p->getTexture()->getPixelsHigh(), 2);
        EXPECT_TRUE(p->isBlendAdditive());
        EXPECT_EQ(p->getTotalParticles(), 20);
        // No rate in the file: the pool refills over one lifespan.
        EXPECT_FLOAT_EQ(p->getEmissionRate(), 40.f);
    }
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ParticleTest, TextureFileBesideThePlistIsUsed) {
    writeScratch("fx.plist", plist(with(baseEntries(), "textureFileName", "<string>dot.png</string>")));
    ParticleSystem* p = ParticleSystem::create("fx.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTexture()->getPixelsWide(), 4);
}

TEST_F(ParticleTest, BadFilesGiveNullAndOneLineNamingTheFile) {
    // 65,536 digits A decode to 49,152 zero bytes, which begin like neither a packed stream nor a
    // picture.
    const std::string huge(64 << 10, 'A');  // inflates from nothing: not a compressed stream
    // 64 MiB of zeros compresses to ~64 KiB and must be refused while inflating.
    const std::string bomb = base64(deflateWith(std::string(64u << 20, '\0'), 31));
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    };
    // From the fourth case on, at most one entry of baseEntries is replaced or added. The cases
    // with a bad number carry no texture either, yet the single log line must name the bad key, so
    // numbers have to be checked before the texture. The broken gzip keeps 20 bytes: a whole
    // 10-byte header and a cut-off body.
    const std::vector<Case> cases = {
        {"not xml", "<plist><dict><key>maxParticles", "bad.plist"},
        {"root not a dict", "<plist version=\"1.0\"><array/></plist>", "dictionary"},
        {"no maxParticles", plist({{"duration", real(1)}}), "maxParticles"},
        {"text for a number", plist(with(baseEntries(), "speed", "<string>fast</string>")), "speed"},
        {"too many particles", plist(with(baseEntries(), "maxParticles", real(1e7))), "maxParticles"},
        {"unknown emitter", plist(with(baseEntries(), "emitterType", real(2))), "emitterType"},
        {"negative life", plist(with(baseEntries(), "particleLifespan", real(-1))), "particleLifespan"},
        {"no texture at all", plist(baseEntries()), "neither"},
        {"missing texture file", plist(with(baseEntries(), "textureFileName", "<string>gone.png</string>")),
         "gone.png"},
        {"bad base64", plist(with(baseEntries(), "textureImageData", "<string>@@@@</string>")), "base64"},
        {"not a picture",
         plist(with(baseEntries(), "textureImageData", "<string>" + base64("hello") + "</string>")),
         "embedded image"},
        {"broken gzip",
         plist(with(baseEntries(), "textureImageData",
                    "<string>" + base64(deflateWith(png, 31).substr(0, 20)) + "</string>")),
         "embedded image"},
        {"inflates too far", plist(with(baseEntries(), "textureImageData", "<string>" + bomb + "</string>")),
         "limit"},
        {"long junk", plist(with(baseEntries(), "textureImageData", "<string>" + huge + "</string>")),
         "embedded image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        writeScratch("bad.plist", c.text);
        // Every round reuses the name bad.plist, so cached entries are dropped before the new text
        // is loaded.
        engine::FileUtils::instance().purgeCachedEntries();
        EXPECT_EQ(ParticleSystem::create("bad.plist"), nullptr);
        const auto lines = logLines();
        // Has to stop the test on failure, because the checks below index the first line.
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
        EXPECT_THAT(lines[0], HasSubstr("bad.plist"));
        EXPECT_THAT(lines[0], HasSubstr(c.why));
    }
    clearLog();
    EXPECT_EQ(ParticleSystem::create("none.plist"), nullptr);
    EXPECT_EQ(logLines().size(), 1u);
}

class ParticleRunTest : public ParticleTest {
protected:
    ParticleSystem* make(const Entries& entries, const std::string& name) {
        writeScratch(name, plist(with(entries, "textureImageData", "<string>" + base64(png) + "</string>")));
        return ParticleSystem::create(name);
    }
};

// At 0.2 s the system still emits. At 0.4 s emission is over, but particles born just before 0.3 s
// live to about 0.8 s and keep it in the scene. At 0.9 s it is gone, and the last check asks only
// the scene, since the system may no longer exist.
TEST_F(ParticleRunTest, AutoRemoveAfterDurationAndLastParticle) {
    engine::Scene* scene = runEmptyScene();
    // Emits for 0.3 s; the last particles live 0.5 s more.
    ParticleSystem* p = make(with(baseEntries(), "duration", real(0.3)), "burst.plist");
    ASSERT_NE(p, nullptr);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    step(12);  // 0.2 s
    EXPECT_TRUE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0u);
    step(12);  // 0.4 s
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    step(30);  // 0.9 s: past 0.3 + 0.5
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleRunTest, WithoutAutoRemoveAFinishedSystemStays) {
    engine::Scene* scene = runEmptyScene();
    ParticleSystem* p = make(with(baseEntries(), "duration", real(0.1)), "stay.plist");
    ASSERT_NE(p, nullptr);
    scene->addChild(p);
    step(60);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // A finished system can be started again: 0.1 s after the reset there are particles once more.
    p->resetSystem();
    step(6);
    EXPECT_GT(p->getParticleCount(), 0u);
}

TEST_F(ParticleRunTest, SpeedOverrideAppliesToNewParticles) {
    struct Case {
        float speed, var;
        float minY, maxY;  // every particle after 0.25 s
    };
    // The upper bounds are speed × 0.25 s plus 4 percent: 100 gives 25 and a bound of 26, 400
    // gives 100 and 104.
    for (const Case& c :
         {Case{100.f, 0.f, 0.f, 26.f}, Case{0.f, 0.f, 0.f, 0.f}, Case{400.f, 0.f, 0.f, 104.f}}) {
        SCOPED_TRACE(c.speed);
        engine::Scene* scene = runEmptyScene();
        ParticleSystem* p = make(baseEntries(), "speed.plist");
        ASSERT_NE(p, nullptr);
        // Set before the system joins the scene, so no particle is born at the file's own speed.
        p->setSpeed(c.speed);
        p->setSpeedVar(c.var);
        EXPECT_EQ(p->getSpeed(), c.speed);
        scene->addChild(p);
        step(15);
        ASSERT_GT(p->getParticleCount(), 3u);
        float top = 0.f;
        for (const auto& part : p->getParticles()) {
            EXPECT_NEAR(part.pos.x, 0.f, 1e-3f);
            EXPECT_GE(part.pos.y, c.minY - 1e-3f);
            EXPECT_LE(part.pos.y, c.maxY);
            top = std::max(top, part.pos.y);
        }
        // At speed 0 the highest particle stays at 0, and a strict comparison with 0 would fail.
        if (c.speed > 0.f) {
            EXPECT_GT(top, c.maxY * 0.8f);
        }
        scene->removeAllChildren();
        director()->end();
        step();
    }
}

TEST_F(ParticleRunTest, SameSeedSameParticles) {
    Entries noisy = with(with(baseEntries(), "angleVariance", real(180)), "speedVariance", real(50));
    noisy = with(noisy, "sourcePositionVariancex", real(30));
    std::vector<Vec2> runs[2];
    for (auto& positions : runs) {
        // Seeded before create, because making a system already draws from the generator; a later
        // call would leave that draw different in each run.
        engine::setRandomSeed(42);
        engine::Scene* scene = runEmptyScene();
        ParticleSystem* p = make(noisy, "noisy.plist");
        ASSERT_NE(p, nullptr);
        scene->addChild(p);
        step(20);
        for (const auto& part : p->getParticles()) positions.push_back(part.pos);
        director()->end();
        step();
    }
    // Two empty runs would compare equal, so there must be particles first.
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

// A preloaded file is read once: create() later reads nothing (the file may even have gone bad
// on disk), and preloading makes no system, so it draws no seed and the particles of the
// systems made afterwards are those of a run without it.
TEST_F(ParticleRunTest, PreloadReadsOnceAndDrawsNoSeed) {
    const std::string image = "<string>" + base64(png) + "</string>";
    Entries noisy = with(with(baseEntries(), "angleVariance", real(180)), "speedVariance", real(50));
    writeScratch("pre_noisy.plist", plist(with(noisy, "textureImageData", image)));
    writeScratch("pre_other.plist", plist(with(baseEntries(), "textureImageData", image)));
    writeScratch("pre_kept.plist",
                 plist(with(with(baseEntries(), "maxParticles", real(7)), "textureImageData", image)));

    ASSERT_TRUE(ParticleSystem::preloadFile("pre_kept.plist"));
    // Overwrites the file with text that create refuses, so a system with 7 particles can only
    // come from the preloaded data.
    writeScratch("pre_kept.plist", "<plist><dict><key>maxParticles");
    ParticleSystem* kept = ParticleSystem::create("pre_kept.plist");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getTotalParticles(), 7);

    std::vector<Vec2> runs[2];
    for (int run = 0; run < 2; ++run) {
        engine::setRandomSeed(42);
        // Preloads between seeding and creating, so a number drawn here would shift the second
        // run's particles.
        if (run == 1) {
            ASSERT_TRUE(ParticleSystem::preloadFile("pre_other.plist"));
        }
        engine::Scene* scene = runEmptyScene();
        ParticleSystem* p = ParticleSystem::create("pre_noisy.plist");
        ASSERT_NE(p, nullptr);
        scene->addChild(p);
        step(20);
        for (const auto& part : p->getParticles()) runs[run].push_back(part.pos);
        director()->end();
        step();
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);

    clearLog();
    EXPECT_FALSE(ParticleSystem::preloadFile("none.plist"));
    EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(ParticleRunTest, DrawsOneQuadPerVisibleParticle) {
    engine::Scene* scene = runEmptyScene();
    ParticleSystem* p = make(baseEntries(), "draw.plist");
    ASSERT_NE(p, nullptr);
    scene->addChild(p);
    step(10);
    uitest::RecordingRenderer r;
    p->draw(r, engine::AffineTransform::IDENTITY, 255);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].texture, p->getTexture());
    // Six vertices make the two triangles of a quad, so the first six, measured below, belong to
    // the first particle.
    EXPECT_EQ(r.calls[0].vertices.size(), p->getParticleCount() * 6);
    // Size 8: each quad spans 8 points around its particle.
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < 6; ++i) {
        minX = std::min(minX, r.calls[0].vertices[std::size_t(i)].position.x);
        maxX = std::max(maxX, r.calls[0].vertices[std::size_t(i)].position.x);
    }
    EXPECT_NEAR(maxX - minX, 8.f, 1e-3f);
}

}  // namespace
