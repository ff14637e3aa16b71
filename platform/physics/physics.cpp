/*
 * Answers pointer and canvas ray queries from lists of enabled colliders, and in the Contacts
 * phase tells objects which 2D colliders have begun to touch. Contacts pass through two steps that
 * must run in order: a sweep collects the touching pairs sorted by key, then a comparison with the
 * keys of the previous Contacts phase picks out the new ones. The lists hold plain pointers, so a
 * collider has to be removed from them before it goes away; its disable hook does that.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "platform/core/order.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"

namespace gc {

namespace {

// The smaller id goes in the high half, so ids 2 and 5 give the same key in either order, and
// sorted keys run by the earlier id first.
uint64_t pairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// An object without a sprite counts as order 0: above negative orders, below positive ones.
int sortingOrderOf(const SceneObject& o) {
  const SpriteRenderer* r = o.get<SpriteRenderer>();
  return r ? r->sortingOrder : 0;
}

// Hands a contact to every enabled component of `to`; a handler may disable or remove
// anything, so each component is checked as it comes. Components added meanwhile wait
// for the next contact.
void tellEnter(SceneObject& to, SceneObject& other) {
  size_t n = to.components().size();
  for (size_t i = 0; i < n && i < to.components().size(); ++i) {
    Component& c = *to.components()[i];
    if (c.isActiveAndEnabled()) c.onTriggerEnter(other);
  }
}

}  // namespace

// ---- the lists ----

template <class T>
void Physics::listAdd(std::vector<T*>& list, T& item) {
  // A second entry for the same item would outlive listRemove, which clears only the one slot.
  if (item.slot_ >= 0) return;
  item.slot_ = int(list.size());
  list.push_back(&item);
}

template <class T>
void Physics::listRemove(std::vector<T*>& list, T& item) {
  if (item.slot_ < 0) return;
  assert(list[size_t(item.slot_)] == &item);
  // The last item fills the gap, so removal needs no shifting but changes the order: taking A from
  // A, B, C leaves C, B. Results should not depend on list order.
  list[size_t(item.slot_)] = list.back();
  list[size_t(item.slot_)]->slot_ = item.slot_;
  list.pop_back();
  // Has to come after the slot update above, which writes to this same item when it is the last in
  // the list.
  item.slot_ = -1;
}

void Physics::add(Collider2D& c) {
  // Pair keys are built from ids, so a fresh id matches no key remembered from before, and a
  // contact that still exists is reported again.
  c.id_ = nextId_++;
  listAdd(live_, c);
}
void Physics::remove(Collider2D& c) {
  listRemove(live_, c);
}
void Physics::add(QuadCollider3D& q) {
  listAdd(quads_, q);
}
void Physics::remove(QuadCollider3D& q) {
  listRemove(quads_, q);
}

// ---- pointer hits ----

SceneObject* Physics::pointHit(Vec2 p) const {
  // The highest sorting order wins, and a tie goes to the object later in the hierarchy, whatever
  // the order of the list.
  SceneObject* best = nullptr;
  int bestOrder = 0;
  std::vector<uint32_t> bestPath, path;
  for (Collider2D* c : live_) {
    if (c->removed() || !c->containsPoint(p)) continue;
    SceneObject* o = &c->object();
    // Another collider of the current best object cannot change the result.
    if (o == best) continue;
    int order = sortingOrderOf(*o);
    if (best && order < bestOrder) continue;
    if (best && order == bestOrder) {
      // Paths are worked out only for ties; an empty one means the current best has none yet.
      if (bestPath.empty()) hierarchyPath(*best, bestPath);
      hierarchyPath(*o, path);
      if (!hierarchyBefore(bestPath, path)) continue;
      bestPath.swap(path);
    } else {
      // The old path belongs to the object being replaced and must not enter a later tie.
      bestPath.clear();
    }
    best = o;
    bestOrder = order;
  }
  return best;
}

// ---- the canvas ray ----

bool Physics::raycastQuad(Vec2 screenPoint, int layerMask, Vec2& uv, SceneObject*& hit) const {
  Vec3 origin, direction;
  camera().screenRay(screenPoint, origin, direction);
  float nearest = std::numeric_limits<float>::infinity();
  hit = nullptr;
  for (QuadCollider3D* q : quads_) {
    if (q->removed()) continue;
    int layer = q->object().layer;
    // Shifting by a negative count or by 32 and more is undefined, so such layers never match.
    // Layer 3 passes with mask 8, as 8 >> 3 is 1.
    if (layer < 0 || layer > 31 || !((uint32_t(layerMask) >> layer) & 1u)) continue;
    float d;
    Vec2 at;
    // The nearest quad wins; uv stays untouched when no quad is hit.
    if (q->raycast(origin, direction, d, at) && d < nearest) {
      nearest = d;
      uv = at;
      hit = &q->object();
    }
  }
  return hit != nullptr;
}

// ---- contacts ----

void Physics::onPhase(Phase phase) {
  if (phase != Phase::Contacts) return;
  // All pairs are gathered before the first handler runs, so handlers that change the collider
  // list cannot disturb the sweep.
  findPairs();
  reportContacts();
}

void Physics::findPairs() {
  // Both lists share one index, which order_ and sweep_ hold, so they must be filled together.
  shapes_.clear();
  shapeOwners_.clear();
  for (Collider2D* c : live_) {
    if (c->removed()) continue;
    shapes_.push_back(c->worldShape());
    shapeOwners_.push_back(c);
  }
  order_.resize(shapes_.size());
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::sort(order_.begin(), order_.end(),
            [&](uint32_t a, uint32_t b) { return shapes_[a].min.x < shapes_[b].min.x; });

  // Sweep along x: `sweep_` holds the shapes whose x range still reaches the current one.
  pairs_.clear();
  sweep_.clear();
  for (uint32_t i : order_) {
    const WorldShape& s = shapes_[i];
    Collider2D* ci = shapeOwners_[i];
    size_t keep = 0;
    for (uint32_t j : sweep_) {
      const WorldShape& t = shapes_[j];
      // Shapes come sorted by left edge, so one that ends before this one starts cannot reach any
      // later one either. With x ranges 0..2, 1..4 and 3..5, the third drops the first and is
      // tested against the second.
      if (t.max.x < s.min.x) continue;
      // Kept before the filters below: a shape that fails them against this one may still meet a
      // later one.
      sweep_[keep++] = j;
      Collider2D* cj = shapeOwners_[j];
      if (!ci->isTrigger && !cj->isTrigger) continue;
      if (&ci->object() == &cj->object()) continue;
      if (t.max.y < s.min.y || s.max.y < t.min.y) continue;
      if (!overlaps(s, t)) continue;
      bool iFirst = ci->id_ < cj->id_;
      pairs_.push_back({pairKey(ci->id_, cj->id_), iFirst ? ci : cj, iFirst ? cj : ci});
    }
    sweep_.resize(keep);
    sweep_.push_back(i);
  }
  // The comparison in reportContacts walks both key lists once and needs this order, which also
  // fixes the order of the calls.
  std::sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
}

void Physics::reportContacts() {
  // New pairs are those not touching at the last phase; both lists are sorted by key.
  entered_.clear();
  nowTouching_.clear();
  auto last = touching_.begin();
  for (const Pair& p : pairs_) {
    nowTouching_.push_back(p.key);
    while (last != touching_.end() && *last < p.key) ++last;
    // With 3, 7, 9 touching before and 3, 8, 9 now, only 8 is new; 7 is passed over and forgotten,
    // so it would count as new if it came back.
    if (last == touching_.end() || *last != p.key) entered_.push_back(p);
  }
  // Includes pairs whose handlers are skipped below; they are not reported later unless they part
  // and touch again.
  touching_.swap(nowTouching_);
  // A handler may disable, remove or destroy anything: check both sides before each call.
  for (const Pair& p : entered_) {
    if (!p.a->isActiveAndEnabled() || !p.b->isActiveAndEnabled()) continue;
    tellEnter(p.a->object(), p.b->object());
    if (!p.a->isActiveAndEnabled() || !p.b->isActiveAndEnabled()) continue;
    tellEnter(p.b->object(), p.a->object());
  }
}

// ---- scene files ----

void registerPhysicsTypes(TypeRegistry& r) {
  r.add<BoxCollider2D>("BoxCollider2D", TypeKind::Part)
      .field("size", &BoxCollider2D::size)
      .field<Vec2>("offset", &BoxCollider2D::offset)
      .field<bool>("isTrigger", &BoxCollider2D::isTrigger)
      .validate([](BoxCollider2D& b) {
        if (b.size.x < 0 || b.size.y < 0) throw FieldError("size: must not be negative");
      });
  r.add<CircleCollider2D>("CircleCollider2D", TypeKind::Part)
      .field("radius", &CircleCollider2D::radius)
      .field<Vec2>("offset", &CircleCollider2D::offset)
      .field<bool>("isTrigger", &CircleCollider2D::isTrigger)
      .validate([](CircleCollider2D& c) {
        if (c.radius < 0) throw FieldError("radius: must not be negative");
      });
  r.add<QuadCollider3D>("QuadCollider3D", TypeKind::Part)
      .field("size", &QuadCollider3D::size)
      .validate([](QuadCollider3D& q) {
        // The ray test divides by the size, so zero is refused here, while boxes and circles
        // accept it.
        if (q.size.x <= 0 || q.size.y <= 0) throw FieldError("size: must be positive");
      });
}

}  // namespace gc
