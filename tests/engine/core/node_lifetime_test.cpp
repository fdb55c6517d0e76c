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
    ~Probe() override { dying.emit(); }
    void on_enter() override {
        if (log) log->push_back(name());
    }
    std::vector<std::string>* log;
    Signal<> dying{this};
    Signal<int> poked{this};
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

TEST(NodeLifetime, ConnectionEndsWithTheReceiver) {
    Harness h;
    auto* emitter = h.root()->add<Probe>("emitter");
    auto* receiver = h.root()->add<Node>("receiver");
    int calls = 0;
    emitter->poked.connect(receiver, [&](int) { ++calls; });
    emitter->poked.emit(1);
    SceneTree::destroy(h.root()->remove_child(receiver));
    emitter->poked.emit(2);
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

TEST(NodeLifetime, DisconnectAndConnectDuringEmission) {
    Signal<> s;
    int first = 0, second = 0, late = 0;
    Connection c2;
    s.connect([&] {
        ++first;
        c2.disconnect();
        s.connect([&] { ++late; });
    });
    c2 = s.connect([&] { ++second; });
    s.emit();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(late, 0);  // added during the emission: heard from the next one on
    s.emit();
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
