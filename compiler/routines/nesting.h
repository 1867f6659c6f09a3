// The depth of walks over procedure bodies that run one inside the other along a chain of
// calls (checks, flow passes, stack-use walks).
#pragma once

// How many such walks of one kind the machine stack holds at once; deeper, a walk puts
// its callee's body off until the outermost walk is done.
constexpr int MaxNestedWalks = 100;

// Counts a walk of one kind while it runs, also when an exception ends it.
class NestedWalk {
public:
    explicit NestedWalk(int& depth) : depth(depth) { ++depth; }
    ~NestedWalk() { --depth; }
    NestedWalk(const NestedWalk&) = delete;
    NestedWalk& operator=(const NestedWalk&) = delete;

private:
    int& depth;
};
