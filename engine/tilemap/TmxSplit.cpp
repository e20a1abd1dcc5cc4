#include "engine/tilemap/TmxSplit.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace engine::tmx {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

const char* findChar(const char* from, const char* end, char c) {
    return from < end ? static_cast<const char*>(std::memchr(from, c, std::size_t(end - from))) : nullptr;
}

// A body range in the original text and where its element's name starts there.
struct Span {
    std::size_t name, from, to;
};

// Hops from '<' to '<' (memchr skips the bodies, which hold none) and cuts the body of every
// "<data ...>" start tag whose text runs straight to "</data". A hit inside a comment, CDATA
// or an attribute value is cut as well; the reader finds no element there, and reads whole.
bool findBodies(const char* const begin, const char* const end, std::vector<Span>& spans) {
    const char* p = begin;
    while (const char* lt = findChar(p, end, '<')) {
        p = lt + 1;
        if (end - lt < 6 || std::memcmp(lt + 1, "data", 4) != 0 || !(isSpace(lt[5]) || lt[5] == '>')) continue;
        // To the tag's '>', quoted values (which may hold '>') skipped.
        const char* q = lt + 5;
        while (q < end && *q != '>') {
            if (*q == '"' || *q == '\'') {
                const char* close = findChar(q + 1, end, *q);
                if (close == nullptr) return false;
                q = close + 1;
            } else {
                ++q;
            }
        }
        if (q == end) return false;
        p = q + 1;
        if (q[-1] == '/') continue;  // <data/>
        const char* bodyEnd = findChar(p, end, '<');
        if (bodyEnd == nullptr) return false;
        if (bodyEnd > p && end - bodyEnd >= 7 && std::memcmp(bodyEnd, "</data", 6) == 0 &&
            (bodyEnd[6] == '>' || isSpace(bodyEnd[6])))
            spans.push_back({std::size_t(lt + 1 - begin), std::size_t(p - begin), std::size_t(bodyEnd - begin)});
        p = bodyEnd;
    }
    return true;
}

}  // namespace

const std::string_view* TmxSplit::bodyOf(const char* name) const {
    const auto it = std::lower_bound(cuts.begin(), cuts.end(), name,
                                     [](const Cut& c, const char* n) { return std::less<const char*>()(c.name, n); });
    return it != cuts.end() && it->name == name ? &it->body : nullptr;
}

bool splitDataBodies(std::string_view text, TmxSplit& out) {
    out.frame.clear();
    out.cuts.clear();
    if (text.empty()) return false;
    const char* const begin = text.data();
    std::vector<Span> spans;
    if (!findBodies(begin, begin + text.size(), spans) || spans.empty()) return false;

    std::size_t removed = 0;
    for (const Span& s : spans) removed += s.to - s.from;
    out.frame.resize(text.size() - removed);
    char* const frame = out.frame.data();
    out.cuts.reserve(spans.size());
    std::size_t from = 0;  // next byte of the text to copy
    removed = 0;
    for (const Span& s : spans) {
        std::memcpy(frame + from - removed, begin + from, s.from - from);
        out.cuts.push_back({frame + s.name - removed, text.substr(s.from, s.to - s.from)});
        removed += s.to - s.from;
        from = s.to;
    }
    std::memcpy(frame + from - removed, begin + from, text.size() - from);
    return true;
}

}  // namespace engine::tmx
