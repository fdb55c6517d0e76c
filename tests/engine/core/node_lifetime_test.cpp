// Ownership, weak handles, signals and teardown of the node tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"
#include "engine/testing/harness.hpp"

namespace lf {
namespace {

struct Probe : Node {
    explicit Probe(std::string n, std::vector<std::string>* log = nullptr)
        : Node(std::move(n)), log(log) {}
    ~Probe() override {
        alive_in_destructor = handle().alive();
        if (seen) *seen = alive_in_destructor;
        dying.emit();
    }
    void on_enter() override {
        if (log) log->push_back(name());
    }
    void poke(int v) { poked.emit(v); }
    std::vector<std::string>* log;
    bool* seen = nullptr;  // what the destructor saw of its own handle
    bool alive_in_destructor = false;
    Signal<Probe> dying{this};
    Signal<Probe, int> poked{this};
};

// Whether code outside the owner can emit `S`.
template <class S>
concept EmittableFromOutside = requires(S& s) {
    s.emit();
};

TEST(NodeLifetime, DestroyingANodeDestroysItsSubtreeAndHandlesReadGone) {
    Harness h;
    auto* parent = h.root()->add<Probe>("parent");
    auto* child = parent->add<Probe>("child");
    Handle<Probe> hp = parent->handle<Probe>();
    Handle<Probe> hc = child->handle<Probe>();
    ASSERT_TRUE(hp && hc);

    SceneTree::destroy(h.root()->remove_child(parent));
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_EQ(hc.get(), nullptr);
    EXPECT_EQ(h.root()->child_count(), 0u);
}

TEST(NodeLifetime, QueueFreeWaitsForTheEndOfTheFrame) {
    Harness h;
    struct Freer : Node {
        Handle<Node> victim;
        bool seen_alive_in_update = false;
        void update(double) override {
            if (Node* v = victim.get()) {
                v->queue_free();
                seen_alive_in_update = victim.alive();
            }
        }
    };
    auto* f = h.root()->add<Freer>();
    f->victim = h.root()->add<Node>("victim")->handle();
    h.step();
    EXPECT_TRUE(f->seen_alive_in_update);
    EXPECT_FALSE(f->victim);
    EXPECT_EQ(h.root()->find("victim"), nullptr);
}

TEST(NodeLifetime, QueueFreeBeforeEntryFreesOnceTheNodeIsInTheTree) {
    Harness h;
    // Asked to go before it joins: it goes at the end of the frame it joined in.
    auto early = std::make_unique<Node>("early");
    early->queue_free();
    Handle<Node> he = h.root()->add_child(std::move(early))->handle();
    EXPECT_TRUE(he);  // not before the frame ends
    h.step();
    EXPECT_FALSE(he);
    EXPECT_EQ(h.root()->child_count(), 0u);

    // A subtree whose child was queued while detached frees that child only.
    auto parent = std::make_unique<Node>("parent");
    parent->add<Node>("child")->queue_free();
    Node* p = h.root()->add_child(std::move(parent));
    h.step();
    EXPECT_EQ(p->child_count(), 0u);

    // Queued, taken out before the frame ended, put back: it still goes.
    auto* moved = h.root()->add<Node>("moved");
    Handle<Node> hm = moved->handle();
    moved->queue_free();
    DetachedNode out = h.root()->remove_child(moved);
    h.step();
    EXPECT_TRUE(hm);
    p->add_child(std::move(out));
    h.step();
    EXPECT_FALSE(hm);
}

TEST(NodeLifetime, DroppingARemovedChildTearsItDownLikeDestroy) {
    Harness h;
    auto* parent = h.root()->add<Probe>("parent");
    auto* child = parent->add<Probe>("child");
    bool parent_saw_itself = true, child_saw_itself = true;
    parent->seen = &parent_saw_itself;
    child->seen = &child_saw_itself;
    int heard = 0;
    parent->dying.connect([&] { ++heard; });
    Handle<Probe> hc = child->handle<Probe>();
    h.root()->remove_child(parent);  // dropped at once
    EXPECT_FALSE(parent_saw_itself);
    EXPECT_FALSE(child_saw_itself);
    EXPECT_FALSE(hc);
    EXPECT_EQ(heard, 0);
}

TEST(NodeLifetime, ConnectionEndsWithTheReceiver) {
    Harness h;
    auto* emitter = h.root()->add<Probe>("emitter");
    auto* receiver = h.root()->add<Node>("receiver");
    int calls = 0;
    emitter->poked.connect(receiver, [&](int) { ++calls; });
    emitter->poke(1);
    SceneTree::destroy(h.root()->remove_child(receiver));
    emitter->poke(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(emitter->poked.connection_count(), 0u);
}

TEST(NodeLifetime, NothingIsEmittedWhileASubtreeIsTornDown) {
    Harness h;
    auto* screen = h.root()->add<Node>("screen");
    auto* a = screen->add<Probe>("a");
    int heard = 0;
    // Connected to an outside listener: the destructor's emit must not get through.
    a->dying.connect([&] { ++heard; });
    // A sibling inside the dying subtree must not be reached either.
    auto* b = screen->add<Probe>("b");
    b->poked.connect(a, [&](int) { ++heard; });
    SceneTree::destroy(h.root()->remove_child(screen));
    EXPECT_EQ(heard, 0);
}

// A signal outside any node, with its owner's way to emit it.
struct Source {
    Signal<Source> s;
    void emit() { s.emit(); }
};

TEST(NodeLifetime, OnlyTheOwnerEmitsAndOthersConnect) {
    static_assert(!EmittableFromOutside<Signal<Source>>);
    static_assert(!EmittableFromOutside<Signal<Probe>>);
    Source src;
    int heard = 0;
    src.s.connect([&] { ++heard; });
    src.emit();
    EXPECT_EQ(heard, 1);
}

TEST(NodeLifetime, DisconnectAndConnectDuringEmission) {
    Source src;
    Signal<Source>& s = src.s;
    int first = 0, second = 0, late = 0;
    Connection c2;
    s.connect([&] {
        ++first;
        c2.disconnect();
        s.connect([&] { ++late; });
    });
    c2 = s.connect([&] { ++second; });
    src.emit();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(late, 0);  // added during the emission: heard from the next one on
    src.emit();
    EXPECT_EQ(late, 1);
}

TEST(NodeLifetime, EntryRunsChildrenFirstThenTheParent) {
    Harness h;
    std::vector<std::string> log;
    auto screen = std::make_unique<Probe>("screen", &log);
    auto* left = screen->add<Probe>("left", &log);
    left->add<Probe>("left.child", &log);
    screen->add<Probe>("right", &log);
    EXPECT_TRUE(log.empty());  // outside the tree nothing enters
    h.root()->add_child(std::move(screen));
    EXPECT_EQ(log, (std::vector<std::string>{"left.child", "left", "right", "screen"}));
}

TEST(NodeLifetime, FindByPathWithSpacesAndNonAscii) {
    Harness h;
    auto* a = h.root()->add<Node>("专辑");
    auto* b = a->add<Node>(" NO rightcopy_1");
    EXPECT_EQ(h.find("专辑/ NO rightcopy_1"), b);
    EXPECT_EQ(h.find("专辑/NO rightcopy_1"), nullptr);
    EXPECT_EQ(b->find("../.."), h.root());
    EXPECT_EQ(h.root()->find_descendant(" NO rightcopy_1"), b);
    // Sibling order; a removed node has no place.
    auto* c = a->add<Node>("c");
    EXPECT_EQ(b->index_in_parent(), 0);
    EXPECT_EQ(c->index_in_parent(), 1);
    DetachedNode out = a->remove_child(b);
    EXPECT_EQ(c->index_in_parent(), 0);
    EXPECT_EQ(out->index_in_parent(), -1);
}

TEST(NodeLifetime, Groups) {
    Node n;
    n.add_to_group("hited");
    n.add_to_group("hited");
    EXPECT_TRUE(n.is_in_group("hited"));
    EXPECT_EQ(n.groups().size(), 1u);
    n.remove_from_group("hited");
    EXPECT_FALSE(n.is_in_group("hited"));
}

}  // namespace
}  // namespace lf
