/*
 * Copies Texture2D pixels into SDL textures for one renderer and keeps them until the pixels
 * change or either side goes away. get() finds or makes this renderer's upload in the record that
 * hangs on the texture, and fills it again when the texture's generation has moved on. getPiece()
 * goes through get() first, then keeps scaled copies inside that upload, under one byte budget for
 * the whole renderer. endFrame() advances the frame count by which pieces age, so it has to run
 * once per frame. Teardown starts from either end: freeRecord() when the texture goes, dropAll()
 * when the owner does.
 */
#include "engine/render/SdlTextureUploads.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

constexpr Uint32 TEXTURE2D_FORMAT = SDL_PIXELFORMAT_RGBA32;  // bytes R, G, B, A, as Texture2D keeps them
constexpr int BYTES_PER_PIXEL = 4;
// Rows converted at a time when the upload's format is not Texture2D's (bounds the scratch memory).
constexpr int UPLOAD_STRIP_ROWS = 64;
// How often (frames) unused pieces are looked for.
constexpr uint64_t PIECE_SWEEP_FRAMES = 30;

// Holds everything that changes a piece's pixels within one upload: the same 32x32 source shown at
// 48x48 and at 49x48 makes two pieces. The texture is not part of the key because each upload has
// its own map.
struct PieceKey {
    SDL_Rect src;
    int w, h;
    int flip;
    bool operator==(const PieceKey& o) const {
        return src.x == o.src.x && src.y == o.src.y && src.w == o.src.w && src.h == o.src.h && w == o.w &&
               h == o.h && flip == o.flip;
    }
};

struct PieceKeyHash {
    std::size_t operator()(const PieceKey& k) const {
        // Each field is xored in and then multiplied, so order counts and a swapped w and h mix
        // differently. Going through uint32_t keeps a negative value from filling the upper half
        // with ones.
        uint64_t h = 1469598103934665603ull;
        for (int v : {k.src.x, k.src.y, k.src.w, k.src.h, k.w, k.h, k.flip})
            h = (h ^ uint64_t(uint32_t(v))) * 1099511628211ull;
        return std::size_t(h);
    }
};

struct Piece {
    SDL_Texture* texture = nullptr;  // null: asked for once so far
    SDL_Surface* runs = nullptr;
    uint64_t lastFrame = 0;
    // The amount getPiece() added to the owner's total; dropPiece() subtracts this same number, so
    // the two must stay in step.
    std::size_t bytes = 0;
};

struct Upload {
    SdlTextureUploads* owner;
    SDL_Texture* texture;
    // Generation of the Texture2D pixels last uploaded. When the texture reports another one,
    // get() uploads again and drops the pieces.
    uint64_t generation;
    int width;
    int height;
    std::unordered_map<PieceKey, Piece, PieceKeyHash> pieces;
};

// What Texture2D::rendererHandle points to.
struct UploadRecord {
    Texture2D* texture;
    std::vector<Upload> uploads;
};

// Frees what the piece holds and gives its bytes back to the owner. The slot is reset but stays in
// the map, so callers erase it themselves; an entry asked for only once has nothing to free and 0
// bytes.
void dropPiece(Upload& u, Piece& p) {
    if (p.texture != nullptr) SDL_DestroyTexture(p.texture);
    if (p.runs != nullptr) SDL_FreeSurface(p.runs);
    u.owner->addPieceBytes(-std::ptrdiff_t(p.bytes));
    p = Piece{};
}

void dropPieces(Upload& u) {
    for (auto& [key, piece] : u.pieces) dropPiece(u, piece);
    u.pieces.clear();
}

void destroyUpload(Upload& u) {
    dropPieces(u);
    SDL_DestroyTexture(u.texture);
}

// The free hook of a texture. Its address also serves as a tag: the functions here take a
// rendererHandle for an UploadRecord only when this function is its hook.
void freeRecord(void* handle) {
    auto* record = static_cast<UploadRecord*>(handle);
    for (Upload& u : record->uploads) {
        // The owner keeps a raw pointer to the texture, which endFrame() and dropAll() would
        // otherwise still follow.
        u.owner->forget(record->texture);
        destroyUpload(u);
    }
    delete record;
}

