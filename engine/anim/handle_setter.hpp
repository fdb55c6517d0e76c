// Property-track setters that reach their element through a weak handle, so a track kept by an
// animation player never touches an element that has gone.
#pragma once

#include <functional>
#include <type_traits>

#include "engine/core/handle.hpp"

namespace lf {

// `set_via(h, &CanvasItem::set_scale)`: the setter runs while `h` is alive, and never after.
template <class T, class C, class V>
std::function<void(const std::remove_cvref_t<V>&)> set_via(Handle<T> target, void (C::*setter)(V)) {
    return [target, setter](const std::remove_cvref_t<V>& v) {
        if (T* t = target.get()) (t->*setter)(v);
    };
}

// The same with any function of the element and the value.
template <class V, class T, class F>
std::function<void(const V&)> set_via(Handle<T> target, F fn) {
    return [target, fn](const V& v) {
        if (T* t = target.get()) fn(*t, v);
    };
}

}  // namespace lf
