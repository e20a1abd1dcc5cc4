/*
 * Turns a particle dictionary into a range-checked ParticleConfig, and embedded picture text into
 * file bytes. The two jobs are separate: parseParticleConfig() copies the picture text without
 * decoding it, and decodeEmbeddedImage() works on such text later. Parsing goes through a small
 * reader that leaves a default alone when its key is absent and logs the key when its value is
 * unusable. Decoding runs from base64 to raw bytes and, if those start like a gzip or zlib stream,
 * through a size-limited inflate.
 */
#include "engine/ui/ParticleConfig.h"

#include <zlib.h>

#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Holds references only, so the map and the file name must outlive the reader. Its read methods
// return true for an absent key, which lets the caller chain them with && and stop at the first
// bad value.
class Reader {
public:
    Reader(const ValueMap& map, const std::string& file) : map_(map), file_(file) {}

    // Reads `key` into `out` when present; a present value that is not a finite number fails.
    bool number(const char* key, float& out) {
        auto it = map_.find(key);
        if (it == map_.end()) return true;
        double v = 0.0;
        switch (it->second.getType()) {
            case Value::Type::Integer:
            case Value::Type::Unsigned:
            case Value::Type::Float:
            case Value::Type::Double:
                v = it->second.asDouble();
                break;
            case Value::Type::String:
                // Numbers written as text are accepted as long as parseFloat() can read them.
                if (!parseFloat(it->second.asString(), v)) return fail(key, "is not a number");
                break;
            default:
                return fail(key, "is not a number");
        }
        // The bound also protects integer(), since 1e9 fits in a 32-bit int while larger floats
        // might not.
        if (!std::isfinite(v) || std::fabs(v) > 1e9) return fail(key, "is out of range");
        out = float(v);
        return true;
    }
    bool integer(const char* key, int& out) {
        // Starting from the current value means an absent key gives the default back after the
        // round trip through float. Fractions are rounded to the nearest integer, halves away from
        // zero, so 2.5 becomes 3.
        float v = float(out);
        if (!number(key, v)) return false;
        out = int(std::lround(v));
        return true;
    }
    bool text(const char* key, std::string& out) {
        auto it = map_.find(key);
        if (it == map_.end()) return true;
        if (it->second.getType() != Value::Type::String) return fail(key, "is not text");
        out = it->second.asString();
        return true;
    }
    bool has(const char* key) const { return map_.count(key) != 0; }
    bool fail(const char* key, const char* why) {
        ENGINE_ERROR("%s: particle key '%s' %s", file_.c_str(), key, why);
        return false;
    }

private:
    const ValueMap& map_;
    const std::string& file_;
};

// Each channel is a key of its own, such as startColorRed, and a channel that is absent keeps the
// value already in c.
bool colour(Reader& r, const char* prefix, Color4F& c) {
    const std::string p(prefix);
    return r.number((p + "Red").c_str(), c.r) && r.number((p + "Green").c_str(), c.g) &&
           r.number((p + "Blue").c_str(), c.b) && r.number((p + "Alpha").c_str(), c.a);
}

// Accepts both the standard base64 alphabet and the URL-safe one, which uses '-' and '_' for the
// last two digits. Returns -1 for anything else.
int base64Digit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Whitespace is skipped anywhere, so wrapped text is fine, but a digit after the first '=' is an
// error. The amount of padding isn't checked, and leftover bits that don't fill a byte are
// dropped.
bool decodeBase64Text(const std::string& in, std::string& out, std::string& error) {
    out.clear();
    out.reserve(in.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (unsigned char c : in) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int d = base64Digit(c);
        if (d < 0 || padding) {
            error = "bad base64 text";
            return false;
        }
        // Each digit adds six bits, and a byte is taken from the top once eight are waiting.
        // Digits 19 and 22 make 1238 in 12 bits: 1238 >> 4 gives byte 77 and four bits stay for
        // the next round. Older bits shifted out of acc have already been written.
        acc = (acc << 6) | uint32_t(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xFF));
        }
        if (out.size() > MAX_EMBEDDED_IMAGE_BYTES) {
            error = "embedded data too large";
            return false;
        }
    }
    return true;
}

bool looksCompressed(const std::string& b) {
    if (b.size() < 2) return false;
    const auto b0 = uint8_t(b[0]), b1 = uint8_t(b[1]);
    const bool gzip = b0 == 0x1f && b1 == 0x8b;
    // A zlib header has method 8 (deflate) in its low four bits, and its two bytes read as a
    // big-endian number divide by 31: 0x78 0x9C is 30876 = 31 * 996. PNG and JPEG files start with
    // 0x89 and 0xFF, which fail the first test.
    const bool zlibHeader = (b0 & 0x0f) == 8 && ((unsigned(b0) << 8) | b1) % 31 == 0;
    return gzip || zlibHeader;
}

// Inflates in 16 KiB pieces so the size limit is checked as the output grows, whatever size the
// data would reach. Every exit after a successful start must call inflateEnd() to free zlib's
// state.
bool inflateBounded(const std::string& in, std::string& out, std::string& error) {
    z_stream s{};
    // 15 window bits + 32: detect the gzip or zlib header by itself.
    if (inflateInit2(&s, 15 + 32) != Z_OK) {
        error = "zlib cannot start";
        return false;
    }
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = uInt(in.size());
    out.clear();
    char buffer[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = sizeof buffer;
        rc = inflate(&s, Z_NO_FLUSH);
        // Z_BUF_ERROR, meaning no progress was possible, lands here as well. It usually carries no
        // message, hence the "truncated" fallback.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            error = std::string("broken compressed data: ") + (s.msg ? s.msg : "truncated");
            inflateEnd(&s);
            return false;
        }
        out.append(buffer, sizeof buffer - s.avail_out);
        if (out.size() > MAX_EMBEDDED_IMAGE_BYTES) {
            error = "embedded picture inflates beyond the size limit";
            inflateEnd(&s);
            return false;
        }
        // Input used up with room left in the buffer means the stream stopped before its end mark.
        // If the buffer is full, zlib may still hold output, so the loop has to go round again.
        if (rc == Z_OK && s.avail_in == 0 && s.avail_out != 0) {
            error = "compressed data ends early";
            inflateEnd(&s);
            return false;
        }
    }
    inflateEnd(&s);
    return true;
}

}  // namespace

