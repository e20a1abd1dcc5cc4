// The children of one node, kept for the question the stage asks every frame: which children's
// boxes end at or left of x (right edge in the parent's space)? The answer costs in proportion
// to the children that move and to the children it returns, not to all children.
//
// A child is either moving (looked at on every query) or resting: one whose geometry stayed the
// same through REST_QUERIES queries is armed (Node::armGeometryReport) and filed in a list sorted
// by its box's right edge, so a query reads only the front of that list. A moving child whose
// shape (Node::getShapeVersion) is the one of its last worked-out box has only moved: its right
// edge is then that box's edge shifted by the move, up to rounding, and while that shift stays
// clearly right of x the box is not worked out again. A child whose shape changes from query to
// query (turning, growing) and whose anchor lies in its content has a box that reaches at least
// its position, and is judged by that while the position stays clearly right of x. The bounds
// only skip children that are surely not to be handed out; every other answer comes from the
// full box.
// Invariant: every child of the owner is in exactly one of the two lists, and a resting child is
// armed and has the box it was filed under. The index is the owner's ChildWatch and keeps the
// invariant from it: a child that arrives is moving, one that leaves is dropped, a resting child
// whose geometry changes goes back to moving. A child whose right edge is NaN never rests (it is
// at or left of no x).
//
// Life cycle: attach(owner) once (every present child starts moving); detach, or the index's
// destruction, lets the owner go, so the index may be a member of its owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/Node.h"

namespace morvek {

class RightEdgeIndex final : public engine::ChildWatch {
public:
    // Queries a child must sit through unchanged before it is filed. Shorter keeps fewer still
    // children on the moving list; longer files and takes out again fewer children that move
    // now and then. On the dense first stage 8 costs less than 30 (a third less in all).
    static constexpr uint32_t REST_QUERIES = 8;

    RightEdgeIndex() = default;
    RightEdgeIndex(const RightEdgeIndex&) = delete;
    RightEdgeIndex& operator=(const RightEdgeIndex&) = delete;
    ~RightEdgeIndex() { detach(); }

    // Becomes `owner`'s watch; the owner must have none (it keeps one watch).
    void attach(engine::Node* owner);
    // Stops watching and disarms the resting children; nothing when not attached.
    void detach();
    engine::Node* owner() const { return owner_; }

    // Appends to `out`, in no set order and each once, every child whose box's getMaxX() <= x.
    void collectAtOrLeftOf(float x, std::vector<engine::Node*>& out);

    std::size_t movingCount() const { return moving_.size(); }
    std::size_t restingCount() const { return resting_.size() - restingFront_; }

    void childAdded(engine::Node* child) override;
    void childRemoved(engine::Node* child) override;
    void childGeometryChanged(engine::Node* child) override;

private:
    struct Moving {
        engine::Node* node;
        uint32_t version;  // the child's transform version at the last query
        uint32_t quiet;    // queries in a row that found that version unchanged
        uint32_t lastShape;  // the child's shape version at the last query that looked at it
        // The last box worked out: the child's shape version and x position then, and its right
        // edge. Valid when `known`; `exact` while the version is still the one it was worked out
        // for (then refMaxX is the box's edge now).
        uint32_t refShape = 0;
        float refX = 0.f;
        float refMaxX = 0.f;
        // The rounding slack of the shifted edge but for the |x position| part (see surelyRightOf).
        float refSlack = 0.f;
        bool known = false;
        bool exact = false;
    };
    struct Resting {
        float maxX;
        engine::Node* node;
    };

    void startMoving(engine::Node* child);
    // The child's right edge now, from its box; remembers the box's reference values in `m`.
    static float workOut(Moving& m);
    // True when the child's right edge is surely greater than x without working its box out.
    // Notes the shape version it saw in `m`.
    static bool surelyRightOf(Moving& m, float x);
    // The same from the child's position alone, for a child whose anchor lies in its content.
    static bool anchorRightOf(const engine::Node& n, float posX, float x);
    // Files a quiet child under its box's right edge and arms it.
    void rest(engine::Node* child, float maxX);
    // The filed entry of `child`, found by the box it was filed under, or null.
    Resting* findResting(const engine::Node* child);
    void eraseResting(Resting* r);
    Resting* restingBegin() { return resting_.data() + restingFront_; }
    Resting* restingEnd() { return resting_.data() + resting_.size(); }

    engine::Node* owner_ = nullptr;
    std::vector<Moving> moving_;
    // The filed children are resting_[restingFront_..], by maxX ascending. The children that
    // leave are nearly always the leftmost, so the front is dropped by moving restingFront_ on
    // instead of moving the rest down; the dead slots before it are reused by a child filed
    // in front, and given back once they outnumber the filed ones.
    std::vector<Resting> resting_;
    std::size_t restingFront_ = 0;
};

}  // namespace morvek
