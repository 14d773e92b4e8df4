#pragma once

// How the editor's parts publish a field: the part's `aboutToChange` first
// (views that keep derived state drop it there), then the new value, then the
// field's own change signal. The editor model forwards every part's
// `aboutToChange` as its own, so a view listening to the model hears them all.

#include <utility>

namespace qf {

template <class Owner, class T, class U>
void publishField(Owner* owner, T& field, U&& value, void (Owner::*changed)()) {
    emit owner->aboutToChange();
    field = std::forward<U>(value);
    emit(owner->*changed)();
}

}  // namespace qf
