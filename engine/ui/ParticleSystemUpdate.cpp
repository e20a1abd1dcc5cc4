// ParticleSystem: emission, simulation and drawing.
#include <algorithm>
#include <cmath>

#include "engine/render/Texture2D.h"
#include "engine/ui/ParticleSystem.h"

namespace engine {
namespace {

// Keeps colour channels in 0..1 at birth and after each step, so draw can turn them into bytes
// without wrapping.
float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// The last four arguments are random factors in [-1, 1), not channels. A base of 0.9 with variance
// 0.3 and factor 0.5 gives 1.05, held to 1.
Color4F randomColour(const Color4F& base, const Color4F& var, float r, float g, float b, float a) {
    return Color4F(clamp01(base.r + var.r * r), clamp01(base.g + var.g * g), clamp01(base.b + var.b * b),
                   clamp01(base.a + var.a * a));
}

}  // namespace

// A varied value is its base plus its variance times random11: a life of 2 with variance 0.5 lands
// between 1.5 and 2.5 seconds. There is no check for room here, so the caller must compare the
// pool with maxParticles first.
void ParticleSystem::emitParticle() {
    const ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.f, c.life + c.lifeVar * random11());
    p.pos = Vec2(c.positionVar.x * random11(), c.positionVar.y * random11());

    // Drawn into locals because C++ leaves the evaluation order of function arguments open; this
    // way each channel gets the same draw on every compiler.
    const float r0 = random11(), r1 = random11(), r2 = random11(), r3 = random11();
    p.color = randomColour(c.startColor, c.startColorVar, r0, r1, r2, r3);
    const float e0 = random11(), e1 = random11(), e2 = random11(), e3 = random11();
    const Color4F end = randomColour(c.endColor, c.endColorVar, e0, e1, e2, e3);

    p.size = std::max(0.f, c.startSize + c.startSizeVar * random11());
    float endSize = p.size;
    // With the marker value the size stays constant, and no random number is used up for an end
    // size.
    if (c.endSize != ParticleConfig::SIZE_EQUAL_TO_START)
        endSize = std::max(0.f, c.endSize + c.endSizeVar * random11());

    p.rotation = c.startSpin + c.startSpinVar * random11();
    const float endRotation = c.endSpin + c.endSpinVar * random11();

    // Rates of change per second reach the end values exactly when the particle dies.
    const float inv = p.timeToLive > 0.f ? 1.f / p.timeToLive : 0.f;
    p.deltaColor = Color4F((end.r - p.color.r) * inv, (end.g - p.color.g) * inv, (end.b - p.color.b) * inv,
                           (end.a - p.color.a) * inv);
    // A size going from 10 to 4 over 2 seconds changes by -3 per second. With a zero life inv is
    // 0, so the rates are 0 and the next step removes the particle.
    p.deltaSize = (endSize - p.size) * inv;
    p.deltaRotation = (endRotation - p.rotation) * inv;

