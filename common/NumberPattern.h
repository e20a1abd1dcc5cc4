// Fills a printf-style name pattern that holds one integer conversion ("run_%d.png",
// "BestScore_StageNumber_%d", "frame_%02d"). Patterns come from compiled-in tables, but the
// pattern is checked all the same, so a stray "%s" cannot read a missing argument.
#pragma once

#include <string>

namespace morvek {

// The pattern with its one integer conversion (d, i, u, x, X or o, with optional flags, width,
// precision and length) replaced by `number`; "%%" stands for '%'. A pattern with no
// conversion, more than one, or a non-integer one is returned unchanged after one log line.
std::string formatNumberPattern(const std::string& pattern, long long number);

}  // namespace morvek
