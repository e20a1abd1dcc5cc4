// A rectangle of a texture, as a sprite sheet describes it: the rectangle in the texture (pixels),
// whether it is stored rotated by 90 degrees clockwise, the trim offset and the original
// (untrimmed) size.
//
// Rect: origin = top-left corner of the region in the texture (pixels, y down); size = the
// picture as shown (unrotated). A rotated frame occupies size.height x size.width texels.
// Offset: from the centre of the original size to the centre of the trimmed rectangle, y up. Sizes reported
// in points use the director's content scale factor.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    static SpriteFrame* createWithTexture(Texture2D* texture);  // the whole texture
    // As create(), but not autoreleased: the caller owns the one reference (loading threads).
    static SpriteFrame* createOwned(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                    const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    SpriteFrame* clone() const;

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRectInPixels() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffsetInPixels() const { return offset_; }
    const Size& getOriginalSizeInPixels() const { return originalSize_; }
    Rect getRect() const;          // points
    Vec2 getOffset() const;        // points
    Size getOriginalSize() const;  // points: a sprite showing this frame has this content size
    // Whether every texel of the frame's rectangle has alpha 255 (false for a picture that does
    // not decode). Worked out on first use from the texture (its pixels, or its opacity mask once
    // a renderer let them go) and kept until the texture's generation changes; call on the
    // drawing thread.
    bool isOpaque() const;

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    mutable bool opaque_ = false;
    mutable bool opaqueKnown_ = false;
    mutable uint64_t opaqueGeneration_ = 0;
    template <class T, class I>
    friend T* makeRef(I&&);
    SpriteFrame() = default;
};

// Frames by name, loaded from texture-packer property lists (formats 2 and 3).
// Thread-safety: lookups and loads are guarded by one mutex, so a loading thread may read frames
// while the main thread uses the cache.
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    // Reads the sheet (through the search paths) and its texture (from the metadata, else the
    // sheet name with .png). False + one log line naming the file on failure; nothing is added.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // Removes the frames the sheet added.
    void removeSpriteFramesFromFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeAll();
    // Null (and no log) when there is no such frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    std::size_t size() const;
    std::vector<std::string> frameNames() const;
    // A number that changes whenever a name is added, replaced or removed (never repeats): a
    // frame looked up while it had one value is still the cache's answer while it keeps it.
    uint64_t version() const;

private:
    struct Impl;
    Impl& impl() const;
};

}  // namespace engine
