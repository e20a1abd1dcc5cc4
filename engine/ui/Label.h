// A text node, drawn either from a TrueType font (SDL2_ttf renders the whole text into one
// texture) or from an AngelCode bitmap font (one textured quad per glyph).
//
// Life cycle: made by createWithTTF / createWithBMFont (autoreleased; null + one log line when the
// font cannot be loaded). setString and every layout setter re-lay the text at once, so the
// content size is right as soon as the call returns.
//
// Geometry: the content size in points is the text block (the widest line × the lines' height),
// or the dimensions when set (setDimensions, or the maximum line width of a bitmap label for the
// width). Alignment places each line, and the block, inside that box. The anchor is (0.5, 0.5).
// TrueType text is rasterised at font size × content scale factor pixels so it stays sharp;
// bitmap-font metrics are texture pixels and are divided by the content scale factor.
//
// Colour: glyphs are white (TrueType) or as drawn in the font's pages (bitmap), multiplied by the
// node's colour and drawn with the node's displayed opacity.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;
struct BMFontData;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    enum class Kind { TrueType, BitmapFont };

    // `fontFile` through FileUtils' search paths; `fontSize` in points.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(),
                                TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    // `maxLineWidth` in points (0: no wrapping); when set, lines wrap at spaces (or inside a word
    // longer than the width) and the content width is that width.
    static Label* createWithBMFont(const std::string& fontFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::Left,
                                   float maxLineWidth = 0.f);

    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);
    bool initWithBMFont(const std::string& fontFile, const std::string& text, TextHAlignment hAlignment,
                        float maxLineWidth);

    // UTF-8; invalid bytes show as U+FFFD (or nothing, for a bitmap font without that glyph).
    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // A fixed box in points; a zero width (or height) follows the text on that axis. TrueType
    // text wraps at the box width when it is set.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    Kind getKind() const { return kind_; }
    const std::string& getFontFile() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }  // TrueType only; 0 for bitmap fonts
    // Distance between baselines of consecutive lines, points.
    float getLineHeight() const { return lineHeight_; }
    int getStringNumLines() const { return numLines_; }
    // The rendered text (TrueType) or the first page (bitmap font).
    Texture2D* getTexture() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    Label();
    ~Label() override;
    template <class T, class I>
    friend T* makeRef(I&&);

    // One glyph of a bitmap label: its rectangle in node space (points) and in its page (0..1).
    struct Quad {
        Rect rect;
        Vec2 uvMin;
        Vec2 uvMax;
        int page = 0;
    };

    void relayout();
    void layoutTTF();
    void layoutBMFont();

    Kind kind_ = Kind::TrueType;
    std::string text_;
    std::string fontFile_;
    std::string fontPath_;  // resolved full path
    float fontSize_ = 0.f;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Size dimensions_;
    float maxLineWidth_ = 0.f;
    float lineHeight_ = 0.f;
    int numLines_ = 0;

    RefPtr<Texture2D> textTexture_;  // TrueType: the whole text; null for empty text
    std::shared_ptr<const BMFontData> bmFont_;
    std::vector<RefPtr<Texture2D>> pages_;
    std::vector<Quad> quads_;
    std::vector<Vertex> scratch_;  // vertices of the last draw, kept to avoid reallocating
};

}  // namespace engine
