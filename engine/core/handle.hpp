// Weak handles: the only way code outside a node's owner may hold on to a node.
#pragma once

#include <memory>

namespace lf {

class Node;

// Shared by a node and every handle to it. The node clears `node` as its teardown begins, so a
// handle reads as gone before any part of the subtree is destroyed.
struct LifeToken {
    Node* node = nullptr;
};

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::shared_ptr<LifeToken> token, T* ptr) : token_(std::move(token)), ptr_(ptr) {}

    // Upcast from a handle to a derived node.
    template <class U>
    Handle(const Handle<U>& other) : token_(other.token_), ptr_(other.ptr_) {}

    T* get() const { return alive() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return alive(); }
    bool alive() const { return token_ && token_->node != nullptr; }
    void reset() {
        token_.reset();
        ptr_ = nullptr;
    }
    bool refers_to(const void* p) const { return alive() && ptr_ == p; }

  private:
    template <class U>
    friend class Handle;
    std::shared_ptr<LifeToken> token_;
    T* ptr_ = nullptr;
};

}  // namespace lf

namespace lf {
// The token of a live node; defined with Node so that headers below it need not include it.
std::shared_ptr<LifeToken> life_token_of(const Node* node);
}  // namespace lf
