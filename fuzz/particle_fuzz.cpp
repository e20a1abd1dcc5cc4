// Particle property lists: the plist reader, the emitter record and its embedded picture. Input
// that is not XML (no '<' first) goes to the embedded-picture decoder alone, as base64 text.
#include <optional>

#include "engine/render/PlistReader.h"
#include "engine/ui/ParticleConfig.h"
#include "fuzz/FuzzInput.h"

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
    if (config && !config->textureImageData.empty())
        (void)engine::decodeEmbeddedImage(config->textureImageData, bytes, error);
    return 0;
}
