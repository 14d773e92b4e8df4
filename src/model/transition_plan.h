#pragma once

// Where a picture transition lies on the timeline and how one picture clip
// takes part in the transitions at its two ends. Derived from the project
// whenever needed; never stored.

#include <optional>

#include "model/effect_records.h"
#include "platform/core/hashing.h"

namespace qf {

// The placement of one transition. `fromHead` is true when it lies before the
// cut, over the incoming clip's unused media; false when it lies after the
// cut or is centred on it.
struct TransitionSpan {
    double start = 0;  // timeline seconds
    double end = 0;
    bool fromHead = false;
    friend bool operator==(const TransitionSpan&, const TransitionSpan&) = default;
};

// One edge of a picture clip's transition.
struct TransitionEdge {
    double start = 0;  // timeline seconds
    double end = 0;
    TransitionKind kind = TransitionKind::dissolve;
    friend bool operator==(const TransitionEdge&, const TransitionEdge&) = default;
    void hashInto(Hasher& h) const { h.add(start).add(end).add(kind); }
};

struct TransitionPlan {
    double head = 0;  // picture shown before the clip's start, from its unused media
    double tail = 0;  // picture shown after the clip's end, from its unused media
    std::optional<TransitionEdge> reveal;   // the incoming transition that brings it into view
    std::optional<TransitionEdge> conceal;  // the outgoing dip to black
    bool isEmpty() const { return head == 0 && tail == 0 && !reveal && !conceal; }
    friend bool operator==(const TransitionPlan&, const TransitionPlan&) = default;
    void hashInto(Hasher& h) const { h.add(head).add(tail).add(reveal).add(conceal); }
};

}  // namespace qf
