/*
 * Turns property-list XML into a Value tree in two stages: pugixml parses the whole text into a
 * document, then a recursive converter walks the elements, choosing by tag name and calling itself
 * for the contents of dictionaries and arrays. Reading from a file only finds and loads the text
 * before handing it to the same parsing path. A failure is logged where it is found, and the empty
 * optional then passes up through callers that add no message, so one bad element discards the
 * whole result.
 */
#include "engine/render/PlistReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <pugixml.hpp>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// 1-based line of a byte offset into the text.
long lineOf(const std::string& text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    const auto end = text.begin() + std::min<std::ptrdiff_t>(offset, std::ptrdiff_t(text.size()));
    return 1 + long(std::count(text.begin(), end, '\n'));
}

// Gathers six bits per character and emits a byte once eight are held. "TWE=" gives sextets 19, 22
// and 4: after two, 12 bits hold 1238, and 1238 >> 4 is 77 ('M'); the third leads to 97 ('a') with
// 2 bits over. Bytes are appended as they come, so after a failure `out` may hold a partial
// result.
bool decodeBase64(const char* in, std::string& out) {
    auto sextet = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    unsigned buffer = 0;
    int bits = 0;
    bool padding = false;
    for (const char* p = in; *p; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int v = sextet(c);
        if (v < 0 || padding) return false;  // a stray character, or data after the padding
        // Bits already emitted stay in the buffer and drop off the top in unsigned arithmetic; the
        // 0xFF mask below keeps them out of the next byte.
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((buffer >> bits) & 0xFFu));
        }
    }
    // The leftover is 0, 2, 4 or 6 bits. The number of '=' signs is not checked, so "TWE" decodes
    // like "TWE=".
    return bits < 6;  // a single leftover sextet cannot encode a byte
}

bool isBlank(const char* s) {
    for (; *s; ++s)
        if (!(*s == ' ' || *s == '\n' || *s == '\r' || *s == '\t')) return false;
    return true;
}

// Holds references, so both strings must outlive the converter. The text must be the very one the
// nodes were parsed from, because their offsets are counted into it to find line numbers.
class Converter {
public:
    Converter(const std::string& text, const std::string& name) : text_(text), name_(name) {}

    std::optional<Value> convert(const pugi::xml_node& node, int depth) {
        // Bounds the recursion through convertDict and convertArray. The outermost value has depth
        // 1, so a value at depth 256 is accepted and one at 257 is refused.
        if (depth > MAX_PLIST_DEPTH)
            return fail(node, "nesting deeper than " + std::to_string(MAX_PLIST_DEPTH));
        const char* tag = node.name();
        if (std::strcmp(tag, "dict") == 0) return convertDict(node, depth);
        if (std::strcmp(tag, "array") == 0) return convertArray(node, depth);
        if (std::strcmp(tag, "string") == 0) return Value(std::string(node.child_value()));
        if (std::strcmp(tag, "true") == 0) return Value(true);
        if (std::strcmp(tag, "false") == 0) return Value(false);
        if (std::strcmp(tag, "date") == 0) return Value(std::string(node.child_value()));
        if (std::strcmp(tag, "integer") == 0) return convertInteger(node);
        if (std::strcmp(tag, "real") == 0) {
            double v = 0;
            if (!parseFloat(trimmed(node.child_value()), v)) return fail(node, "bad <real> value");
            return Value(v);
        }
        if (std::strcmp(tag, "data") == 0) {
            std::string bytes;
            if (!decodeBase64(node.child_value(), bytes)) return fail(node, "bad base64 in <data>");
            return Value(std::move(bytes));
        }
        return fail(node, std::string("unknown element <") + tag + ">");
    }

    // The result is empty in every case, which lets a caller log and give up in a single return
    // statement.
    std::optional<Value> fail(const pugi::xml_node& node, const std::string& what) {
        ENGINE_ERROR("plist %s: line %ld: %s", name_.c_str(), lineOf(text_, node.offset_debug()),
                     what.c_str());
        return std::nullopt;
    }

private:
    static std::string trimmed(const char* s) {
        std::string t(s);
        const auto first = t.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return {};
        const auto last = t.find_last_not_of(" \t\r\n");
        return t.substr(first, last - first + 1);
    }

