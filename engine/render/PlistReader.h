// Reader of Apple XML property lists into engine::Value.
//
// Element mapping: <dict> -> ValueMap (a repeated key keeps the last value), <array> ->
// ValueVector, <string> -> text, <integer> -> int (unsigned or double when it does not fit),
// <real> -> double, <true/>/<false/> -> bool, <data> -> the base64-decoded bytes as text,
// <date> -> its ISO 8601 text unchanged. The root is the single value inside <plist>.
//
// Malformed input (bad XML, an unknown element, a key without a value, a number that does not
// parse, bad base64, nesting deeper than MAX_PLIST_DEPTH) gives nullopt and one log line naming
// the file and the line where the problem is.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace engine {

constexpr int MAX_PLIST_DEPTH = 256;

// Parses plist text; `nameForLog` names the source in the log line.
std::optional<Value> parsePlist(const std::string& text, const std::string& nameForLog);

// Reads a plist through FileUtils' search paths (or a full path); nullopt + one log line when the
// file is missing or malformed.
std::optional<Value> readPlistFile(const std::string& name);

}  // namespace engine
