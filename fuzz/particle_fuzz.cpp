// Particle property lists: the plist reader, the emitter record and its embedded picture, then an
// emitter made from the record, run and drawn for a second. Input that is not XML (no '<' first)
// goes to the embedded-picture decoder alone, as base64 text.
#include <optional>

#include "engine/core/Ref.h"
#include "engine/render/PlistReader.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ParticleConfig.h"
#include "engine/ui/ParticleSystem.h"
#include "fuzz/FuzzInput.h"

namespace {

class NullRenderer : public engine::Renderer {
public:
    void drawTriangles(engine::Texture2D*, const engine::Vertex*, int) override {}
    void clear(const engine::Color4B&) override {}
    void present() override {}
    engine::AffineTransform getDesignToTarget() const override { return engine::AffineTransform::IDENTITY; }
};

constexpr int STEPS = 10;
constexpr float STEP_SECONDS = 0.1f;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::asText(data, size);
    std::string bytes, error;
    if (text.empty() || text[0] != '<') {
        (void)engine::decodeEmbeddedImage(text, bytes, error);
        return 0;
    }
    const std::optional<engine::Value> root = engine::parsePlist(text, "fuzz.plist");
    if (!root) return 0;
    const std::optional<engine::ParticleConfig> config = engine::parseParticleConfig(*root, "fuzz.plist");
    if (!config) return 0;
    if (!config->textureImageData.empty())
        (void)engine::decodeEmbeddedImage(config->textureImageData, bytes, error);
    if (engine::ParticleSystem* emitter = engine::ParticleSystem::createWithConfig(*config, nullptr)) {
        NullRenderer renderer;
        for (int i = 0; i < STEPS; ++i) {
            emitter->update(STEP_SECONDS);
            emitter->draw(renderer, engine::AffineTransform::IDENTITY, 255);
        }
    }
    engine::AutoreleasePool::instance().clear();
    return 0;
}
