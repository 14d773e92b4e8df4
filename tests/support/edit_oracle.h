#pragma once

// The edit rules as they were before each became one pass over the clips,
// kept unchanged as the reference for the rewritten ones: on any project,
// Rules(p).remove(...) must leave exactly what p.remove(...) leaves. Each
// rule here calls the other old rules, never the new ones.

#include <array>
#include <functional>
#include <map>
#include <set>

#include "model/project.h"

namespace qf::oracle {

class Rules : public Project {
public:
    explicit Rules(const Project& p) : Project(p) {}

    void remove(const std::set<Uuid>& ids, bool ripple);
    void rippleRemove(double from, double to, const std::set<Uuid>& tracks);
    double pullLeft(const Uuid& on, double from, double by);
    void closeAllGaps(const Uuid& on);
    std::map<Uuid, Clip> carried(const std::map<Uuid, Clip>& by) const;
    std::set<Uuid> split(const std::set<Uuid>& ids, double at);
    void resolveOverlaps(const std::set<Uuid>& keeping);
    void retime(const std::set<Uuid>& ids, bool sticky, const std::function<void(Clip&)>& change);
    void setSpeed(const std::set<Uuid>& ids, double speed, bool sticky);
    void setRamp(const std::set<Uuid>& ids, double speed, const std::array<double, 4>& points, double start, double end,
                 bool sticky);

    const Project& project() const { return *this; }
};

}  // namespace qf::oracle