std::optional<ParticleConfig> parseParticleConfig(const Value& root, const std::string& file) {
    if (root.getType() != Value::Type::Map) {
        ENGINE_ERROR("%s: a particle file holds a dictionary at its root", file.c_str());
        return std::nullopt;
    }
    Reader r(root.asValueMap(), file);
    ParticleConfig c;
    if (!r.has("maxParticles")) {
        r.fail("maxParticles", "is missing");
        return std::nullopt;
    }
    int mode = 0;
    float sx = 0.f, sy = 0.f, vx = 0.f, vy = 0.f, gx = 0.f, gy = 0.f;
    // Stays negative when the file gives no rate, which selects the derived rate further down.
    float rate = -1.f;
    // The && chain stops at the first bad key, so a malformed file logs one line. Absent keys keep
    // the defaults set in ParticleConfig.
    const bool ok =
        r.integer("maxParticles", c.maxParticles) && r.number("duration", c.duration) &&
        r.integer("emitterType", mode) && r.number("angle", c.angle) &&
        r.number("angleVariance", c.angleVar) && r.number("particleLifespan", c.life) &&
        r.number("particleLifespanVariance", c.lifeVar) && r.number("startParticleSize", c.startSize) &&
        r.number("startParticleSizeVariance", c.startSizeVar) && r.number("finishParticleSize", c.endSize) &&
        r.number("finishParticleSizeVariance", c.endSizeVar) && r.number("rotationStart", c.startSpin) &&
        r.number("rotationStartVariance", c.startSpinVar) && r.number("rotationEnd", c.endSpin) &&
        r.number("rotationEndVariance", c.endSpinVar) && colour(r, "startColor", c.startColor) &&
        colour(r, "startColorVariance", c.startColorVar) && colour(r, "finishColor", c.endColor) &&
        colour(r, "finishColorVariance", c.endColorVar) && r.number("sourcePositionx", sx) &&
        r.number("sourcePositiony", sy) && r.number("sourcePositionVariancex", vx) &&
        r.number("sourcePositionVariancey", vy) && r.number("gravityx", gx) && r.number("gravityy", gy) &&
        r.number("speed", c.speed) && r.number("speedVariance", c.speedVar) &&
        r.number("radialAcceleration", c.radialAccel) && r.number("radialAccelVariance", c.radialAccelVar) &&
        r.number("tangentialAcceleration", c.tangentialAccel) &&
        r.number("tangentialAccelVariance", c.tangentialAccelVar) && r.number("maxRadius", c.maxRadius) &&
        r.number("maxRadiusVariance", c.maxRadiusVar) && r.number("minRadius", c.minRadius) &&
        r.number("minRadiusVariance", c.minRadiusVar) && r.number("rotatePerSecond", c.rotatePerSecond) &&
        r.number("rotatePerSecondVariance", c.rotatePerSecondVar) &&
        r.integer("blendFuncSource", c.blendSource) &&
        r.integer("blendFuncDestination", c.blendDestination) && r.number("emissionRate", rate) &&
        r.text("textureFileName", c.textureFileName) && r.text("textureImageData", c.textureImageData);
    if (!ok) return std::nullopt;
    // Checked after rounding, so 0.4 counts as 0 and is refused, while 20000 itself is accepted.
    if (c.maxParticles <= 0 || c.maxParticles > MAX_PARTICLES_PER_SYSTEM) {
        r.fail("maxParticles", "is out of range");
        return std::nullopt;
    }
    // Must come before the cast to ParticleEmitterMode below, which would accept any integer.
    if (mode != 0 && mode != 1) {
        r.fail("emitterType", "is neither 0 (gravity) nor 1 (radius)");
        return std::nullopt;
    }
    if (c.life < 0.f) {
        r.fail("particleLifespan", "is negative");
        return std::nullopt;
    }
    // Any negative duration means endless, and is brought to the one constant so that later code
    // can compare for equality.
    if (c.duration < 0.f) c.duration = ParticleConfig::DURATION_INFINITY;
    c.mode = ParticleEmitterMode(mode);
    c.sourcePosition = Vec2(sx, sy);
    c.positionVar = Vec2(vx, vy);
    c.gravity = Vec2(gx, gy);
    // Without a rate of its own the emitter keeps its pool full: one lifespan empties it.
    if (rate > 0.f)
        c.emissionRate = rate;
    else
        c.emissionRate = c.life > 0.f ? float(c.maxParticles) / c.life : float(c.maxParticles);
    return c;
}

// On failure, bytes may already hold part of the inflated output, so use it only when the result
// is true.
bool decodeEmbeddedImage(const std::string& base64, std::string& bytes, std::string& error) {
    std::string raw;
    if (!decodeBase64Text(base64, raw, error)) return false;
    if (raw.empty()) {
        error = "embedded data is empty";
        return false;
    }
    // Data without a known compression header is handed over unchanged as the picture file;
    // whether it is a picture isn't checked here.
    if (!looksCompressed(raw)) {
        bytes = std::move(raw);
        return true;
    }
    return inflateBounded(raw, bytes, error);
}

}  // namespace engine
