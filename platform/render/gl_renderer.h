// The GPU half of the renderer: OpenGL ES 2.0 (WebGL 1 in the browser), one shader with
// two materials, one vertex buffer refilled each frame, one draw call per batch of the
// DrawList. Textures are uploaded when first drawn, whole and with their pixels, and then
// only their dirty rectangle; blending is premultiplied, straight textures are
// premultiplied as they go up, and indexed ones go up as indices and a palette, which the
// GPU draws into an RGBA texture (expanded here only where it cannot).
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
  // Makes the bound texture's image from all of t's pixels, RGBA premultiplied.
  void sendWhole(const Texture& t);
  // Sends a rectangle of an RGBA texture into the bound one, premultiplied (a straight
  // texture's, in staging_).
  void sendRect(const Texture& t, int x, int y, int w, int h);
  // An indexed texture's image drawn by the GPU from its indices and palette; false where
  // the GPU cannot (then nothing is drawn).
  bool expandOnGpu(const Texture& t);
  bool expandReady();
  static constexpr size_t kStagingBytes = 256 * 1024;
  std::vector<uint8_t> staging_;
  uint32_t program_ = 0, vbo_ = 0, ibo_ = 0;
  uint32_t expand_ = 0, quad_ = 0, fbo_ = 0;
  int locExpandSize_ = -1;
  bool expandTried_ = false, highFragments_ = false, fboChecked_ = false, fboWorks_ = false;
  int locTex_ = -1, locMode_ = -1, locTexSize_ = -1, locEdge_ = -1;
  int drawCalls_ = 0;
  size_t uploaded_ = 0;
  int indexCapacity_ = 0;
  uint32_t id_;  // which textures' GPU copies are this renderer's
};

}  // namespace gc
