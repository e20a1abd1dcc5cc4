// Headless command scripts.
#include <optional>

#include "desktop/Script.h"
#include "fuzz/FuzzInput.h"

// Text that does not parse ends the run early; otherwise each command's kind and time go through
// the look-ups, whose results are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    desktop::ScriptError error;
    const std::optional<desktop::Script> script = desktop::parseScript(fuzz::asText(data, size), error);
    if (!script) return 0;
    for (const desktop::ScriptCommand& command : script->commands) {
        (void)desktop::scriptKindName(command.kind);
        (void)desktop::frameForTime(command.time);
    }
    return 0;
}
