/*
 * Copies a name pattern to the output, swapping its single integer conversion for a number.
 * parseConversion checks each conversion and rewrites it for a long long, and formatNumberPattern
 * hands the rewritten piece, not the caller's pattern, to snprintf. If the pattern breaks the
 * rules, the partial output is dropped and the pattern itself is returned.
 */
#include "common/NumberPattern.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"

namespace morvek {

namespace {

// Parses the conversion starting at pattern[at] == '%'. On success returns the index just past
// it and sets `piece` to an equivalent conversion taking a long long.
std::size_t parseConversion(const std::string& pattern, std::size_t at, std::string& piece, char& conversion) {
    std::size_t i = at + 1;
    piece = "%";
    while (i < pattern.size() && std::strchr("-+ #0", pattern[i])) piece += pattern[i++];
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') piece += pattern[i++];
    if (i < pattern.size() && pattern[i] == '.') {
        piece += pattern[i++];
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') piece += pattern[i++];
    }
    while (i < pattern.size() && std::strchr("hljzt", pattern[i])) ++i;  // replaced by "ll"
    if (i >= pattern.size()) return std::string::npos;
    conversion = pattern[i];
    // A "*" width stops here too, so snprintf is never asked for a width argument that was not
    // passed.
    if (!std::strchr("diuxXo", conversion)) return std::string::npos;
    // The length must match the argument passed: "%02d" and "%02hd" both become "%02lld", and 7
    // then prints as "07".
    piece += "ll";
    piece += conversion;
    return i + 1;
}

}  // namespace

std::string formatNumberPattern(const std::string& pattern, long long number) {
    std::string out;
    int conversions = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '%') {
            out += pattern[i++];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        std::string piece;
        char conversion = 0;
        const std::size_t next = parseConversion(pattern, i, piece, conversion);
        // In "%d_%d" the second conversion raises the count to 2 and ends the loop. The -1 set
        // below cannot be mistaken for the one conversion the final check wants.
        if (next == std::string::npos || ++conversions > 1) {
            conversions = -1;
            break;
        }
        char buffer[64];
        if (conversion == 'd' || conversion == 'i') {
            std::snprintf(buffer, sizeof buffer, piece.c_str(), number);
        } else {
            // The unsigned conversions need an unsigned argument; a negative number shows its
            // wrapped value, so -1 under "%x" prints sixteen f digits.
            std::snprintf(buffer, sizeof buffer, piece.c_str(), static_cast<unsigned long long>(number));
        }
        out += buffer;
        i = next;
    }
    if (conversions != 1) {
        ENGINE_WARN("NumberPattern: \"%s\" needs exactly one integer conversion; used as it stands",
                    pattern.c_str());
        return pattern;
    }
    return out;
}

}  // namespace morvek
