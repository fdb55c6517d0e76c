// Keyframed animations (property and call tracks) and the player that runs them by name.
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/easing.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

namespace lf {

template <class T>
struct Key {
    double time;
    T value;
    Ease ease = Ease::Linear;  // curve from this key to the next
};

class Animation {
  public:
    Animation(std::string name, double length, bool loop = false)
        : name_(std::move(name)), length_(length), loop_(loop) {}

    const std::string& name() const { return name_; }
    double length() const { return length_; }
    bool loop() const { return loop_; }

    // A property track: `set` receives the value at the playhead every time it moves.
    template <class T>
    Animation& track(std::function<void(const T&)> set, std::vector<Key<T>> keys) {
        std::sort(keys.begin(), keys.end(),
                  [](const Key<T>& a, const Key<T>& b) { return a.time < b.time; });
        tracks_.push_back(std::make_shared<PropertyTrack<T>>(std::move(set), std::move(keys)));
        return *this;
    }
    // A call key: fires once as the playhead passes `time` (a key at the very end included).
    Animation& call(double time, std::function<void()> fn) {
        calls_.push_back({time, std::move(fn)});
        std::stable_sort(calls_.begin(), calls_.end(),
                         [](const CallKey& a, const CallKey& b) { return a.time < b.time; });
        return *this;
    }

    void apply(double t) const {
        for (const auto& tr : tracks_) tr->apply(t);
    }

    struct CallKey {
        double time;
        std::function<void()> fn;
    };
    const std::vector<CallKey>& calls() const { return calls_; }

  private:
    struct Track {
        virtual ~Track() = default;
        virtual void apply(double t) const = 0;
    };
    template <class T>
    struct PropertyTrack : Track {
        PropertyTrack(std::function<void(const T&)> s, std::vector<Key<T>> k)
            : set(std::move(s)), keys(std::move(k)) {}
        void apply(double t) const override {
            if (keys.empty()) return;
            if (t <= keys.front().time) return set(keys.front().value);
            if (t >= keys.back().time) return set(keys.back().value);
            auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                         [](double v, const Key<T>& k) { return v < k.time; });
            const Key<T>& b = *next;
            const Key<T>& a = *(next - 1);
            if constexpr (Blendable<T>) {
                const double span = b.time - a.time;
                const double u = span > 0 ? (t - a.time) / span : 1.0;
                set(lerp(a.value, b.value, ease(a.ease, u)));
            } else {
                set(a.value);
            }
        }
        std::function<void(const T&)> set;
        std::vector<Key<T>> keys;
    };

    std::string name_;
    double length_;
    bool loop_;
    std::vector<std::shared_ptr<Track>> tracks_;
    std::vector<CallKey> calls_;
};

class AnimationPlayer : public Node {
  public:
    explicit AnimationPlayer(std::string name = "AnimationPlayer") : Node(std::move(name)) {}

    Animation& add(Animation anim);
    bool has(const std::string& name) const { return anims_.count(name) != 0; }
    const Animation* get(const std::string& name) const;

    // Starts `name` from its beginning, unless it is already playing, when it runs on.
    void play(const std::string& name);
    // Stops where it stands; a later play() starts again from the beginning.
    void stop();
    // Resumes the current animation where it stands, or restarts it if it ran to its end.
    void resume();
    bool is_playing() const { return playing_; }
    const std::string& current() const { return current_; }
    double position() const { return pos_; }
    double length() const;
    void set_speed(double s) { speed_ = s; }

    Signal<AnimationPlayer, const std::string&> finished{this};

    void update(double dt) override;

  private:
    void start(const Animation& a);
    // Fires the call keys in (from, to]; false when a callback replaced or ended this run.
    bool fire(const Animation& a, double from, double to, unsigned run);

    std::map<std::string, Animation> anims_;
    std::string current_;
    double pos_ = 0.0;
    double fired_to_ = 0.0;
    bool playing_ = false;
    bool stopped_ = true;
    double speed_ = 1.0;
    unsigned run_ = 0;
};

}  // namespace lf
