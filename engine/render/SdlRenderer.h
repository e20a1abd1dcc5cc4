// The renderer on SDL2's 2-D renderer (SDL_RenderGeometry), in three forms:
//
//  - Window: a resizable high-DPI window with an accelerated renderer (no vsync), falling back
//    to SDL's software renderer. The desktop program polls SDL events itself and calls
//    handleResize() when the window's size changes.
//  - Headless: no display and no GPU. SDL's dummy video driver and a software renderer drawing
//    into an off-screen surface; what CI runs.
//  - Offscreen: a software surface target without touching the video subsystem, with a fixed
//    design-to-target transform (what a RenderTexture keeps its picture in).
//
// Coordinates: vertices arrive in design points (origin bottom-left, y up). With a view the
// design-to-target transform is the view's design-to-frame mapping (scale, y flipped, frame
// origin top-left); without one it is the fixed transform (default: 1:1 with y flipped).
//
// Blending is straight (non-premultiplied) alpha: vertex colour = tint with opacity as alpha,
// texel × vertex colour, then src·a + dst·(1 − a).
//
// Consecutive triangles of one texture and one blend mode (blended, or written as they are for
// opaque draws) are drawn by one SDL_RenderGeometry call; blended triangles with alpha 0 at
// every corner are left out. Software renderers draw upright one-colour quads as rectangle
// copies instead (see setPixelCopies), in ARGB8888, the format SDL's fast blitters cover.
// Textures are uploaded on first use into an SDL_Texture kept in Texture2D::rendererHandle (one
// per renderer that drew the texture) and uploaded again when the texture's generation changes.
// Textures must be released on the thread that draws.
//
// Pictures: a window or headless renderer can also draw an off-screen picture (beginPicture ..
// endPicture, what RenderTexture does when the director draws through one), so the picture is
// drawn from the uploads and kept pieces the frames already made instead of uploading (and
// decoding) every texture again in a renderer of its own. The frame being drawn is left as it was.
// The picture shows what this renderer shows: a software one gives the pixels of a renderer of
// the picture's own (from kept pieces where the frames made them), an accelerated window its
// own linear scaling.
//
// Life cycle: create with one of the factories (null + one log line on failure), draw frames
// (clear, drawTriangles..., present), destroy before SDL_Quit. Destroying the renderer frees the
// uploads it made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class View;

class SdlRenderer : public Renderer {
public:
    enum class Mode { Window, Headless, Offscreen };

    // `width` x `height` in screen units (the pixel size may be larger on high-DPI displays).
    // The view, when given, gets the drawable pixel size as its frame size.
    static std::unique_ptr<SdlRenderer> createWindow(const std::string& title, int width, int height,
                                                     View* view);
    // Sets SDL_VIDEODRIVER=dummy when video is not running yet. The view gets the surface size as
    // its frame size.
    static std::unique_ptr<SdlRenderer> createHeadless(int widthPx, int heightPx, View* view);
    static std::unique_ptr<SdlRenderer> createOffscreen(int widthPx, int heightPx,
                                                        const AffineTransform& designToTarget);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void drawTriangles(Texture2D* texture, const Vertex* vertices, int count) override;
    // Drawn without blending (SDL_BLENDMODE_NONE), in batches of their own.
    void drawOpaqueTriangles(Texture2D* texture, const Vertex* vertices, int count) override;
    void clear(const Color4B& color) override;
    void present() override;
    AffineTransform getDesignToTarget() const override;
    bool getVisibleWorldRect(Rect& out) const override;

    // Submits the pending batch (done by clear, present and readPixels too).
    void flush();

    Mode getMode() const;
    // The view whose mapping is used (not owned; null: the fixed transform).
    void setView(View* view);
    View* getView() const;
    // Used while there is no view.
    void setDesignToTarget(const AffineTransform& designToTarget);

    // Size of the drawing target in pixels.
    int getPixelWidth() const;
    int getPixelHeight() const;
    Size getPixelSize() const { return Size(float(getPixelWidth()), float(getPixelHeight())); }
    // Window: re-reads the drawable size after a resize and passes it to the view.
    void handleResize();
    // Headless and offscreen: a new surface of this size (the view follows); window: resizes the
    // window (in screen units) and then handleResize().
    void resize(int width, int height);

    // The frame as RGBA8888 bytes (R, G, B, A), rows top to bottom. Headless/offscreen: the
    // surface. Window: the back buffer, so read after drawing and before present — or turn on
    // keepPresentedFrame to read what the last present showed.
    std::vector<uint8_t> readPixels();
    void setKeepPresentedFrame(bool keep);
    // readPixels() as a PNG (with alpha); false + one log line on failure.
    bool saveFrameToPng(const std::string& fullPath);

    // Starts drawing a widthPx x heightPx picture, cleared to `clearColor`, with its own
    // design-to-target transform: until endPicture everything drawn through this renderer
    // (clear included) goes to the picture, and the pixel size and visible rect are the
    // picture's. A window renderer draws it into a target texture of any size; a headless one
    // into its own surface, so only a picture of the surface's size (with the frame's pixels
    // put back afterwards). False (and nothing changed) when this renderer cannot: another
    // picture is under way, the size does not fit, or SDL refuses a target texture (logged).
    // On the thread that draws; a frame half drawn when the picture begins carries on after
    // endPicture.
    bool beginPicture(int widthPx, int heightPx, const AffineTransform& designToTarget,
                      const Color4B& clearColor);
    // Ends the picture: its pixels go into `into` (an off-screen renderer of the picture's size,
    // as if drawn there) and the frame's target, transform and draw-call count come back. False
    // when no picture was begun, or with one log line when the pixels could not be moved.
    bool endPicture(SdlRenderer& into);
    bool isDrawingPicture() const;

    // For the desktop program's own event handling (null in the other modes).
    SDL_Window* getSdlWindow() const;
    SDL_Renderer* getSdlRenderer() const;
    // Window size in screen units (mouse events use these); the pixel size elsewhere.
    int getWindowWidth() const;
    int getWindowHeight() const;
    // A mouse position in screen units to a frame pixel (what Director::handleTouch* takes).
    Vec2 windowToPixel(float x, float y) const;
    // Whether the window got an accelerated renderer.
    bool isAccelerated() const;
    // Software renderers (headless, off-screen, a window without acceleration) draw upright,
    // one-colour quads showing a texel-aligned rectangle as SDL rectangle copies and fills: 1:1
    // from the upload, or from a kept piece already scaled and mirrored to the quad's pixel size
    // (with a run-length surface for cut-outs), which use SDL's blitters instead of its
    // per-pixel triangle path. The pixels match that path's (the quad's edges on the pixels
    // holding its corners, rounded down). On by default there, off for accelerated windows;
    // off sends everything as geometry.
    void setPixelCopies(bool on);
    bool getPixelCopies() const;

    // SDL draw calls (geometry batches, copies, fills) in the last presented frame, and in the
    // frame being drawn.
    int getLastFrameDrawCalls() const;
    int getDrawCallsThisFrame() const;

    struct Impl;

private:
    explicit SdlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
