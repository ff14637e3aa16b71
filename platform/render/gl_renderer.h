// The GPU half of the renderer: OpenGL ES 2.0 (WebGL 1 in the browser), one shader with
// two materials, one vertex buffer refilled each frame, one draw call per batch of the
// DrawList. Textures are uploaded when first drawn and then only their dirty rows;
// blending is premultiplied, straight textures are premultiplied and indexed ones
// expanded as they go up.
//
//   GlRenderer gl;          // needs a current GL context
//   gl.draw(list, w, h);    // clears, draws every batch
//   gl.readPixels(...) / gl.screenshot("shot.png")
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"

namespace gc {

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void draw(const DrawList& list, int width, int height, Color clear);
  int drawCalls() const { return drawCalls_; }
  // Bytes of texture data sent to the GPU by the last draw.
  size_t uploadedBytes() const { return uploaded_; }
  // RGBA pixels of the framebuffer, rows from the top.
  std::vector<uint8_t> readPixels(int width, int height) const;
  bool screenshot(const std::string& path, int width, int height) const;

 private:
  void upload(const Texture& t);
  // Sends rows first.. of the bound texture as the GPU takes them: RGBA, premultiplied
  // (an indexed texture's are expanded, a straight one's premultiplied, in staging_).
  void sendRows(const Texture& t, int first, int rows);
  static constexpr size_t kStagingBytes = 256 * 1024;
  std::vector<uint8_t> staging_;
  uint32_t program_ = 0, vbo_ = 0, ibo_ = 0;
  int locTex_ = -1, locMode_ = -1, locTexSize_ = -1;
  int drawCalls_ = 0;
  size_t uploaded_ = 0;
  int indexCapacity_ = 0;
  uint32_t id_;  // which textures' GPU copies are this renderer's
};

}  // namespace gc
