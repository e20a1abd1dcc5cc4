// The SDL_Textures one SDL renderer made from Texture2Ds (internal to the SDL renderer).
//
// Each Texture2D that was drawn carries in rendererHandle a record of its uploads, one per
// SDL renderer; freeing the texture destroys them and tells their owners, and destroying an
// owner (dropAll) removes its uploads from every texture. So neither side outlives the other
// with a dangling pointer.
//
// Software renderers also keep pieces: a rectangle of a texture's upload scaled (as SDL scales
// a copy: nearest texel) to a given pixel size and mirrored as asked, drawn once into a target
// texture, so a quad that shows it at that size is drawn by a 1:1 copy. A piece is made the second time its
// size is asked for (a size seen once, as a growing particle's, is not worth a texture), lives with its
// texture's upload, goes when the texture's pixels change, and is freed after PIECE_KEEP_FRAMES frames
// without use.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace engine {

class Texture2D;

// A kept piece is one of the two: a texture for SDL_RenderCopy, or — on a renderer keeping
// runs, when every texel is clear or opaque — a run-length surface for SDL_BlitSurface onto
// the target (its run blitter copies opaque runs and skips clear ones; tinted or faded blits
// decode it until they stop). Both show the same pixels.
struct SdlPiece {
    SDL_Texture* texture = nullptr;
    SDL_Surface* runs = nullptr;
};

class SdlTextureUploads {
public:
    // Frames a piece may go undrawn before it is freed.
    static constexpr uint64_t PIECE_KEEP_FRAMES = 90;
    // Bytes of pieces one renderer keeps at most; past it, no new piece is made.
    static constexpr std::size_t PIECE_BUDGET_BYTES = std::size_t(32) << 20;

    // `format`: the SDL pixel format of the textures made (best the target's, so SDL blits
    // without converting); the RGBA bytes of a Texture2D are converted to it on upload.
    // `keepRuns`: pieces also keep their run-length surface (for renderers drawing into a surface).
    SdlTextureUploads(SDL_Renderer* renderer, SDL_ScaleMode scaleMode, Uint32 format, bool keepRuns = false)
        : renderer_(renderer), scaleMode_(scaleMode), format_(format), keepRuns_(keepRuns) {}
    ~SdlTextureUploads() { dropAll(); }
    SdlTextureUploads(const SdlTextureUploads&) = delete;
    SdlTextureUploads& operator=(const SdlTextureUploads&) = delete;

    // The texture's current pixels on this renderer; null when it has none or SDL fails.
    SDL_Texture* get(Texture2D* texture);
    // `src` (texels, inside the texture) scaled to w × h pixels and mirrored by `flip`; neither
    // texture nor runs when not (yet) kept — draw the quad another way then.
    SdlPiece getPiece(Texture2D* texture, const SDL_Rect& src, int w, int h, SDL_RendererFlip flip);
    // Ends a frame: pieces unused for PIECE_KEEP_FRAMES frames are freed.
    void endFrame();
    // Destroys every upload made by this renderer (before the SDL renderer goes away).
    void dropAll();
    // Called from a texture's free hook.
    void forget(Texture2D* texture) { textures_.erase(texture); }
    // Bookkeeping of the piece bytes held, kept by the uploads as pieces come and go.
    void addPieceBytes(std::ptrdiff_t bytes) {
        pieceBytes_ = std::size_t(std::ptrdiff_t(pieceBytes_) + bytes);
    }
    std::size_t getPieceBytes() const { return pieceBytes_; }

private:
    SDL_Texture* makePiece(SDL_Texture* from, const SDL_Rect& src, int w, int h, SDL_RendererFlip flip,
                           SDL_Surface*& runs, std::size_t& runBytes);
    bool upload(SDL_Texture* to, const Texture2D& texture);

    SDL_Renderer* renderer_;
    SDL_ScaleMode scaleMode_;
    Uint32 format_;
    bool keepRuns_;
    std::unordered_set<Texture2D*> textures_;
    std::size_t pieceBytes_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace engine
