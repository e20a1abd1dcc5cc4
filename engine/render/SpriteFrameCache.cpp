// Sprite sheets: the frames SpriteSheetReader reads from a texture-packer property list, on the
// texture its metadata names.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/PlistReader.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteSheetReader.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// The texture named by the metadata (or the sheet's own name with .png), looked for beside the
// sheet first, then through the search paths. Empty when not found.
std::string textureFileFor(const std::string& metadataName, const std::string& plistFullPath,
                           std::string& textureName) {
    textureName = metadataName;
    if (textureName.empty()) {
        const auto slash = plistFullPath.find_last_of('/');
        const auto dot = plistFullPath.find_last_of('.');
        std::string base = plistFullPath.substr(slash == std::string::npos ? 0 : slash + 1);
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            base = plistFullPath.substr(slash + 1, dot - slash - 1);
        textureName = base + ".png";
    }
    const FileUtils& files = FileUtils::instance();
    if (textureName.front() != '/') {
        const std::string beside =
            files.fullPathForFilename(FileUtils::directoryOf(plistFullPath) + textureName);
        if (!beside.empty()) return beside;
    }
    return files.fullPathForFilename(textureName);
}

}  // namespace

struct SpriteFrameCache::Impl {
    mutable std::mutex mutex;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames;
    // Sheet full path -> the frames it added (a later sheet or addSpriteFrame may replace a name).
    std::map<std::string, std::vector<std::pair<std::string, SpriteFrame*>>> sheets;
    // Bumped under the mutex by every change of `frames`; read without it.
    std::atomic<uint64_t> version{1};
};

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::Impl& SpriteFrameCache::impl() const {
    static Impl state;
    return state;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const FileUtils& files = FileUtils::instance();
    const std::string fullPath = files.fullPathForFilename(plist);
    if (fullPath.empty()) {
        ENGINE_ERROR("sprite sheet %s: file not found in the search paths", plist.c_str());
        return false;
    }
    if (isSpriteFramesWithFileLoaded(fullPath)) return true;
    const std::optional<std::string> text = files.getStringFromFile(fullPath);
    if (!text) {
        ENGINE_ERROR("sprite sheet %s: cannot read the file", fullPath.c_str());
        return false;
    }
    const std::optional<Value> parsed = parsePlist(*text, fullPath);
    if (!parsed) return false;  // the reader logged the line
    // Read every record before touching the cache, so a bad sheet adds nothing.
    const std::optional<SpriteSheetData> sheet = readSpriteSheet(*parsed, fullPath);
    if (!sheet) return false;  // the reader logged the line
    const std::vector<SpriteSheetFrame>& records = sheet->frames;
    std::string textureName;
    const std::string textureFile = textureFileFor(sheet->textureName, fullPath, textureName);
    if (textureFile.empty()) {
        ENGINE_ERROR("sprite sheet %s: texture '%s' not found", fullPath.c_str(), textureName.c_str());
        return false;
    }
    // Only the picture's size is read here; it decodes on its first draw, so a picture that is
    // present but does not decode is logged then (one line naming it) and draws nothing.
    std::string error;
    Texture2D* texture = TextureCache::instance().addImageDeferred(textureFile, error);
    if (texture == nullptr) {
        ENGINE_ERROR("sprite sheet %s: texture '%s': %s", fullPath.c_str(), textureName.c_str(),
                     error.c_str());
        return false;
    }
    const Size texSize = texture->getContentSizeInPixels();
    for (const SpriteSheetFrame& r : records) {
        const float w = r.rotated ? r.rect.size.height : r.rect.size.width;
        const float h = r.rotated ? r.rect.size.width : r.rect.size.height;
        if (r.rect.origin.x < 0 || r.rect.origin.y < 0 || r.rect.origin.x + w > texSize.width ||
            r.rect.origin.y + h > texSize.height) {
            ENGINE_ERROR("sprite sheet %s: frame '%s' lies outside the %gx%g texture", fullPath.c_str(),
                         r.name.c_str(), double(texSize.width), double(texSize.height));
            return false;
        }
    }

    Impl& state = impl();
    std::vector<RefPtr<SpriteFrame>> replaced;  // released after the lock
    std::lock_guard lock(state.mutex);
    auto& added = state.sheets[fullPath];
    state.version.fetch_add(1, std::memory_order_release);
    auto put = [&](const std::string& name, SpriteFrame* frame) {
        RefPtr<SpriteFrame>& slot = state.frames[name];
        replaced.push_back(std::move(slot));
        slot = frame;
        added.emplace_back(name, frame);
    };
    for (const SpriteSheetFrame& r : records) {
        SpriteFrame* frame = SpriteFrame::createOwned(texture, r.rect, r.rotated, r.offset, r.originalSize);
        put(r.name, frame);
        for (const std::string& alias : r.aliases) put(alias, frame);
        frame->release();  // the cache's RefPtr keeps it
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(plist);
    Impl& state = impl();
    std::lock_guard lock(state.mutex);
    return state.sheets.count(plist) != 0 || (!fullPath.empty() && state.sheets.count(fullPath) != 0);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(plist);
    Impl& state = impl();
    std::vector<RefPtr<SpriteFrame>> dropped;
    std::lock_guard lock(state.mutex);
    auto sheet = state.sheets.find(plist);
    if (sheet == state.sheets.end() && !fullPath.empty()) sheet = state.sheets.find(fullPath);
    if (sheet == state.sheets.end()) return;
    state.version.fetch_add(1, std::memory_order_release);
    for (const auto& [name, frame] : sheet->second) {
        auto it = state.frames.find(name);
        // Only the frame this sheet put there: a later sheet may have replaced the name.
        if (it != state.frames.end() && it->second.get() == frame) {
            dropped.push_back(std::move(it->second));
            state.frames.erase(it);
        }
    }
    state.sheets.erase(sheet);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame == nullptr) return;
    Impl& state = impl();
    RefPtr<SpriteFrame> old;
    std::lock_guard lock(state.mutex);
    old = std::move(state.frames[name]);
    state.frames[name] = frame;
    state.version.fetch_add(1, std::memory_order_release);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    Impl& state = impl();
    RefPtr<SpriteFrame> old;
    std::lock_guard lock(state.mutex);
    auto it = state.frames.find(name);
    if (it == state.frames.end()) return;
    old = std::move(it->second);
    state.frames.erase(it);
    state.version.fetch_add(1, std::memory_order_release);
}

void SpriteFrameCache::removeAll() {
    Impl& state = impl();
    std::unordered_map<std::string, RefPtr<SpriteFrame>> old;
    std::lock_guard lock(state.mutex);
    old.swap(state.frames);
    state.sheets.clear();
    state.version.fetch_add(1, std::memory_order_release);
}

uint64_t SpriteFrameCache::version() const { return impl().version.load(std::memory_order_acquire); }

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    Impl& state = impl();
    std::lock_guard lock(state.mutex);
    auto it = state.frames.find(name);
    return it == state.frames.end() ? nullptr : it->second.get();
}

std::size_t SpriteFrameCache::size() const {
    Impl& state = impl();
    std::lock_guard lock(state.mutex);
    return state.frames.size();
}

std::vector<std::string> SpriteFrameCache::frameNames() const {
    Impl& state = impl();
    std::vector<std::string> names;
    {
        std::lock_guard lock(state.mutex);
        for (const auto& [name, frame] : state.frames) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