UploadRecord* recordOf(Texture2D* texture) {
    if (texture->rendererHandle != nullptr && texture->rendererHandleFree != &freeRecord) {
        // Some other renderer's slot: it gives way (its free hook releases what it held).
        if (texture->rendererHandleFree != nullptr) texture->rendererHandleFree(texture->rendererHandle);
        texture->rendererHandle = nullptr;
    }
    if (texture->rendererHandle == nullptr) {
        texture->rendererHandle = new UploadRecord{texture, {}};
        texture->rendererHandleFree = &freeRecord;
    }
    return static_cast<UploadRecord*>(texture->rendererHandle);
}

// Looks up without creating anything, unlike recordOf(). The result points into the uploads
// vector, so it goes stale as soon as an upload is added or erased.
Upload* uploadOf(Texture2D* texture, const SdlTextureUploads* owner) {
    if (texture->rendererHandle == nullptr || texture->rendererHandleFree != &freeRecord) return nullptr;
    auto* record = static_cast<UploadRecord*>(texture->rendererHandle);
    auto it = std::find_if(record->uploads.begin(), record->uploads.end(),
                           [&](const Upload& u) { return u.owner == owner; });
    return it == record->uploads.end() ? nullptr : &*it;
}

// The current render target (w × h) as a run-length surface, when each of its pixels is clear
// or opaque; `bytes`: about what the runs hold.
SDL_Surface* readRuns(SDL_Renderer* renderer, Uint32 format, int w, int h, std::size_t& bytes) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    if (s == nullptr) return nullptr;
    std::size_t opaque = 0;
    // Reads whatever target is set at this moment, so makePiece() calls this before it restores
    // the earlier target.
    bool clearOrOpaque = SDL_RenderReadPixels(renderer, nullptr, format, s->pixels, s->pitch) == 0;
    for (int y = 0; clearOrOpaque && y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) +
                                                          std::size_t(y) * std::size_t(s->pitch));
        for (int x = 0; x < w; ++x) {
            // One half-clear pixel, say alpha 128, ends the scan and rejects the whole surface;
            // the piece then stays a texture.
            const Uint32 a = (row[x] & s->format->Amask) >> s->format->Ashift;
            if (a != 0 && a != 255) {
                clearOrOpaque = false;
                break;
            }
            opaque += a == 255;
        }
    }
    if (!clearOrOpaque) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(s, 1);  // encoded on its first blit
    // Only opaque pixels are charged: a 4x4 piece with 10 of them counts as 40 bytes, not 64. The
    // run headers are left out.
    bytes = opaque * BYTES_PER_PIXEL;
    return s;
}

}  // namespace

