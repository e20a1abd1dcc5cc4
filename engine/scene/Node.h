// The scene-graph node.
//
// Life cycle: a node is made by a factory (autoreleased), kept alive by its parent once added.
// When the tree it belongs to becomes the running scene the hooks fire top-down in this order:
// onEnter, then (once the transition into the scene has finished) onEnterTransitionDidFinish.
// Leaving fires onExitTransitionDidStart, then onExit. removeFromParent(cleanup = true) also
// stops the node's actions and scheduled callbacks (recursively) — "clean-up".
// Children are drawn and ordered by local z, ties kept in insertion order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Action;
class Scene;
class Renderer;
class PhysicsBody;
class Node;

// Hears one node's children come and go, and the geometry changes of the children it armed
// (Node::armGeometryReport). Calls come synchronously from inside the change, so a watch keeps
// its own books only: it must not change the tree or any node's geometry. The watch must stay
// alive while it is set (Node::setChildWatch); it is not told of the children dropped when the
// watched node itself is destroyed.
class ChildWatch {
public:
    // `child` has just joined the watched node's children.
    virtual void childAdded(Node* child) = 0;
    // `child` has just left them (its parent is already null; it is still alive). Its report is
    // disarmed once the call returns: during it, isGeometryReportArmed still tells whether the
    // watch had armed it.
    virtual void childRemoved(Node* child) = 0;
    // The first geometry change of an armed child since it was armed; the new geometry is in
    // place and the report is disarmed again.
    virtual void childGeometryChanged(Node* child) = 0;

protected:
    ~ChildWatch() = default;
};

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();

    // ---- geometry --------------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    // Anchor in units of the content size: (0, 0) bottom-left, (1, 1) top-right.
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    // When false (the default for scenes and layers) the anchor does not move the content:
    // the node's origin sits at its position.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // Setting the size the node already has (the same bits) is no change of its geometry.
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    void setScale(float sx, float sy) {
        setScaleX(sx);
        setScaleY(sy);
    }
    float getScale() const { return scaleX_; }  // x scale; meaningful when both are equal
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise (a positive angle turns the node clockwise on screen).
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // ---- colour ----------------------------------------------------------------------------
    // Opacity cascades: the drawn opacity is own opacity × parent's drawn opacity / 255.
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    // Tint multiplies the picture's colours; it does not cascade.
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    // ---- hierarchy -------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T getChildByTag(int tag) const {
        return dynamic_cast<T>(getChildByTag(tag));
    }
    template <class T>
    T getChildByName(const std::string& name) const {
        return dynamic_cast<T>(getChildByName(name));
    }
    // Children in drawing order (z, then insertion). Copy it before removing children in a loop.
    const std::vector<Node*>& getChildren() const;
    // The order of getChildren() between two siblings: by z, then by arrival (no two siblings
    // share both).
    static bool isBeforeSibling(const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->orderOfArrival_ < b->orderOfArrival_;
    }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The scene at the root of this node's tree, or null.
    Scene* getScene() const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    // Breaks z ties among siblings: smaller came first (drawn earlier).
    unsigned getOrderOfArrival() const { return orderOfArrival_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // ---- transforms ------------------------------------------------------------------------
    // Node space to parent space: translate(position) · rotate · scale · translate(-anchor in
    // points). Nearly every node is unrotated, and the physics and the stage ask this of every
    // moving node each frame, so that case is worked out here: the general form's floats for
    // an angle of 0 (1·s is s; 0·s and -0·s stay products, signed zeros or NaN).
    AffineTransform getNodeToParentTransform() const {
        if (rotation_ != 0.f) return rotatedNodeToParentTransform();
        AffineTransform t;
        t.a = scaleX_;
        t.b = 0.f * scaleX_;
        t.c = -0.f * scaleY_;
        t.d = scaleY_;
        const Vec2 ap = ignoreAnchor_ ? Vec2() : getAnchorPointInPoints();
        t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
        t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
        return t;
    }
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    // Node space to world (the root's space).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;  // relative to the anchor
    // Counts the changes of the node's own geometry (position, anchor, content size, scale,
    // rotation): whatever is worked out from them alone stays good while it is unchanged.
    uint32_t getTransformVersion() const { return transformVersion_; }
    // Counts the same changes but those of the position alone: while it is unchanged, the box's
    // edges move with the position and keep their offsets from it (up to rounding).
    uint32_t getShapeVersion() const { return shapeVersion_; }
    // Opt-in watch of this node's children (null: none). See ChildWatch.
    void setChildWatch(ChildWatch* watch) { childWatch_ = watch; }
    ChildWatch* getChildWatch() const { return childWatch_; }
    // The next change of this node's geometry is told to its parent's watch, once. A watch
    // that arms a child may rely on the child's box being unchanged until it hears of it.
    void armGeometryReport() { geometryReportArmed_ = true; }
    void disarmGeometryReport() { geometryReportArmed_ = false; }
    bool isGeometryReportArmed() const { return geometryReportArmed_; }
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    // Content rectangle in the parent's space (axis-aligned bounds). Kept between geometry
    // changes, and the check is inline: the stage asks it of every child every frame.
    Rect getBoundingBox() const {
        if (boxVersion_ != transformVersion_) refreshBoundingBox();
        return box_;
    }

    // ---- life-cycle hooks ------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and scheduled callbacks of this node and all its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    // True between onEnterTransitionDidFinish and onExitTransitionDidStart: a child added then
    // gets both entry hooks at once.
    bool isTransitionFinished() const { return transitionFinished_; }

    // ---- scheduling ------------------------------------------------------------------------
    // Per-frame update(dt), called every frame while the node is running and not paused.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // A callback every `interval` seconds (0: every frame), until unscheduled. `key` names it
    // for unschedule; scheduling the same key again replaces the interval.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, const std::string& key) {
        schedule(std::move(callback), 0.f, key);
    }
    // `repeat` extra calls after the first (so repeat 0 runs once); `delay` before the first call.
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pause or resume this node's callbacks, actions and event listeners. The scheduler keeps the
    // pause state; a node out of the running scene counts as paused anyway, so there the state
    // is written only once the node has callbacks it would stop.
    virtual void pause();
    virtual void resume();

    // ---- actions ---------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- physics ---------------------------------------------------------------------------
    // The node owns its body. Passing null removes the body (it leaves the world at once, or at
    // the end of the step when called from a contact callback). The body hears attachToNode(this)
    // on arrival and attachToNode(nullptr) on removal; on a running node the new body also hears
    // nodeEntered() and the old one nodeExited(), as if the node had entered or left.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return physicsBody_; }

    // ---- drawing ---------------------------------------------------------------------------
    // Draws children with z < 0, then the node itself (draw), then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity);
    // Draw this node's own content; `nodeToWorld` maps node space to design space.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity);

