// ParticleSystem: loading (plist, texture file or embedded image) and control.
#include "engine/ui/ParticleSystem.h"

#include <unordered_map>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/ImageIO.h"
#include "engine/render/PlistReader.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

struct LoadedFile {
    ParticleConfig config;
    RefPtr<Texture2D> texture;
};

// Particle files by full path: effects such as bursts are created many times a run, and the
// embedded pictures are costly to inflate and decode. Main thread only.
std::unordered_map<std::string, LoadedFile>& loadedFiles() {
    static std::unordered_map<std::string, LoadedFile> files;
    return files;
}

// The texture file beside the plist first, then through the search paths. Null (no log) with
// `why` set when neither gives a picture.
Texture2D* textureFromFile(const std::string& plistPath, const std::string& name, std::string& why) {
    FileUtils& files = FileUtils::instance();
    const std::string beside = FileUtils::directoryOf(plistPath) + name;
    std::string error;
    if (name.find("..") == std::string::npos && name.front() != '/' && files.isFileExist(beside)) {
        if (Texture2D* t = TextureCache::instance().addImage(beside, error)) return t;
    } else if (Texture2D* t = TextureCache::instance().addImage(name, error)) {
        return t;
    }
    why = "texture file '" + name + "': " + error;
    return nullptr;
}

Texture2D* textureFromEmbedded(const std::string& plistPath, const std::string& base64, std::string& why) {
    const std::string key = plistPath + "#textureImageData";
    if (Texture2D* cached = TextureCache::instance().getTextureForKey(key)) return cached;
    std::string bytes, error;
    DecodedImage image;
    if (!decodeEmbeddedImage(base64, bytes, error) ||
        !decodeImage(bytes.data(), bytes.size(), image, error)) {
        why += (why.empty() ? "" : "; ") + std::string("embedded image: ") + error;
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithPixels(std::move(image.rgba), image.width, image.height);
    if (texture) TextureCache::instance().addTexture(key, texture);
    return texture;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return makeRef<ParticleSystem>([&](ParticleSystem* p) { return p->initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    return makeRef<ParticleSystem>([&](ParticleSystem* p) { return p->initWithConfig(config, texture); });
}

namespace {

// The kept reading of a particle file, reading and decoding it on first use. Null after one log
// line naming the file when it is missing, malformed or gives no picture.
const LoadedFile* loadFile(const std::string& plistFile) {
    const std::string full = FileUtils::instance().fullPathForFilename(plistFile);
    if (full.empty()) {
        ENGINE_ERROR("%s: particle file not found", plistFile.c_str());
        return nullptr;
    }
    auto& cache = loadedFiles();
    auto it = cache.find(full);
    if (it == cache.end()) {
        std::optional<Value> root = readPlistFile(full);
        if (!root) return nullptr;  // the reader has named the file and line
        std::optional<ParticleConfig> config = parseParticleConfig(*root, full);
        if (!config) return nullptr;
        std::string why;
        Texture2D* texture = nullptr;
        if (!config->textureFileName.empty()) texture = textureFromFile(full, config->textureFileName, why);
        if (!texture && !config->textureImageData.empty())
            texture = textureFromEmbedded(full, config->textureImageData, why);
        if (!texture) {
            ENGINE_ERROR("%s: particle texture: %s", full.c_str(),
                         why.empty() ? "neither textureFileName nor textureImageData is given" : why.c_str());
            return nullptr;
        }
        config->textureImageData.clear();  // decoded once; the texture is what is kept
        it = cache.emplace(full, LoadedFile{std::move(*config), RefPtr<Texture2D>(texture)}).first;
    }
    return &it->second;
}

}  // namespace

bool ParticleSystem::preloadFile(const std::string& plistFile) { return loadFile(plistFile) != nullptr; }

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    const LoadedFile* loaded = loadFile(plistFile);
    return loaded && initWithConfig(loaded->config, loaded->texture.get());
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture2D* texture) {
    if (!Node::init()) return false;
    if (config.maxParticles <= 0 || config.maxParticles > MAX_PARTICLES_PER_SYSTEM) {
        ENGINE_ERROR("particle system: %d particles is outside 1..%d", config.maxParticles,
                     MAX_PARTICLES_PER_SYSTEM);
        return false;
    }
    config_ = config;
    texture_ = texture;
    particles_.reserve(std::size_t(config_.maxParticles));
    // xorshift needs a non-zero state.
    rng_ = deriveSeed() | 1u;
    setPosition(config_.sourcePosition);
    resetSystem();
    return true;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0.f;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (!updateScheduled_) scheduleUpdate();
}

float ParticleSystem::random01() {
    // xorshift64*; the top 24 bits make a float in [0, 1).
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    const uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
    return float(r >> 40) * (1.f / 16777216.f);
}

}  // namespace engine