    // Picks the narrowest fit in order: 2147483647 stays int, 3000000000 becomes unsigned,
    // 5000000000 becomes double. A value below INT_MIN also becomes double, since the unsigned
    // branch requires v >= 0. Doubles beyond 2^53 may lose their low digits.
    std::optional<Value> convertInteger(const pugi::xml_node& node) {
        const std::string text = trimmed(node.child_value());
        long long v = 0;
        if (parseInt(text, v)) {
            if (v >= INT_MIN && v <= INT_MAX) return Value(int(v));
            if (v >= 0 && v <= (long long)UINT_MAX) return Value(unsigned(v));
            return Value(double(v));
        }
        // Second chance for text that parseInt refuses, such as values above the signed 64-bit
        // range.
        unsigned long long u = 0;
        if (parseUnsigned(text, u)) return Value(double(u));
        return fail(node, "bad <integer> value");
    }

    std::optional<Value> convertDict(const pugi::xml_node& node, int depth) {
        ValueMap map;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") != 0) return fail(child, "expected <key> in <dict>");
            // Steps over text and other non-element nodes to find the value. Meeting another <key>
            // first means this one has no value; without that test the second key would be
            // converted as an unknown element and the message would mislead.
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
            if (!valueNode || std::strcmp(valueNode.name(), "key") == 0)
                return fail(child, std::string("key '") + child.child_value() + "' has no value");
            std::optional<Value> value = convert(valueNode, depth + 1);
            if (!value) return std::nullopt;
            map[child.child_value()] = std::move(*value);
            // Moves the loop onto the value, so its next step lands after the pair instead of
            // taking the value for a key.
            child = valueNode;
        }
        return Value(std::move(map));
    }

    std::optional<Value> convertArray(const pugi::xml_node& node, int depth) {
        ValueVector items;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            std::optional<Value> value = convert(child, depth + 1);
            // The nested conversion has already logged the reason; logging here would repeat it at
            // each level.
            if (!value) return std::nullopt;
            items.push_back(std::move(*value));
        }
        return Value(std::move(items));
    }

    const std::string& text_;
    const std::string& name_;
};

}  // namespace

std::optional<Value> parsePlist(const std::string& text, const std::string& nameForLog) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        ENGINE_ERROR("plist %s: line %ld: %s", nameForLog.c_str(), lineOf(text, parsed.offset),
                     parsed.description());
        return std::nullopt;
    }
    Converter converter(text, nameForLog);
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "plist") != 0)
        return converter.fail(root, std::string("root element is <") + root.name() + ">, not <plist>");
    pugi::xml_node value;
    // Checks all the children before converting, so stray text or a second value is reported even
    // if the first value is also bad.
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata && !isBlank(child.value()))
            return converter.fail(child, "text outside any value");
        if (child.type() != pugi::node_element) continue;
        if (value) return converter.fail(child, "more than one value inside <plist>");
        value = child;
    }
    if (!value) return converter.fail(root, "empty <plist>");
    return converter.convert(value, 1);
}

std::optional<Value> readPlistFile(const std::string& name) {
    const FileUtils& files = FileUtils::instance();
    const std::string fullPath = files.fullPathForFilename(name);
    if (fullPath.empty()) {
        ENGINE_ERROR("plist %s: file not found in the search paths", name.c_str());
        return std::nullopt;
    }
    const std::optional<std::string> text = files.getStringFromFile(fullPath);
    if (!text) {
        ENGINE_ERROR("plist %s: cannot read the file", fullPath.c_str());
        return std::nullopt;
    }
    // Passes the resolved path, so parse errors name the file actually read rather than the name
    // asked for.
    return parsePlist(*text, fullPath);
}

}  // namespace engine