protected:
    Node();
    ~Node() override;
    friend class Director;
    template <class T, class I>
    friend T* makeRef(I&&);

    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    void sortChildrenIfNeeded() const;
    // Drops every child without life-cycle hooks (destruction path); their parent becomes null.
    void releaseChildren();
    // Children retained for the length of a hook pass, so a hook may remove siblings safely.
    std::vector<RefPtr<Node>> childrenSnapshot() const;
    // Works out box_ for the current geometry (see getBoundingBox).
    void refreshBoundingBox() const;
    // getNodeToParentTransform for any angle.
    AffineTransform rotatedNodeToParentTransform() const;
    // Every change of the node's own geometry goes through here (the position's through
    // positionChanged): the versions move, an armed report goes to the parent's watch, and the
    // body (if any) hears of it.
    void geometryChanged() {
        ++shapeVersion_;
        positionChanged();
    }
    // A change of the position alone (the shape version stays).
    void positionChanged() {
        ++transformVersion_;
        if (geometryReportArmed_) reportGeometryChange();
        if (physicsBody_) tellBodyGeometryChanged();
    }
    void reportGeometryChange();
    // pause() on the way out of the running scene: a pause state the scheduler does not need yet
    // is left unwritten (see pause()).
    void pauseServices(bool leaving);
    void tellBodyGeometryChanged();

    // Members are laid out by use: what the per-frame checks read of every live node (the
    // versions, the kept box, the geometry, the flags, the parent and the physics body) comes
    // first, in the object's first two cache lines; names, user data and the child list after.
    uint32_t transformVersion_ = 0;
    uint32_t shapeVersion_ = 0;
    // getBoundingBox of transform version boxVersion_ (the stage asks it of every child a frame).
    mutable uint32_t boxVersion_ = UINT32_MAX;
    mutable Rect box_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool ignoreAnchor_ = false;
    bool geometryReportArmed_ = false;
    bool visible_ = true;
    bool running_ = false;
    bool transitionFinished_ = false;
    bool updateScheduled_ = false;
    mutable bool childrenDirty_ = false;
    // What the director's services may hold of this node, so that entering, leaving, clean-up
    // and death skip a service that has never been given anything of it (most nodes never
    // schedule, many never run an action). Set on the first use through the node, never
    // cleared. A false flag is a promise, which is why a node's callbacks and actions go through
    // its own schedule*/runAction, never straight to the services.
    bool inScheduler_ = false;      // the scheduler may hold callbacks or a pause state of it
    bool inActionManager_ = false;  // the action manager may hold an entry of it
    uint8_t opacity_ = 255;
    Node* parent_ = nullptr;
    PhysicsBody* physicsBody_ = nullptr;  // retained
    ChildWatch* childWatch_ = nullptr;    // not owned
    int localZ_ = 0;
    unsigned orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    Color3B color_;
    mutable std::vector<Node*> children_;  // retained
    std::string name_;
    void* userData_ = nullptr;
};

}  // namespace engine
