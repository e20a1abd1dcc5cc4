// Shared by the fuzz targets and their replay program: every target defines the libFuzzer entry
// point below and nothing else with external linkage, so the same file builds both a libFuzzer
// program (fuzz/run.sh) and a plain replay of saved inputs (ctest, through tests/fuzz).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

inline std::string asText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Inputs that carry two files hold them split at the first NUL byte: the first part, and the
// second part (empty when there is no NUL).
inline std::pair<std::string_view, std::string_view> splitAtNul(std::string_view text) {
    const auto nul = text.find('\0');
    if (nul == std::string_view::npos) return {text, {}};
    return {text.substr(0, nul), text.substr(nul + 1)};
}

}  // namespace fuzz
