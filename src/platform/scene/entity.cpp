/*
 * Keeps the entity hierarchy consistent: who is whose child, which entities count as active, and
 * where each one stands in the world. Transforms are lazy. A change of local transform or parent
 * marks the subtree stale and informs watchers, and the next read recomputes the stale ancestors
 * first, then the entity. Staleness only ever spans whole subtrees, which is what lets the marking
 * walk stop early. Active flags are pushed down eagerly instead, and the world is told once the
 * whole subtree has been refreshed.
 */
#include "platform/scene/entity.h"

#include <algorithm>

#include "platform/scene/world.h"

namespace eng {

Entity::Entity(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Entity::~Entity() = default;

void Entity::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    const bool was = activeInHierarchy_;
    // The whole subtree's flags are settled before the world hears of the change. Under an
    // inactive parent the effective flag stays false, so only activeSelf_ changes and the world is
    // not called.
    refreshActiveInHierarchy(parentActive);
    if (was == activeInHierarchy_) return;
    if (activeInHierarchy_)
        world_->onActivated(*this);
    else
        world_->onDeactivated(*this);
}

void Entity::refreshActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (Component* c : components_) c->refreshActiveAndEnabled();
    for (Entity* c : children_) c->refreshActiveInHierarchy(activeInHierarchy_);
}

void Entity::setParent(Entity* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (Entity* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read while the old parent is still attached; once parent_ changes, these values can no
    // longer be worked out.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    auto& roots = world_->roots_;
    if (parent_) {
        auto& sib = parent_->children_;
        // Relies on parent_ and the parent's children_ agreeing: the search must succeed, since
        // erasing end() is undefined. The roots list below does tolerate a missing entry.
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else {
        auto it = std::find(roots.begin(), roots.end(), this);
        if (it != roots.end()) roots.erase(it);
    }
    parent_ = parent;
    markWorldDirtySlow();
    if (parent_)
        parent_->children_.push_back(this);
    else
        roots.push_back(this);
    if (parent_ && parent_->changesWatched_) world_->noteWatchedChange(*parent_);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // Undoes the parent's scale per axis: a world scale of 6 under a parent scale of 2 stores
        // 3. Where the parent's scale is 0 no local value could restore it, so the world value is
        // stored as it is.
        setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    // Left until last so that hooks run by an activation see the new parent and the final
    // placement.
    const bool was = activeInHierarchy_;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    if (was != activeInHierarchy_) {
        if (activeInHierarchy_)
            world_->onActivated(*this);
        else
            world_->onDeactivated(*this);
    }
}

// Takes the first live child of each name and never backtracks: with two children "A", "A/B" looks
// for B under the first only. An empty path yields this entity, and "A/" yields A.
Entity* Entity::find(std::string_view path) const {
    const Entity* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Entity* next = nullptr;
        for (Entity* c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Entity*>(cur);
}

// Starts with the root's own name, whereas find() starts below the entity it is called on, so this
// result is not a path to hand to root().find().
std::string Entity::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

Entity& Entity::root() {
    Entity* e = this;
    while (e->parent_) e = e->parent_;
    return *e;
}

void Entity::watchTransform() {
    if (transformWatched_) return;
    transformWatched_ = true;
    // Room for the whole list now, while the watcher is set up: otherwise
    // the first frame in which a watched entity moves would allocate.
    world_->watchedMoves_.reserve(World::kMaxWatchedMoves);
}

void Entity::markWorldDirtySlow() {
    ++world_->transformEpoch_;
    if (transformWatched_) world_->noteWatchedMove(*this);
    if (changesWatched_) world_->noteWatchedChange(*this);
    worldDirty_ = true;
    if (hooksWaitForMove_) world_->resumeHooksOnMove(*this);
    // Children already stale are skipped together with their subtrees.
    for (Entity* c : children_) c->markWorldDirty();
}

void Entity::updateWorldSlow() const {
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        // The same arithmetic as composing through the parents on every read
        // did, so cached and recomputed transforms agree to the bit.
        parent_->updateWorld();
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
    }
    // Counts from 1 on the first computation, so a matrixVersion_ of 0 never matches a computed
    // transform.
    ++worldVersion_;
    worldDirty_ = false;
}

Vec3 Entity::transformPoint(Vec3 local) const { return position() + rotation() * (lossyScale() * local); }

// Inverts transformPoint by undoing its steps in reverse: translation, rotation, scale. With the
// entity at x = 10 and scale 2, unrotated, world x = 12 gives local 1. An axis of scale 0 gives 0
// instead of dividing by zero.
Vec3 Entity::inverseTransformPoint(Vec3 world) const {
    const Vec3 s = lossyScale();
    const Vec3 v = glm::inverse(rotation()) * (world - position());
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Entity::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

// World rotation is parent * local, so the parent's inverse must be applied on the left.
void Entity::setRotation(Quat q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

Mat4 Entity::localToWorldMatrix() const {
    // Kept with the world transform it was made from: the renderer asks for
    // every mesh's matrix every frame, and most meshes stand still.
    updateWorld();
    if (matrixVersion_ == worldVersion_) return worldMatrix_;
    Mat4 m = glm::mat4_cast(worldRotation_);
    // Scaling the columns of the rotation applies scale before rotation, matching transformPoint.
    m[0] *= worldScale_.x;
    m[1] *= worldScale_.y;
    m[2] *= worldScale_.z;
    m[3] = Vec4(worldPosition_, 1.0f);
    worldMatrix_ = m;
    matrixVersion_ = worldVersion_;
    return m;
}

}  // namespace eng
