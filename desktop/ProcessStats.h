// Figures about this process that the report carries for the benchmarks.
#pragma once

#include <optional>

namespace desktop {

// The peak resident set of this process image, in MiB: VmHWM of /proc/self/status (a program
// started by exec counts from its own start, unlike a parent's wait4 figure, which may carry
// the parent's peak over a vfork-style spawn). Empty where /proc is not there.
std::optional<double> peakResidentMegabytes();

}  // namespace desktop
