// UTF-8 decoding for text shown on screen. Bad input never fails: every byte that does not start
// or continue a well-formed sequence (overlong forms, surrogates, values above U+10FFFF, cut-off
// sequences) becomes one U+FFFD, and decoding goes on with the next byte.
#pragma once

#include <string>
#include <string_view>

namespace engine {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view codepoints);
// decode then encode: the same text with every invalid part replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view text);

}  // namespace engine
