// Splitting of map text into its XML frame and the bodies of its <data> elements. Private to
// engine/tilemap.
//
// A map's text is mostly the csv (or base64) of its tile layers. Building a DOM of that text
// only to read it again costs a second pass over every byte, so the reader hands pugixml the
// frame alone (the text with each <data> element's body taken out) and decodes the bodies
// where they lie in the original text. The split is an optimisation only: it is found by a
// plain scan for "<data", and the reader falls back to the whole text whenever a cut is not
// the body of an element it read (one in a comment, CDATA or attribute value, or in an element
// it skips), a body does not decode, or reading the frame fails. NUL bytes need no care: one in
// a body fails its decoding, one in the frame is where pugixml also meets it in the whole text.
// So errors are always reported against the original text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::tmx {

struct TmxSplit {
    // The text with the bodies removed; parsed in place, so element names point into it.
    std::string frame;
    struct Cut {
        const char* name;       // where the <data> element's name starts in `frame`
        std::string_view body;  // the raw body in the original text, entities and CRs as written
    };
    std::vector<Cut> cuts;  // in document order, so sorted by `name`

    // The body removed from the <data> element whose parsed name is `name`, or null if that
    // element kept its content (it held child elements, or the frame was converted).
    const std::string_view* bodyOf(const char* name) const;
};

// Fills `out` and returns true when at least one body was cut; false leaves the text to be
// read whole.
bool splitDataBodies(std::string_view text, TmxSplit& out);

}  // namespace engine::tmx
