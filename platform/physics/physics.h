// The physics service: the live colliders, trigger contacts, pointer hits and the canvas
// ray.
//
// Contacts (Phase::Contacts): when two 2D colliders of different objects begin to
// overlap and at least one of them is a trigger, every enabled component of each object
// gets onTriggerEnter(the other object); the object of the collider enabled first is
// told first. A pair is reported once per collider pair, not again while it overlaps,
// and again after the two have separated. Removing or disabling a collider, or deactivating or destroying its
// object, ends its contacts (enabled again while overlapping, it reports them again).
// Touching edges count as overlapping.
//
// Pointer hits (used by input routing):
//   SceneObject* o = physics().pointHit(worldPoint);
// gives the topmost object with a 2D collider (trigger or not) under the point: the
// highest sortingOrder of its SpriteRenderer (0 without one), and among equals the one
// later in hierarchy order.
//
// The canvas ray:
//   Vec2 uv; SceneObject* hit;
//   if (raycastQuad(input().pointerPosition(), 1 << paintLayer, uv, hit)) ...
// casts the main camera's ray through a screen point against the QuadCollider3Ds whose
// object's layer is in the mask, and gives the nearest hit's texture coordinate.
//
// Cost: colliders are listed when enabled, so nothing walks the scenes; world shapes are
// computed once per contact phase, pairs found by sort and sweep on x.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"

namespace gc {

class Physics : public Service {
 public:
  SceneObject* pointHit(Vec2 worldPoint) const;
  bool raycastQuad(Vec2 screenPoint, int layerMask, Vec2& uv, SceneObject*& hit) const;

  // The 2D colliders listed now (a removed one stays listed, skipped, until the end of
  // the frame).
  const std::vector<Collider2D*>& colliders() const { return live_; }
  // Collider pairs overlapping at the last contact phase.
  size_t contactCount() const { return touching_.size(); }

  void onPhase(Phase phase) override;

 private:
  friend class Collider2D;
  friend class QuadCollider3D;
  template <class T>
  static void listAdd(std::vector<T*>& list, T& item);
  template <class T>
  static void listRemove(std::vector<T*>& list, T& item);
  void add(Collider2D& c);
  void remove(Collider2D& c);
  void add(QuadCollider3D& q);
  void remove(QuadCollider3D& q);
  void findPairs();
  void reportContacts();

  struct Pair {
    uint64_t key;
    Collider2D* a;
    Collider2D* b;
  };
  std::vector<Collider2D*> live_;
  std::vector<QuadCollider3D*> quads_;
  uint32_t nextId_ = 1;
  // Scratch of the contact phase, kept to avoid allocating every frame.
  std::vector<WorldShape> shapes_;
  std::vector<Collider2D*> shapeOwners_;
  std::vector<uint32_t> order_, sweep_;
  std::vector<Pair> pairs_, entered_;
  std::vector<uint64_t> touching_, nowTouching_;  // sorted pair keys
};

inline Physics& physics() {
  return Engine::current().service<Physics>();
}

inline bool raycastQuad(Vec2 screenPoint, int layerMask, Vec2& uv, SceneObject*& hit) {
  return physics().raycastQuad(screenPoint, layerMask, uv, hit);
}

// Registers BoxCollider2D, CircleCollider2D and QuadCollider3D for scene files.
void registerPhysicsTypes(TypeRegistry& registry);

}  // namespace gc
