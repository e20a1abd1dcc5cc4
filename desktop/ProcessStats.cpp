/*
 * Reads this process's peak memory from the Linux status file by scanning for one field and
 * converting its figure to MiB.
 */
#include "desktop/ProcessStats.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace desktop {

namespace {
constexpr const char* STATUS_FILE = "/proc/self/status";
constexpr const char* PEAK_FIELD = "VmHWM:";
constexpr double KIB_PER_MIB = 1024.0;
}  // namespace

std::optional<double> peakResidentMegabytes() {
    std::ifstream in(STATUS_FILE);
    std::string line;
    const std::string field = PEAK_FIELD;
    while (std::getline(in, line)) {
        if (line.compare(0, field.size(), field) != 0) continue;
        // "VmHWM:    123456 kB"
        char* end = nullptr;
        const double kib = std::strtod(line.c_str() + field.size(), &end);
        // An unmoved `end` means no number followed the field. Otherwise 123456 kB gives 123456 /
        // 1024 = 120.5625.
        if (end == line.c_str() + field.size() || kib <= 0.0) return std::nullopt;
        return kib / KIB_PER_MIB;
    }
    return std::nullopt;
}

}  // namespace desktop
