// The description of a particle emitter as particle-designer property lists give it, read into a
// plain record. Angles in degrees (counter-clockwise from +x for the emission angle), sizes and
// distances in points, times in seconds, colours 0..1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/core/Value.h"

namespace engine {

enum class ParticleEmitterMode { Gravity = 0, Radius = 1 };

struct ParticleConfig {
    static constexpr float DURATION_INFINITY = -1.f;
    static constexpr float SIZE_EQUAL_TO_START = -1.f;
    static constexpr int BLEND_ONE = 1;
    static constexpr int BLEND_SRC_ALPHA = 770;
    static constexpr int BLEND_ONE_MINUS_SRC_ALPHA = 771;

    int maxParticles = 0;
    float duration = DURATION_INFINITY;
    ParticleEmitterMode mode = ParticleEmitterMode::Gravity;
    float emissionRate = 0.f;  // particles per second

    float angle = 0.f, angleVar = 0.f;
    float life = 0.f, lifeVar = 0.f;
    float startSize = 0.f, startSizeVar = 0.f;
    float endSize = SIZE_EQUAL_TO_START, endSizeVar = 0.f;
    float startSpin = 0.f, startSpinVar = 0.f;  // degrees, clockwise like node rotation
    float endSpin = 0.f, endSpinVar = 0.f;
    Color4F startColor, startColorVar{0.f, 0.f, 0.f, 0.f};
    Color4F endColor, endColorVar{0.f, 0.f, 0.f, 0.f};
    Vec2 sourcePosition;  // where the emitter node is placed; callers usually move it
    Vec2 positionVar;     // spawn area half-extent around the emitter

    // Gravity mode.
    Vec2 gravity;  // points / s²
    float speed = 0.f, speedVar = 0.f;
    float radialAccel = 0.f, radialAccelVar = 0.f;
    float tangentialAccel = 0.f, tangentialAccelVar = 0.f;

    // Radius mode: particles start at maxRadius from the emitter and move to minRadius while
    // turning rotatePerSecond degrees a second.
    float maxRadius = 0.f, maxRadiusVar = 0.f;
    float minRadius = 0.f, minRadiusVar = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;

    int blendSource = BLEND_SRC_ALPHA;
    int blendDestination = BLEND_ONE_MINUS_SRC_ALPHA;
    bool isAdditive() const { return blendDestination == BLEND_ONE; }

    std::string textureFileName;
    std::string textureImageData;  // base64 text of a gzip/zlib-compressed or plain picture file
};

// Bounds on what a file may ask for; beyond them the file is refused as malformed.
constexpr int MAX_PARTICLES_PER_SYSTEM = 20000;
// The largest picture an embedded texture may inflate to, bytes.
constexpr std::size_t MAX_EMBEDDED_IMAGE_BYTES = 16u << 20;

// Reads the dictionary of a particle plist. A key whose value is not a number (or is not finite),
// a missing or out-of-range maxParticles, an unknown emitterType or a negative lifespan makes the
// record malformed: nullopt + one error line naming `fileForLog` and the key.
std::optional<ParticleConfig> parseParticleConfig(const Value& root, const std::string& fileForLog);

// Base64 text → (inflated, when compressed with gzip or zlib) picture file bytes. False with
// `error` set on bad base64, a broken stream or an image larger than MAX_EMBEDDED_IMAGE_BYTES.
bool decodeEmbeddedImage(const std::string& base64, std::string& bytes, std::string& error);

}  // namespace engine
