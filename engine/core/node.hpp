// The node: a named element of the scene tree that owns its children.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/input/input_event.hpp"

namespace lf {

class SceneTree;

enum class FreezeMode {
    Inherit,    // as the parent (the root counts as freezable)
    Freezable,  // stands still while the tree's freeze flag is set
    Exempt,     // runs on while the flag is set
};

class Node {
  public:
    explicit Node(std::string name = {});
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    // --- children -------------------------------------------------------------------------
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    Node* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int index_in_parent() const;

    // Takes ownership; when this node is inside the tree the subtree enters it at once.
    Node* add_child(std::unique_ptr<Node> child);
    template <class T, class... A>
    T* add(A&&... args) {
        return static_cast<T*>(add_child(std::make_unique<T>(std::forward<A>(args)...)));
    }
    // Hands the child back to the caller; it leaves the tree but stays alive.
    std::unique_ptr<Node> remove_child(Node* child);
    void move_child(Node* child, std::size_t to_index);

    // A slash-separated path of names below this node ("hud/score"); ".." climbs.
    Node* find(std::string_view path) const;
    template <class T>
    T* find_as(std::string_view path) const {
        return dynamic_cast<T*>(find(path));
    }
    // First descendant with this name, depth first.
    Node* find_descendant(std::string_view name) const;
    std::string path() const;

    // --- groups -----------------------------------------------------------------------------
    void add_to_group(std::string group);
    void remove_from_group(std::string_view group);
    bool is_in_group(std::string_view group) const;
    const std::vector<std::string>& groups() const { return groups_; }

    // --- freeze -----------------------------------------------------------------------------
    FreezeMode freeze_mode() const { return freeze_mode_; }
    void set_freeze_mode(FreezeMode m) { freeze_mode_ = m; }
    // Freezable or exempt once inheritance is resolved up to the root.
    bool is_exempt() const;
    // True while the tree's flag is set and this node is not exempt.
    bool is_frozen() const;

    // --- lifetime ---------------------------------------------------------------------------
    // Destroys this node and its subtree at the end of the current frame.
    void queue_free();
    bool is_queued_for_deletion() const { return queued_free_; }
    template <class Self = Node>
    Handle<Self> handle() {
        return Handle<Self>(life_, static_cast<Self*>(this));
    }
    const std::shared_ptr<LifeToken>& life_token() const { return life_; }

    SceneTree* tree() const { return tree_; }
    bool is_inside_tree() const { return tree_ != nullptr; }

    // --- hooks ------------------------------------------------------------------------------
    // Runs when the subtree joins the tree: children first, siblings in order, the parent last.
    virtual void on_enter() {}
    // Runs on every non-frozen node, in tree order, parent before children.
    virtual void update(double /*dt*/) {}
    // Runs at exactly 60 steps a second.
    virtual void fixed_update(double /*step*/) {}
    // Input in arrival order; set `e.handled` to keep it from later receivers.
    virtual void input(InputEvent& /*e*/) {}
    // Runs on the current screen when the program is asked to end (the window's close button),
    // so the screen can keep what a player would not want lost; the program ends right after.
    virtual void on_quit_request() {}

  private:
    friend class SceneTree;
    void enter_tree(SceneTree* tree);
    void run_enter();
    void leave_tree();
    void mark_dead();

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::string> groups_;
    FreezeMode freeze_mode_ = FreezeMode::Inherit;
    SceneTree* tree_ = nullptr;
    bool entered_ = false;
    bool queued_free_ = false;
    std::shared_ptr<LifeToken> life_;
};

// Runs `fn` on `root` and every descendant, parent before children.
void walk(Node* root, const std::function<void(Node*)>& fn);

}  // namespace lf
