// The renderer's CPU half: walks the loaded scenes and builds this frame's vertices and
// batches, ready for a GPU to draw. It owns no GPU state, so it runs (and is measured)
// without one.
//
//   DrawList list;
//   list.build(engine, camera());   // world sprites and particles by sorting order, then the UI
//   for (const Batch& b : list.batches()) ... draw b.indexCount indices from b.firstIndex
//
// Vertices are in clip space (-1..1, y up), so the GPU half needs no matrices. A batch
// is a run of quads that share a texture and a material: one draw call each.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"

namespace gc {

class Ads;
class ParticleSystem;
class RectTransform;
class Resources;

// The font texts use when they name none.
inline constexpr const char* kDefaultFont = "Comfortaa-Bold";

struct Vertex {
  float x, y;      // clip space
  float u, v;      // texture coordinates, (0, 0) at the texture's first byte row
  uint32_t color;  // RGBA8, r in the lowest byte
};

struct Batch {
  const Texture* texture;
  Material material;
  int firstIndex;
  int indexCount;
};

class DrawList {
 public:
  void build(const Engine& engine, const Camera& camera);
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<Batch>& batches() const { return batches_; }
  int quadCount() const { return int(vertices_.size() / 4); }
  // Textures that this frame draws; a GPU half uploads the dirty ones first.
  const std::vector<const Texture*>& textures() const { return textures_; }

  // Adds one quad, corners given counter-clockwise from the bottom left.
  void addQuad(const Texture* texture, Material material, const float corners[8], const float uv[4],
               uint32_t color);

 private:
  struct Item {
    int order;     // sorting order
    int sequence;  // hierarchy order, for ties
    const void* what;
    uint8_t kind;
  };
  void collect(const SceneObject& o, int& sequence);
  void emitItem(const Item& item, const Camera& camera);
  void emitParticles(const ParticleSystem& ps, const Camera& camera);
  void emitUI(const RectTransform& rect, const Camera& camera, float uiScale, Resources* res);
  void emitHouseAds(const Ads& ads, const Engine& engine, const Camera& camera);

  std::vector<Item> items_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<const Texture*> textures_;
  std::shared_ptr<Texture> white_;  // plain colour panels
};

uint32_t packColor(float r, float g, float b, float a);

}  // namespace gc