// Unchanged pixels return at once. Changed pixels of the same size go into the existing SDL
// texture, so its pointer stays the same; a new size replaces the texture, and pointers handed out
// earlier are then dead.
SDL_Texture* SdlTextureUploads::get(Texture2D* texture) {
    const int w = texture->getPixelsWide();
    const int h = texture->getPixelsHigh();
    if (w <= 0 || h <= 0) return nullptr;
    UploadRecord* record = recordOf(texture);
    auto it = std::find_if(record->uploads.begin(), record->uploads.end(),
                           [&](const Upload& u) { return u.owner == this; });
    if (it != record->uploads.end() && it->generation == texture->getGeneration()) return it->texture;
    if (it != record->uploads.end()) dropPieces(*it);  // made from the old pixels
    // An SDL texture cannot be resized, so a different size needs a new one.
    if (it != record->uploads.end() && (it->width != w || it->height != h)) {
        destroyUpload(*it);
        record->uploads.erase(it);
        it = record->uploads.end();
    }
    if (it == record->uploads.end()) {
        SDL_Texture* created = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, w, h);
        if (created == nullptr) {
            ENGINE_ERROR("renderer: cannot create a %dx%d texture: %s", w, h, SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(created, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(created, scaleMode_);
        record->uploads.push_back(Upload{this, created, 0, w, h, {}});
        textures_.insert(texture);
        // Taken afresh because push_back may have moved the vector's storage.
        it = record->uploads.end() - 1;
    }
    if (!upload(it->texture, *texture)) {
        ENGINE_ERROR("renderer: cannot upload a %dx%d texture: %s", w, h, SDL_GetError());
        return nullptr;
    }
    // Recorded only after the upload succeeded, so the stored generation does not claim pixels
    // that failed to arrive.
    it->generation = texture->getGeneration();
    // The upload holds its own copy: a picture that can decode again lets its pixels go.
    texture->releasePixels();
    return it->texture;
}

bool SdlTextureUploads::upload(SDL_Texture* to, const Texture2D& texture) {
    const int w = texture.getPixelsWide();
    const int pitch = w * BYTES_PER_PIXEL;
    std::vector<uint8_t> strip;
    // A picture kept encoded decodes band by band into the upload rather than into memory.
    return texture.streamPixels([&](int y0, int rows, const uint8_t* rgba) {
        // Same byte layout on both sides, so the band goes to SDL without a scratch copy.
        if (format_ == TEXTURE2D_FORMAT) {
            const SDL_Rect part{0, y0, w, rows};
            return SDL_UpdateTexture(to, &part, rgba, pitch) == 0;
        }
        // Sized for the larger strips of this band: 150 rows are converted as 64, 64 and 22. The
        // strip shares the source's pitch, which is wide enough as long as format_ takes at most
        // four bytes per pixel.
        strip.resize(std::size_t(pitch) * std::size_t(std::min(rows, UPLOAD_STRIP_ROWS)));
        for (int y = 0; y < rows; y += UPLOAD_STRIP_ROWS) {
            const int n = std::min(UPLOAD_STRIP_ROWS, rows - y);
            const SDL_Rect part{0, y0 + y, w, n};
            if (SDL_ConvertPixels(w, n, TEXTURE2D_FORMAT, rgba + std::size_t(y) * std::size_t(pitch), pitch,
                                  format_, strip.data(), pitch) != 0 ||
                SDL_UpdateTexture(to, &part, strip.data(), pitch) != 0)
                return false;
        }
        return true;
    });
}

// The first request only notes that the size was asked for and returns an empty piece; the second
// one makes it, and later ones return it. Any empty result means the caller draws the quad from
// the full upload or some other way.
SdlPiece SdlTextureUploads::getPiece(Texture2D* texture, const SDL_Rect& src, int w, int h,
                                     SDL_RendererFlip flip) {
    const int texW = texture->getPixelsWide(), texH = texture->getPixelsHigh();
    if (w <= 0 || h <= 0 || src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > texW ||
        src.y + src.h > texH)
        return {};
    if (get(texture) == nullptr) return {};  // brings the upload up to date (drops stale pieces)
    Upload* upload = uploadOf(texture, this);
    if (upload == nullptr) return {};
    // The first request inserts an empty entry here. The reference stays good through makePiece(),
    // which does not touch the map.
    Piece& piece = upload->pieces[PieceKey{src, w, h, int(flip)}];
    const bool kept = piece.texture != nullptr || piece.runs != nullptr;
    const bool seenBefore = piece.lastFrame != 0 || kept;
    piece.lastFrame = frame_ + 1;  // 0 stays "never asked"
    if (kept || !seenBefore) return SdlPiece{piece.texture, piece.runs};

    const std::size_t bytes = std::size_t(w) * std::size_t(h) * BYTES_PER_PIXEL;
    // Checked at full size, since how much runs would save is not known until the piece is drawn.
    // A 1024x1024 piece takes 4 MiB, so eight fill the 32 MiB budget and a ninth is refused. The
    // entry remains marked as seen, so the next request tries again.
    if (pieceBytes_ + bytes > PIECE_BUDGET_BYTES) return {};
    SDL_Surface* runs = nullptr;
    std::size_t runBytes = 0;
    SDL_Texture* made = makePiece(upload->texture, src, w, h, flip, runs, runBytes);
    if (made == nullptr) return {};
    if (runs != nullptr) {
        // Every draw of it goes through the runs: the texture is not kept beside them.
        SDL_DestroyTexture(made);
        made = nullptr;
    }
    piece.texture = made;
    piece.runs = runs;
    piece.bytes = runs != nullptr ? runBytes : bytes;
    pieceBytes_ += piece.bytes;
    return SdlPiece{made, runs};
}

SDL_Texture* SdlTextureUploads::makePiece(SDL_Texture* from, const SDL_Rect& src, int w, int h,
                                          SDL_RendererFlip flip, SDL_Surface*& runs, std::size_t& runBytes) {
    // Drawn by the renderer itself into a target texture, so the texels are scaled exactly as
    // a scaled copy of the upload would scale them, and the texture's own pixels are not read.
    SDL_Texture* made = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, w, h);
    if (made == nullptr) {
        ENGINE_ERROR("renderer: cannot make a %dx%d piece of a texture: %s", w, h, SDL_GetError());
        return nullptr;
    }
    // The target and the upload's blend and colour settings are shared with normal drawing, so
    // they are saved here and put back below even when the drawing fails.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetTextureBlendMode(from, &blend);
    SDL_GetTextureColorMod(from, &r, &g, &b);
    SDL_GetTextureAlphaMod(from, &a);
    // Without blending, alpha is copied along with colour; blending would mix the texels with the
    // new target's undefined content.
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);  // the texels as they are
    SDL_SetTextureColorMod(from, 255, 255, 255);
    SDL_SetTextureAlphaMod(from, 255);
    bool ok = SDL_SetRenderTarget(renderer_, made) == 0;
    if (ok) {
        const SDL_Rect to{0, 0, w, h};
        ok = (flip == SDL_FLIP_NONE ? SDL_RenderCopy(renderer_, from, &src, &to)
                                    : SDL_RenderCopyEx(renderer_, from, &src, &to, 0.0, nullptr, flip)) == 0;
        if (ok && keepRuns_) runs = readRuns(renderer_, format_, w, h, runBytes);
        // The restoring call stands left of && so that it runs even when the copy failed;
        // otherwise the renderer would go on drawing into the piece.
        ok = SDL_SetRenderTarget(renderer_, target) == 0 && ok;
    }
    SDL_SetTextureBlendMode(from, blend);
    SDL_SetTextureColorMod(from, r, g, b);
    SDL_SetTextureAlphaMod(from, a);
    if (!ok) {
        ENGINE_ERROR("renderer: cannot draw a %dx%d piece of a texture: %s", w, h, SDL_GetError());
        SDL_DestroyTexture(made);
        return nullptr;
    }
    SDL_SetTextureScaleMode(made, scaleMode_);
    return made;
}

