// An off-screen picture of W x H pixels that node trees are drawn into, kept in a software
// surface of its own. When the director draws through an SDL renderer that can take the picture
// (a window, or a headless frame of the picture's size), begin..end draw through that renderer
// instead (SdlRenderer::beginPicture), from the uploads and pieces its frames already made, and
// end() moves the pixels into the surface: the picture is the same, but textures the screen
// shows are not decoded and uploaded a second time. Otherwise (no renderer, another size) it
// draws into its own surface alone.
//
// Coordinates: the target shows the design-space rectangle (0, 0)–sizeInPoints (origin
// bottom-left, y up) stretched over its pixels: pixel x = x · W / width-in-points, pixel y =
// H − y · H / height-in-points. Created at the window's pixel size with the default
// sizeInPoints (the director's win size), a scene drawn into it lands where it does on screen.
//
// Life cycle: create, then per picture begin(clear colour), visit(node)…, end(); read it with
// getPixels(), saveToFile() or newTexture(). Draw-thread only; the director's renderer must stay
// (and nothing else draw through it) between begin and end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Node;
class Renderer;
class SdlRenderer;
class Texture2D;

class RenderTexture : public Ref {
public:
    // sizeInPoints = the director's win size when it has a view, else the pixel size divided by
    // the content scale factor.
    static RenderTexture* create(int widthPx, int heightPx);
    static RenderTexture* create(int widthPx, int heightPx, const Size& sizeInPoints);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    const Size& getSizeInPoints() const { return sizeInPoints_; }

    // Starts a picture cleared to the colour (transparent by default).
    void begin(const Color4B& clearColor = Color4B(0, 0, 0, 0));
    // Draws the tree rooted at `node` as if its parent's space were design space.
    void visit(Node* node, const AffineTransform& parentToWorld = AffineTransform::IDENTITY);
    void end();
    // For drawing into the target directly between begin and end (the renderer drawing it).
    Renderer& getRenderer();

    // RGBA8888 bytes, rows top to bottom.
    std::vector<uint8_t> getPixels();
    // PNG with alpha at a full path; false + one log line on failure.
    bool saveToFile(const std::string& fullPath);
    // A texture holding a copy of the picture (autoreleased).
    Texture2D* newTexture();

protected:
    RenderTexture();
    ~RenderTexture() override;
    template <class T, class I>
    friend T* makeRef(I&&);
    bool init(int widthPx, int heightPx, const Size& sizeInPoints);

private:
    std::unique_ptr<SdlRenderer> renderer_;  // holds the picture
    SdlRenderer* drawing_ = nullptr;         // the director's renderer drawing it, begin..end
    int width_ = 0;
    int height_ = 0;
    Size sizeInPoints_;
};

}  // namespace engine
