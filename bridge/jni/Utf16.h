// UTF-8 to UTF-16 for texts handed to Java.
//
// Java strings are built from UTF-16 units (NewString) rather than from the VM's "modified
// UTF-8", which encodes characters outside the basic plane as two three-byte surrogates and so
// garbles ordinary UTF-8 emoji and rare kanji.
#pragma once

#include <string>
#include <string_view>

namespace morvek::jni {

inline constexpr char16_t REPLACEMENT_CHARACTER = 0xFFFD;

// Every well-formed sequence becomes its code point (a surrogate pair above U+FFFF); every
// maximal ill-formed subpart (a stray continuation byte, a truncated sequence, an overlong form,
// an encoded surrogate, anything above U+10FFFF) becomes one U+FFFD, as Unicode recommends.
std::u16string utf8ToUtf16(std::string_view utf8);
// The way back, for texts coming from Java; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace morvek::jni