void SdlTextureUploads::endFrame() {
    ++frame_;
    // The sweep walks all the textures and their pieces, so it runs on every 30th frame only.
    if (frame_ % PIECE_SWEEP_FRAMES != 0) return;
    for (Texture2D* texture : textures_) {
        Upload* upload = uploadOf(texture, this);
        if (upload == nullptr) continue;
        for (auto it = upload->pieces.begin(); it != upload->pieces.end();) {
            // A piece asked for while frame_ is 10 stores 11 and is kept while 11 + 90 > frame_.
            // The sweep at 90 passes it and the one at 120 frees it, so a piece may outlast its 90
            // frames by most of a sweep interval.
            if (it->second.lastFrame + PIECE_KEEP_FRAMES > frame_) {
                ++it;
                continue;
            }
            // Erasing alone would free neither the SDL objects nor the counted bytes.
            dropPiece(*upload, it->second);
            it = upload->pieces.erase(it);
        }
    }
}

// Destroys this renderer's uploads and leaves those of others in the same records. A repeated call
// finds an empty set and does nothing, so the destructor may follow an explicit call.
void SdlTextureUploads::dropAll() {
    for (Texture2D* texture : textures_) {
        auto* record = static_cast<UploadRecord*>(texture->rendererHandle);
        // The slot may have been emptied or taken over by another kind of renderer, and then the
        // handle is not an UploadRecord.
        if (record == nullptr || texture->rendererHandleFree != &freeRecord) continue;
        std::erase_if(record->uploads, [&](Upload& u) {
            if (u.owner != this) return false;
            destroyUpload(u);
            return true;
        });
        // The last renderer to leave removes the record and clears the hook, so the texture won't
        // free it a second time.
        if (record->uploads.empty()) {
            delete record;
            texture->rendererHandle = nullptr;
            texture->rendererHandleFree = nullptr;
        }
    }
    textures_.clear();
}

}  // namespace engine
