// The chain of a variable's value versions, newest first: a variable's own, or the one a
// procedure keeps for a non-local variable, whose values there say nothing of its values
// elsewhere. The chain owns its versions.
#pragma once

#include <cstdint>

class VarVersion;
class Variable;

class VersionChain {
public:
    VersionChain() = default;
    ~VersionChain();
    VersionChain(const VersionChain&) = delete;
    VersionChain& operator=(const VersionChain&) = delete;

    // Version 0, made on first demand in the given state, stands for the value before
    // any assignment.
    VarVersion* Current(Variable* variable, int32_t initialState);
    // A new version goes in front of the chain, or behind the pinned versions at its
    // front, which keep the highest numbers.
    VarVersion* Add(Variable* variable, int32_t initialState, bool pinned);
    // The caller gives a version of this chain: a version does not know its chain.
    void SetCurrent(VarVersion* version);
    void Reset() { current = first; }
    VarVersion* First() const { return first; }

private:
    VarVersion* first = nullptr;
    VarVersion* current = nullptr;
};
