#include "platform/data/reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace gc {

using nlohmann::json;

namespace {

// The text, or its start, cut before byte kMaxQuoted and never inside a UTF-8 character.
std::string_view start(std::string_view text) {
  if (text.size() <= kMaxQuoted) return text;
  size_t cut = kMaxQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // a continuation byte
  return text.substr(0, cut);
}

// Control characters written out as \xNN, so that a message cannot move a terminal's cursor
// or change its colours.
std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    const char* hex = "0123456789ABCDEF";
    out.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
  }
  return out;
}

std::string lengthNote(std::string_view text) {
  return " (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string shortQuote(std::string_view text) {
  std::string_view head = start(text);
  std::string out(1, '"');
  out += printable(head);
  if (head.size() == text.size()) return out.append(1, '"');
  return out.append("...\"").append(lengthNote(text));
}

std::string shortened(std::string_view text) {
  std::string_view head = start(text);
  std::string out = printable(head);
  if (head.size() == text.size()) return out;
  return out.append("...").append(lengthNote(text));
}

namespace {

void locate(std::string_view text, size_t offset, JsonError& error) {
  offset = std::min(offset, text.size());
  error.line = 1 + size_t(std::count(text.begin(), text.begin() + long(offset), '\n'));
  size_t lastNewline = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  error.column = lastNewline == std::string_view::npos ? offset + 1 : offset - lastNewline;
}

// The offset of the first bracket that opens a level deeper than maxDepth, or npos.
size_t tooDeepAt(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Builds the document as the library's own builder does, but keeps the first fault
// (with its place) instead of throwing it.
class Reader : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  Reader(json& out, std::string_view text, JsonError& error)
      : json_sax_dom_parser(out, false), text_(text), error_(error) {}

  template <class Exception>
  bool parse_error(size_t position, const std::string& token, const Exception& e) {
    // position counts the bytes read, the offending one included.
    if (e.id == 406) {  // a number beyond a double: told where it starts
      locate(text_, position > token.size() ? position - token.size() : 0, error_);
      error_.message = "number out of range: " + shortQuote(token);
      return false;
    }
    locate(text_, position ? position - 1 : 0, error_);
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while
    // parsing value - invalid literal; last read: 'x'": a person needs the part after " - ",
    // and the last read token can be as long as the file.
    size_t dash = what.find(" - ");
    std::string detail =
        dash != std::string::npos ? what.substr(dash + 3) : what.substr(what.rfind(": ") + 2);
    size_t last = detail.find("; last read: ");
    if (last != std::string::npos) detail = detail.substr(0, last) + "; last read: " + shortQuote(token);
    error_.message = "syntax error: " + detail;
    return false;
  }

 private:
  std::string_view text_;
  JsonError& error_;
};

}  // namespace

bool parseJson(std::string_view text, json& out, JsonError& error, int maxDepth) {
  out = json();
  if (size_t at = tooDeepAt(text, maxDepth); at != std::string_view::npos) {
    locate(text, at, error);
    error.message = "nested more than " + std::to_string(maxDepth) + " levels deep";
    return false;
  }
  try {
    Reader reader(out, text, error);
    if (json::sax_parse(text, &reader)) return true;
  } catch (const std::exception& e) {  // out of memory, say: the same answer, a bad file
    error = {0, 0, std::string("cannot be read: ") + e.what()};
  }
  out = json();
  return false;
}

FileRead readFile(const std::string& path, std::string& text, std::string& error, size_t maxBytes) {
  text.clear();
  // Non-blocking, so that opening a FIFO returns at once; reads of a regular file never block.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    error = std::strerror(errno);
    return FileRead::Failed;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    return FileRead::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    return FileRead::Failed;
  }
  if (size_t(st.st_size) > maxBytes) {
    error = "larger than " + std::to_string(maxBytes >> 20) + " MB";
    return FileRead::Failed;
  }
  text.reserve(size_t(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return FileRead::Failed;
    }
    if (n == 0) return FileRead::Ok;
    if (text.size() + size_t(n) > maxBytes) {  // it grew while being read
      error = "larger than " + std::to_string(maxBytes >> 20) + " MB";
      return FileRead::Failed;
    }
    text.append(buffer, size_t(n));
  }
}

}  // namespace gc
