#include "platform/render/gl_renderer.h"

#include <GLES2/gl2.h>

#include <stb/stb_image_write.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/log.h"
#include "platform/render/sprite.h"

namespace gc {

namespace {

// Positions arrive in clip space, so they pass through without a matrix.
const char* kVertex = R"(
attribute vec2 aPos;
attribute vec2 aUV;
attribute vec4 aColor;
varying vec2 vUV;
varying vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

const char* kFragment = R"(
precision mediump float;
// A canvas's texel positions need more than mediump's 11 bits where the GPU has them.
#ifdef GL_FRAGMENT_PRECISION_HIGH
#define TEXEL highp
#else
#define TEXEL mediump
#endif
uniform sampler2D uTex;
uniform int uMode;
uniform TEXEL vec2 uTexSize;
uniform float uEdge;
varying TEXEL vec2 vUV;
varying vec4 vColor;
// Texels are premultiplied. Alpha-one: a texel of alpha 1/255 or more is whole, in its
// straight colour (whole or none, so also premultiplied; blends of them stay so).
vec4 whole(vec2 uv) {
  vec4 t = texture2D(uTex, uv);
  return t.a >= 0.5 / 255.0 ? vec4(t.rgb / t.a, 1.0) : vec4(0.0);
}
void main() {
  vec4 t;
  if (uMode == 0) {
    t = texture2D(uTex, vUV);
  } else if (uMode == 1) {
    t = whole(vUV);
  } else {
    // Smooth alpha-one: the four nearest texels made whole first, then blended (so the
    // edge does not depend on how finely the GPU filters an alpha of 1/255), and the
    // blend's middle drawn as a soft contour rather than a blurred staircase. uEdge is
    // half the contour's ramp in blend units: 0.25 makes it half a texel wide, 0.5 a whole one.
    TEXEL vec2 p = vUV * uTexSize - 0.5;
    TEXEL vec2 f = fract(p);
    TEXEL vec2 c = (floor(p) + 0.5) / uTexSize, d = 1.0 / uTexSize;
    t = mix(mix(whole(c), whole(c + vec2(d.x, 0.0)), f.x),
            mix(whole(c + vec2(0.0, d.y)), whole(c + d), f.x), f.y);
    float cover = smoothstep(0.5 - uEdge, 0.5 + uEdge, t.a);
    t = t.a > 0.0 ? vec4(t.rgb / t.a * cover, cover) : vec4(0.0);
  }
  gl_FragColor = t * vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

// Draws an indexed texture's colours into an RGBA one: the index of the pixel under each
// fragment (exactly its centre: no filtering), and its colour from the 256 x 1 palette.
const char* kExpandVertex = R"(
attribute vec2 aPos;
void main() {
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

const char* kExpandFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uIndex;
uniform sampler2D uPalette;
uniform vec2 uSize;
void main() {
  float i = texture2D(uIndex, gl_FragCoord.xy / uSize).r;
  gl_FragColor = texture2D(uPalette, vec2(i * (255.0 / 256.0) + 0.5 / 256.0, 0.5));
}
)";

void nearestClamped() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// A program of the two shaders, or 0 with the compiler's words warned. Only the link's
// status is asked for (each question waits for the GPU, in a browser for its process).
GLuint link(const char* vertex, const char* fragment) {
  GLuint program = glCreateProgram();
  GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindAttribLocation(program, 0, "aPos");
  glBindAttribLocation(program, 1, "aUV");
  glBindAttribLocation(program, 2, "aColor");
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[512];
    for (GLuint sh : {vs, fs}) {
      GLint compiled = 0;
      glGetShaderiv(sh, GL_COMPILE_STATUS, &compiled);
      if (compiled) continue;
      glGetShaderInfoLog(sh, sizeof log, nullptr, log);
      warn(std::string("shader: ") + log);
    }
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    warn(std::string("shader program: ") + log);
    glDeleteProgram(program);
    program = 0;
  }
  glDeleteShader(vs);
  glDeleteShader(fs);
  return program;
}

// A smoothed canvas's soft edge is as wide on screen as a fortieth of a world unit on
// the 10-unit view (a 400th of the screen's height), whatever its texels' size: half a
// texel of the laptop's dust, which has 20 texels a unit, and a whole one of the phone's,
// with 40; a blend runs over one texel, so no edge is softer than that. The size of a
// texel on screen is the batch's first quad's (a canvas is one quad).
float canvasEdge(const DrawList& list, const Batch& b, int width, int height) {
  const Vertex* v = &list.vertices()[size_t(b.firstIndex / 6) * 4];
  auto texels = [&](const Vertex& from, const Vertex& to) {
    float px = std::hypot((to.x - from.x) * float(width) / 2, (to.y - from.y) * float(height) / 2);
    float tx =
        std::hypot((to.u - from.u) * float(b.texture->width()), (to.v - from.v) * float(b.texture->height()));
    return tx > 0 ? px / tx : 0.0f;
  };
  // Corners from the bottom left, counter-clockwise: along one side and up the other.
  float texelPixels = (texels(v[0], v[1]) + texels(v[0], v[3])) / 2;
  float edgePixels = float(height) / 400;
  if (texelPixels <= 0) return 0.25f;
  return std::clamp(edgePixels / texelPixels / 2, 0.25f, 0.5f);
}

}  // namespace

namespace {
// Every renderer takes its own number, by which a texture's gpu.owner tells whose context its copy
// lives in.
uint32_t g_nextRenderer = 1;
}

GlRenderer::GlRenderer() : id_(g_nextRenderer++) {
  program_ = link(kVertex, kFragment);
  locTex_ = glGetUniformLocation(program_, "uTex");
  locMode_ = glGetUniformLocation(program_, "uMode");
  locTexSize_ = glGetUniformLocation(program_, "uTexSize");
  locEdge_ = glGetUniformLocation(program_, "uEdge");
  GLuint b[2];
  glGenBuffers(2, b);
  vbo_ = b[0];
  ibo_ = b[1];
}

bool GlRenderer::expandReady() {
  if (expandTried_) return expand_ != 0;
  expandTried_ = true;
  expand_ = link(kExpandVertex, kExpandFragment);
  if (!expand_) return false;
  glUseProgram(expand_);
  glUniform1i(glGetUniformLocation(expand_, "uIndex"), 0);
  glUniform1i(glGetUniformLocation(expand_, "uPalette"), 1);
  locExpandSize_ = glGetUniformLocation(expand_, "uSize");
  GLint range[2] = {0, 0}, precision = 0;
  glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
  highFragments_ = precision >= 16;
  const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
  glGenBuffers(1, &quad_);
  glBindBuffer(GL_ARRAY_BUFFER, quad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glGenFramebuffers(1, &fbo_);
  return true;
}

GlRenderer::~GlRenderer() {
  GLuint b[2] = {vbo_, ibo_};
  glDeleteBuffers(2, b);
  glDeleteProgram(program_);
  if (expand_) {
    glDeleteProgram(expand_);
    glDeleteBuffers(1, &quad_);
    glDeleteFramebuffers(1, &fbo_);
  }
  // The textures' GPU copies go with the context.
}

void GlRenderer::upload(const Texture& ct) {
  auto& t = const_cast<Texture&>(ct);  // the GPU copy is the renderer's business
  GLint filter = t.filter() == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
  if (t.gpu.owner != id_) {
    GLuint name;
    glGenTextures(1, &name);
    t.gpu.owner = id_;
    t.gpu.name = name;
    t.gpu.filter = t.filter();
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    sendWhole(t);
    t.clearDirty();
    return;
  }
  if (!t.dirty()) return;
  glBindTexture(GL_TEXTURE_2D, t.gpu.name);
  if (t.filter() != t.gpu.filter) {
    t.gpu.filter = t.filter();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
  if (t.indexed()) {
    sendWhole(t);  // its pixels are never written: a new filter or alpha kind
  } else {
    sendRect(t, t.dirtyFirstColumn(), t.dirtyFirstRow(), t.dirtyLastColumn() - t.dirtyFirstColumn() + 1,
             t.dirtyLastRow() - t.dirtyFirstRow() + 1);
  }
  t.clearDirty();
}

void GlRenderer::sendWhole(const Texture& t) {
  // Every texture is made with its pixels (never allocated empty and filled after, which
  // a browser answers by clearing it first).
  const int w = t.width(), h = t.height();
  const size_t count = size_t(w) * h;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (t.indexed()) {
    if (expandOnGpu(t)) return;
    // No way to draw into the texture: expanded here, whole.
    PixelBuffer rgba = allocatePixels(count * 4);
    t.getPixels(0, 0, w, h, rgba.get());
    if (!t.premultiplied()) premultiplyAlpha(rgba.get(), count);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.get());
    uploaded_ += count * 4;
    return;
  }
  uploaded_ += count * 4;
  if (t.premultiplied()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixel(0, 0));
    return;
  }
  PixelBuffer rgba = allocatePixels(count * 4);
  std::memcpy(rgba.get(), t.pixel(0, 0), count * 4);
  premultiplyAlpha(rgba.get(), count);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.get());
}

