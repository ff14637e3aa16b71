// Reading what comes from outside the program (scene files, stored settings, scenarios,
// the command line) within bounds, and quoting it in messages.
//
//   nlohmann::json doc;
//   JsonError e;
//   if (!parseJson(text, doc, e)) report(e.line, e.column, e.message);  // never throws
//   warn("unknown key " + shortQuote(key));  // a 10 MB key is quoted by its first characters
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gc {

// Deeper JSON is refused: everything that walks a document afterwards recurses.
inline constexpr int kMaxJsonDepth = 100;
// Messages quote at most this many bytes of a value.
inline constexpr size_t kMaxQuoted = 48;

// The text in double quotes; a longer one is cut to its first kMaxQuoted bytes (never
// inside a UTF-8 character) and followed by its length: "abc..." (1000000 bytes).
// Control characters are written as \xNN.
std::string shortQuote(std::string_view text);
// The same without the quotes: the text, or its start, "..." and its length.
std::string shortened(std::string_view text);

struct JsonError {
  size_t line = 0, column = 0;  // from 1
  std::string message;          // "syntax error: ...", "number out of range: ...", ...
  // "FILE:LINE:COLUMN: message"
  std::string in(const std::string& file) const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
  }
};

// Parses JSON text into out. On any fault (syntax, a number no double holds, nesting
// deeper than maxDepth) returns false and says where and what; throws nothing.
bool parseJson(std::string_view text, nlohmann::json& out, JsonError& error, int maxDepth = kMaxJsonDepth);

// The largest data file read: far above any the game ships.
inline constexpr size_t kMaxFileBytes = size_t(16) << 20;

enum class FileRead { Ok, Missing, Failed };
// Reads a whole regular file without ever blocking: a FIFO, a device or a folder at the
// path fails at once, as does a file over maxBytes. Missing: no such file (or a path
// through one). Failed: why in error ("not a regular file", "larger than 16 MB", ...).
FileRead readFile(const std::string& path, std::string& text, std::string& error,
                  size_t maxBytes = kMaxFileBytes);

}  // namespace gc
