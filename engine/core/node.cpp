/*
 * Keeps a tree of nodes in which each parent owns its children. Adding a child links it first; if
 * the parent is in a tree, the tree pointer is then passed down the whole subtree before the entry
 * hooks run from the leaves up. Teardown begins with mark_dead, which clears the life tokens of
 * the subtree so that handles read as gone before its nodes are destroyed. Removing a child only
 * detaches it, so its handles stay valid.
 */
#include "engine/core/node.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/scene_tree.hpp"

namespace lf {

// Gives null for a null node and for one whose teardown has begun, so no new handle can be made to
// a dying node.
std::shared_ptr<LifeToken> life_token_of(const Node* node) {
    return node && node->life_token()->node ? node->life_token() : nullptr;
}

Node::Node(std::string name) : name_(std::move(name)), life_(std::make_shared<LifeToken>()) {
    life_->node = this;
}

Node::~Node() {
    // A node deleted directly (not through SceneTree::destroy) still silences its subtree first.
    mark_dead();
    // Children go in reverse order, the way they were built up.
    while (!children_.empty()) children_.pop_back();
}

void Node::mark_dead() {
    // A dead node's subtree was already marked, so the second call, from the destructor, stops
    // here.
    if (!life_->node) return;
    life_->node = nullptr;
    for (auto& c : children_) c->mark_dead();
}

void NodeDeleter::operator()(Node* node) const {
    if (!node) return;
    // Marked before the delete because derived destructors run ahead of ~Node, and handles must
    // already read as gone by then.
    node->mark_dead();
    delete node;
}

// The child must be non-null and have no parent. Outside a tree it is only linked, and its
// on_enter waits until an ancestor joins one. The returned pointer does not own the node.
Node* Node::add_child(std::unique_ptr<Node> child) {
    assert(child && !child->parent_);
    Node* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    if (tree_) {
        raw->enter_tree(tree_);
        raw->run_enter();
    }
    return raw;
}

int Node::index_in_parent() const {
    if (!parent_) return -1;
    const auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return -1;
}

Node* Node::add_child(DetachedNode child) {
    return add_child(std::unique_ptr<Node>(child.release()));
}

DetachedNode Node::remove_child(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // Ownership is released before the erase, which then destroys only an empty pointer and not
    // the node.
    DetachedNode out(it->release());
    children_.erase(it);
    out->parent_ = nullptr;
    out->leave_tree();
    return out;
}

void Node::enter_tree(SceneTree* tree) {
    tree_ = tree;
    // Asked to go before it was in a tree (or while out of one): it goes at this frame's end.
    if (queued_free_) tree->queue_free(this);
    for (auto& c : children_) c->enter_tree(tree);
}

void Node::run_enter() {
    // A child added by a sibling's entry step has already entered when the loop reaches it; this
    // keeps its hook from running twice.
    if (entered_) return;
    // Index loop: an entry step may add children, which enter on their own when added.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->run_enter();
    entered_ = true;
    on_enter();
}

// Clearing entered_ makes on_enter run again if the subtree is added back to a tree.
void Node::leave_tree() {
    tree_ = nullptr;
    entered_ = false;
    for (auto& c : children_) c->leave_tree();
}

// Paths start at this node even with a leading slash, since empty parts are skipped. An empty path
// returns the node itself, and climbing above the root or missing a name returns null. Among
// siblings of the same name the first wins.
Node* Node::find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            continue;
        }
        const Node* next = nullptr;
        for (const auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<Node*>(cur);
}

// This node itself is not tested. A match deep under the first child comes before a direct second
// child of that name.
Node* Node::find_descendant(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (Node* n = c->find_descendant(name)) return n;
    }
    return nullptr;
}

// The topmost node's name is left out: its child "hud" is "/hud", and a child of that
// "/hud/score".
std::string Node::path() const {
    if (!parent_) return "/";
    std::string p = parent_->path();
    if (p.back() != '/') p += '/';
    return p + name_;
}

void Node::add_to_group(std::string group) {
    if (!is_in_group(group)) groups_.push_back(std::move(group));
}

void Node::remove_from_group(std::string_view group) {
    std::erase_if(groups_, [group](const std::string& g) { return g == group; });
}

bool Node::is_in_group(std::string_view group) const {
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

bool Node::is_exempt() const {
    // The nearest ancestor, or the node itself, with an explicit mode decides. If all inherit, the
    // answer is false, as for a freezable root.
    for (const Node* n = this; n; n = n->parent_) {
        if (n->freeze_mode_ == FreezeMode::Exempt) return true;
        if (n->freeze_mode_ == FreezeMode::Freezable) return false;
    }
    return false;
}

bool Node::is_frozen() const {
    return tree_ && tree_->frozen() && !is_exempt();
}

void Node::queue_free() {
    if (queued_free_) return;
    // Set even outside a tree, where enter_tree picks it up later. A repeated call does nothing.
    queued_free_ = true;
    if (tree_) tree_->queue_free(this);
}

void walk(Node* root, const std::function<void(Node*)>& fn) {
    if (!root) return;
    fn(root);
    // The count is read anew each round, so children that `fn` appends are visited too. `fn` must
    // not destroy the node it is given, as its children are read afterwards.
    for (std::size_t i = 0; i < root->child_count(); ++i) walk(root->child(i), fn);
}

}  // namespace lf
