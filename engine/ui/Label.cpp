// Label: the parts shared by both kinds (setters, alignment, drawing).
#include "engine/ui/Label.h"

#include "engine/render/Texture2D.h"
#include "engine/ui/BMFontReader.h"

namespace engine {

Label::Label() {
    anchor_ = Vec2(0.5f, 0.5f);
}
// Defined here and not in the header, where Texture2D is only forward-declared: destroying the
// RefPtr members needs the complete type.
Label::~Label() = default;

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

// The single-axis setters pass the other axis's current value here, so one change costs one
// relayout and a repeated value costs none.
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    setAlignment(h, vAlign_);
}
void Label::setVerticalAlignment(TextVAlignment v) {
    setAlignment(hAlign_, v);
}

void Label::setDimensions(float width, float height) {
    // Clamped before the comparison, so negative or NaN sizes become 0 (follow the text), and
    // setDimensions(-5, 0) on a label with no box returns without a relayout.
    const Size d(width > 0.f ? width : 0.f, height > 0.f ? height : 0.f);
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

// Only layoutBMFont reads this width, and only while dimensions_.width is 0; a fixed box width
// takes precedence for both wrapping and content size.
void Label::setMaxLineWidth(float width) {
    width = width > 0.f ? width : 0.f;
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    relayout();
}

Texture2D* Label::getTexture() const {
    if (kind_ == Kind::TrueType) return textTexture_.get();
    return pages_.empty() ? nullptr : pages_.front().get();
}

void Label::relayout() {
    if (kind_ == Kind::TrueType)
        layoutTTF();
    else
        layoutBMFont();
}

namespace {

// Two triangles covering `r` (node space), uv (0, 0) at the texture's top-left.
void appendQuad(std::vector<Vertex>& out, const AffineTransform& t, const Rect& r, const Vec2& uvMin,
                const Vec2& uvMax, const Color4B& color) {
    // Node y grows upwards while v grows down the texture, so the bottom corners take uvMax.y and
    // the top corners uvMin.y.
    const Vertex bl{t.apply(Vec2(r.getMinX(), r.getMinY())), color, Vec2(uvMin.x, uvMax.y)};
    const Vertex br{t.apply(Vec2(r.getMaxX(), r.getMinY())), color, Vec2(uvMax.x, uvMax.y)};
    const Vertex tl{t.apply(Vec2(r.getMinX(), r.getMaxY())), color, Vec2(uvMin.x, uvMin.y)};
    const Vertex tr{t.apply(Vec2(r.getMaxX(), r.getMaxY())), color, Vec2(uvMax.x, uvMin.y)};
    // Both triangles share the br-tl diagonal and wind the same way, counter-clockwise before the
    // transform.
    out.insert(out.end(), {bl, br, tl, tl, br, tr});
}

}  // namespace

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    if (displayedOpacity == 0) return;
    // Colour and opacity enter the vertices at draw time, so changing them needs no relayout.
    const Color4B color(color_, displayedOpacity);
    if (kind_ == Kind::TrueType) {
        if (!textTexture_) return;
        scratch_.clear();
        appendQuad(scratch_, nodeToWorld, Rect(Vec2(), contentSize_), Vec2(0.f, 0.f), Vec2(1.f, 1.f), color);
        renderer.drawTriangles(textTexture_.get(), scratch_.data(), int(scratch_.size()));
        return;
    }
    // One call per page, so a renderer batching by texture sees each page once.
    for (std::size_t page = 0; page < pages_.size(); ++page) {
        scratch_.clear();
        for (const Quad& q : quads_)
            if (std::size_t(q.page) == page)
                appendQuad(scratch_, nodeToWorld, q.rect, q.uvMin, q.uvMax, color);
        if (!scratch_.empty())
            renderer.drawTriangles(pages_[page].get(), scratch_.data(), int(scratch_.size()));
    }
}

}  // namespace engine
