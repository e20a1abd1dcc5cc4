// A particle emitter node loaded from a particle-designer property list.
//
// Life cycle: create(plist) reads the file (cached per file), places the node at the file's
// source position and starts emitting; the simulation runs from the node's per-frame update
// while the node is in the running scene. With a finite duration emission stops after it;
// setAutoRemoveOnFinish(true) then removes the node from its parent once the last particle dies.
//
// Space: particles live in the node's own space (they move with the node: a moving emitter
// carries its trail along). Each is drawn as a texture quad of its size, turned by its rotation
// and tinted by its colour × the node's colour and opacity.
//
// Randomness: each system draws from its own xorshift generator, seeded from the process seed
// (engine/core/Random.h) and a creation counter, so runs with the same seed are identical.
//
// Blending: the renderer blends every draw the same way (source alpha over); additive files
// (blendFuncDestination 1) are drawn with that normal blending, a little darker than designed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/ui/ParticleConfig.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
public:
    // Null + one log line naming the file when it is missing, malformed, or when neither its
    // texture file nor its embedded image gives a picture.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, Texture2D* texture);
    // Reads and keeps a file (and its picture) as create() does, without making a system, so
    // that a later create() of it reads and decodes nothing: for effects that first appear
    // mid-run. No system is made, so no random seed is used up. False, with create()'s log
    // line, when the file is unusable.
    static bool preloadFile(const std::string& plistFile);
    virtual bool initWithFile(const std::string& plistFile);
    virtual bool initWithConfig(const ParticleConfig& config, Texture2D* texture);

    // Emission restarts from zero elapsed time; live particles are dropped.
    void resetSystem();
    // Emission stops; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    std::size_t getParticleCount() const { return particles_.size(); }
    int getTotalParticles() const { return config_.maxParticles; }

    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    // Overrides apply to particles emitted from then on.
    void setSpeed(float speed) { config_.speed = speed; }
    float getSpeed() const { return config_.speed; }
    void setSpeedVar(float v) { config_.speedVar = v; }
    float getSpeedVar() const { return config_.speedVar; }
    void setGravity(const Vec2& g) { config_.gravity = g; }
    const Vec2& getGravity() const { return config_.gravity; }
    void setEmissionRate(float rate) { config_.emissionRate = rate; }
    float getEmissionRate() const { return config_.emissionRate; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    void setLife(float seconds) { config_.life = seconds; }
    float getLife() const { return config_.life; }
    void setLifeVar(float seconds) { config_.lifeVar = seconds; }
    float getLifeVar() const { return config_.lifeVar; }

    const ParticleConfig& getConfig() const { return config_; }
    Texture2D* getTexture() const { return texture_.get(); }
    bool isBlendAdditive() const { return config_.isAdditive(); }

    // A live particle's state, node space (for tests and tools).
    struct Particle {
        Vec2 pos;
        Color4F color;
        Color4F deltaColor;
        float size = 0.f;
        float deltaSize = 0.f;
        float rotation = 0.f;
        float deltaRotation = 0.f;
        float timeToLive = 0.f;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0.f;
        float tangentialAccel = 0.f;
        // Radius mode (radians, points).
        float angle = 0.f;
        float degreesPerSecond = 0.f;
        float radius = 0.f;
        float deltaRadius = 0.f;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    ParticleSystem();
    ~ParticleSystem() override;
    template <class T, class I>
    friend T* makeRef(I&&);

    void emitParticle();
    void stepParticles(float dt);
    float random01();
    float random11() { return random01() * 2.f - 1.f; }

    ParticleConfig config_;
    RefPtr<Texture2D> texture_;
    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;
    uint64_t rng_ = 1;
    float elapsed_ = 0.f;
    float emitCounter_ = 0.f;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
};

}  // namespace engine
