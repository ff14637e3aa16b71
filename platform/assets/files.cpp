/*
 * Both overloads go through one template, so text and byte buffers treat errors alike.
 */
#include "platform/assets/files.h"

#include <cstdio>

namespace gc {

namespace {

template <class Bytes>
bool readInto(const std::string& file, Bytes& out) {
  out.clear();
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  // An empty file skips the read and still succeeds, so the return value alone tells it from an
  // unreadable one.
  if (ok && size > 0) {
    out.resize(size_t(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  // A short read must not leave partial bytes behind.
  if (!ok) out.clear();
  return ok;
}

}  // namespace

bool readWholeFile(const std::string& file, std::string& out) {
  return readInto(file, out);
}

bool readWholeFile(const std::string& file, std::vector<unsigned char>& out) {
  return readInto(file, out);
}

}  // namespace gc