    const float angle = (c.angle + c.angleVar * random11()) * DEG_TO_RAD;
    if (c.mode == ParticleEmitterMode::Gravity) {
        const float speed = c.speed + c.speedVar * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
    } else {
        // Radius mode runs from maxRadius at birth to minRadius at death.
        const float startRadius = c.maxRadius + c.maxRadiusVar * random11();
        const float endRadius = c.minRadius + c.minRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = angle;
        // Despite its name the field holds radians per second, the unit stepParticles adds to
        // angle.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * random11()) * DEG_TO_RAD;
        // Replaces the position drawn from positionVar: angle and radius alone place the particle,
        // opposite the angle's direction, so angle 0 with radius 50 gives (-50, 0).
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    particles_.push_back(p);
}

void ParticleSystem::stepParticles(float dt) {
    const ParticleConfig& c = config_;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // Particles keep no order among themselves, so removal swaps in the last one.
            p = particles_.back();
            particles_.pop_back();
            // The index stays put so that the particle just swapped in is stepped in this frame
            // too.
            continue;
        }
        if (c.mode == ParticleEmitterMode::Gravity) {
            Vec2 radial;
            // A particle exactly on the origin has no outward direction, and dividing by its zero
            // length would spoil the position.
            if (!p.pos.isZero()) radial = p.pos / p.pos.length();
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
            const Vec2 accel = radial * p.radialAccel + tangential + c.gravity;
            // Velocity changes before position, so this frame's acceleration already affects this
            // frame's move.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
        p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
        p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
        p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
}

void ParticleSystem::update(float dt) {
    if (dt < 0.f) dt = 0.f;
    if (active_ && config_.emissionRate > 0.f) {
        const float interval = 1.f / config_.emissionRate;
        const std::size_t cap = std::size_t(config_.maxParticles);
        // Time counts towards emission only while there is room.
        if (particles_.size() < cap) emitCounter_ += dt;
        // At 10 particles a second and a dt of 0.25, two are emitted and 0.05 stays for the next
        // frame. The size check also bounds the loop however short the interval is.
        while (particles_.size() < cap && emitCounter_ > interval) {
            emitParticle();
            emitCounter_ -= interval;
        }
        // A full pool must not bank emissions for later.
        if (particles_.size() >= cap) emitCounter_ = 0.f;
        elapsed_ += dt;
        if (config_.duration != ParticleConfig::DURATION_INFINITY && config_.duration < elapsed_)
            stopSystem();
    }
    // Runs after emission has stopped too, so live particles can finish. Particles emitted above
    // are aged by the whole dt at once.
    stepParticles(dt);
    // The scheduler keeps this node alive for the rest of the call.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && parent_) removeFromParent();
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    if (particles_.empty() || displayedOpacity == 0) return;
    vertices_.clear();
    vertices_.reserve(particles_.size() * 6);
    const float tint[3] = {color_.r / 255.f, color_.g / 255.f, color_.b / 255.f};
    const float opacity = displayedOpacity / 255.f;
    for (const Particle& p : particles_) {
        if (p.size <= 0.f || p.color.a <= 0.f) continue;
        const float half = p.size * 0.5f;
        // Clockwise rotation in degrees, like a node's.
        const float rad = -p.rotation * DEG_TO_RAD;
        // Half the size is folded into the sine and cosine, so corners are given as plus or minus
        // 1: size 10 unrotated puts corner (1, 1) at pos + (5, 5).
        const float cs = std::cos(rad) * half, sn = std::sin(rad) * half;
        auto corner = [&](float x, float y) {
            return nodeToWorld.apply(Vec2(p.pos.x + x * cs - y * sn, p.pos.y + x * sn + y * cs));
        };
        const Color4B col(uint8_t(std::lround(p.color.r * tint[0] * 255.f)),
                          uint8_t(std::lround(p.color.g * tint[1] * 255.f)),
                          uint8_t(std::lround(p.color.b * tint[2] * 255.f)),
                          uint8_t(std::lround(p.color.a * opacity * 255.f)));
        // Texture v runs downwards, so the bottom corners take v = 1 and the top ones v = 0.
        const Vertex bl{corner(-1.f, -1.f), col, Vec2(0.f, 1.f)};
        const Vertex br{corner(1.f, -1.f), col, Vec2(1.f, 1.f)};
        const Vertex tl{corner(-1.f, 1.f), col, Vec2(0.f, 0.f)};
        const Vertex tr{corner(1.f, 1.f), col, Vec2(1.f, 0.f)};
        // Two triangles sharing the diagonal from br to tl, hence the six vertices reserved per
        // particle.
        vertices_.insert(vertices_.end(), {bl, br, tl, tl, br, tr});
    }
    // One call draws the whole system; the buffer can still be empty here when every particle was
    // skipped as invisible.
    if (!vertices_.empty()) renderer.drawTriangles(texture_.get(), vertices_.data(), int(vertices_.size()));
}

}  // namespace engine