void GlRenderer::sendRect(const Texture& t, int x, int first, int w, int rows) {
  uploaded_ += size_t(rows) * w * 4;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (t.premultiplied() && w == t.width()) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, t.pixel(0, first));
    return;
  }
  // Gathered (a rectangle narrower than the texture) and premultiplied a band of rows at a
  // time, so the staging stays small however large the rectangle.
  int band = std::max(1, int(kStagingBytes / (size_t(w) * 4)));
  for (int y = first; y < first + rows; y += band) {
    int n = std::min(band, first + rows - y);
    size_t count = size_t(n) * w;
    if (staging_.size() < count * 4) staging_.resize(count * 4);
    t.getPixels(x, y, w, n, staging_.data());
    if (!t.premultiplied()) premultiplyAlpha(staging_.data(), count);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, n, GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
  }
}

bool GlRenderer::expandOnGpu(const Texture& t) {
  // The indices go up as they are kept, a byte a pixel, with the 256 colours beside them,
  // and the GPU draws their colours into the RGBA texture: a quarter of the bytes sent,
  // and nothing expanded here.
  const int w = t.width(), h = t.height();
  if (!expandReady()) return false;
  if (!highFragments_ && std::max(w, h) > 1024) return false;  // pixel centres need more than mediump
  GLint maxSize = 0, maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  if (w > maxSize || h > maxSize || w > maxViewport[0] || h > maxViewport[1]) return false;

  std::array<uint8_t, 256 * 4> colours;
  std::memcpy(colours.data(), t.palette()->data(), colours.size());
  if (!t.premultiplied()) premultiplyAlpha(colours.data(), 256);

  GLuint src[2];
  glGenTextures(2, src);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, src[1]);
  nearestClamped();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, colours.data());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, src[0]);
  nearestClamped();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, t.indices());

  // The target: made at its size and drawn whole at once.
  glBindTexture(GL_TEXTURE_2D, t.gpu.name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.gpu.name, 0);
  // An RGBA texture can always be drawn into: asked once (the question waits for the GPU).
  if (!fboChecked_) {
    fboChecked_ = true;
    fboWorks_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  bool ok = fboWorks_;
  if (ok) {
    glViewport(0, 0, w, h);
    glDisable(GL_BLEND);
    glUseProgram(expand_);
    glUniform2f(locExpandSize_, float(w), float(h));
    glBindTexture(GL_TEXTURE_2D, src[0]);
    glBindBuffer(GL_ARRAY_BUFFER, quad_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    uploaded_ += size_t(w) * h + 256 * 4;
  }
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteTextures(2, src);
  glBindTexture(GL_TEXTURE_2D, t.gpu.name);
  return ok;
}

void GlRenderer::draw(const DrawList& list, int width, int height, Color clear) {
  drawCalls_ = 0;
  uploaded_ = 0;
  // Textures that went since the last frame (a stage's canvases): free their GPU copies.
  // One renderer draws at a time, so copies of any other went with its context.
  bool deleted = false;
  for (const ReleasedGpuTexture& r : releasedGpuTextures())
    if (r.owner == id_) {
      GLuint name = r.name;
      glDeleteTextures(1, &name);
      deleted = true;
    }
  releasedGpuTextures().clear();
#if defined(__GLIBC__)
  // A driver that keeps textures in the process's memory (a software one) frees them into
  // glibc's heap, which keeps freed pages: give them back, as the resources do when a
  // scene's sheets go (which is a frame before their GPU copies do).
  if (deleted) {
    glFinish();
    malloc_trim(0);
  }
#else
  (void)deleted;
#endif
  // Uploads first: an indexed texture is drawn into its RGBA copy with a viewport of its own.
  for (const Texture* t : list.textures()) upload(*t);
  glViewport(0, 0, width, height);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClear(GL_COLOR_BUFFER_BIT);
  if (list.batches().empty()) return;

  int quads = list.quadCount();
  if (quads * 6 > indexCapacity_) {
    // Indices are 16-bit (all WebGL 1 has): quads past 16384 start a new index base per batch.
    indexCapacity_ = std::min(quads, 16384) * 6;
    std::vector<uint16_t> idx(static_cast<size_t>(indexCapacity_));
    for (int q = 0; q < indexCapacity_ / 6; ++q) {
      uint16_t b = uint16_t(q * 4);
      uint16_t v[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
      std::copy(v, v + 6, idx.begin() + q * 6);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  }
  glUseProgram(program_);
  glUniform1i(locTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices().size() * sizeof(Vertex)), list.vertices().data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  // The attribute pointers, set once when every quad fits the 16-bit index buffer (each
  // batch then starts at its own place in it), else per chunk of a batch.
  auto pointAttributesAt = [](int firstQuad) {
    // Offsets into the bound buffer, as GL takes them: integers, not pointer arithmetic.
    size_t base = size_t(firstQuad) * 4 * sizeof(Vertex);
    auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(16));
  };
  const bool oneBase = quads * 6 <= indexCapacity_;
  if (oneBase) pointAttributesAt(0);
  int mode = -1;
  GLuint bound = 0;
  for (const Batch& b : list.batches()) {
    if (b.texture->gpu.name != bound) {
      bound = b.texture->gpu.name;
      glBindTexture(GL_TEXTURE_2D, bound);
    }
    // Alpha-one canvases with linear filtering are smoothed in the shader (mode 2).
    int m = b.material == Material::Normal ? 0 : b.texture->filter() == TextureFilter::Nearest ? 1 : 2;
    if (m != mode) {
      mode = m;
      glUniform1i(locMode_, mode);
    }
    if (mode == 2) {
      glUniform2f(locTexSize_, float(b.texture->width()), float(b.texture->height()));
      glUniform1f(locEdge_, canvasEdge(list, b, width, height));
    }
    int firstQuad = b.firstIndex / 6, count = b.indexCount / 6;
    if (oneBase) {
      glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(size_t(b.firstIndex) * sizeof(uint16_t)));
      ++drawCalls_;
      continue;
    }
    // Draw in chunks that fit the 16-bit index buffer, rebasing the attribute pointers.
    while (count > 0) {
      int n = std::min(count, indexCapacity_ / 6);
      pointAttributesAt(firstQuad);
      glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, nullptr);
      ++drawCalls_;
      firstQuad += n;
      count -= n;
    }
  }
}

// OpenGL returns the bottom row first; the copy reverses the rows so the result starts at the top.
// With height 3, output row 0 is read row 2.
std::vector<uint8_t> GlRenderer::readPixels(int width, int height) const {
  std::vector<uint8_t> px(size_t(width) * height * 4), out(px.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  for (int y = 0; y < height; ++y)
    std::copy_n(px.data() + size_t(height - 1 - y) * width * 4, size_t(width) * 4,
                out.data() + size_t(y) * width * 4);
  return out;
}

bool GlRenderer::screenshot(const std::string& path, int width, int height) const {
  std::vector<uint8_t> px = readPixels(width, height);
  // Blending can leave alpha below 1 in the frame, which would make the saved picture see-through.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return stbi_write_png(path.c_str(), width, height, 4, px.data(), width * 4) != 0;
}

}  // namespace gc
