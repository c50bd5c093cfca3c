#pragma once
// JSON as the tool reads and writes it. Documents are nlohmann's ordered_json, so keys keep their
// insertion order and a dump written twice from the same state is byte-for-byte the same. The text
// is written here rather than by the library: people read dumps, so short arrays of scalars
// (frames, transforms, colours) stay on one line and numbers are rounded to a millionth.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace sim {

using Json = nlohmann::ordered_json;

namespace json {

// Rounded to a millionth and written in the shortest form, so geometry computed in floats prints
// as the values a reader expects (0.7, not 0.69999998807907104); "null" for what is not finite.
std::string formatNumber(double n);
std::string quote(std::string_view s);
// `indent` 0 writes everything on one line without spaces.
std::string write(const Json& v, int indent = 2);

// Parses one JSON value filling the whole text; on failure returns nothing and sets `error`.
// Nesting is limited, so a hostile value cannot exhaust the stack of whoever walks it.
std::optional<Json> parse(std::string_view text, std::string* error = nullptr);

}  // namespace json
}  // namespace sim
