// NodeMemo: answers about expression nodes, kept per node as bits while a scope is open.
// The outermost scope of a kind opens the record and the nested ones share it; each kind
// (the Owner class) keeps a record of its own, with a lifetime of its own.
//
// QueryMemo: the answers that walk a whole subtree (whether it calls a routine, whether its
// evaluation fails at once at an unknown variable, whether its code can be prepared), kept
// per operator node while one expression is simplified, folded or written. A chain of n
// operators asks each of them at every node above it: kept, each subtree is walked once.
//
// Only answers that stay true while the memo is open are kept: a subtree that fails at once
// keeps failing when a node in it folds (a node that folds had nothing unknown to fail at),
// and one whose code can be prepared stays so when an operand folds. What changes a subtree
// forgets it: simplifying a node forgets the node once it is done (its ancestors are asked
// again only after their own simplification ends, which forgets them in turn), a reordering
// that rearranges anything forgets every answer, and a node taken apart or deleted forgets
// its own.
#pragma once

#include <cstdint>
#include <unordered_map>

class Expression;

template <typename Owner>
class NodeMemo {
public:
    NodeMemo() : owner(!open) {
        if (owner) open = &answers;
    }
    ~NodeMemo() {
        if (owner) open = nullptr;
    }
    NodeMemo(const NodeMemo&) = delete;
    NodeMemo& operator=(const NodeMemo&) = delete;

    static bool IsOpen() { return open != nullptr; }
    // Whether every bit of query is known true of the node.
    static bool Known(const Expression* e, uint8_t query) {
        if (!open) return false;
        auto found = open->find(e);
        return found != open->end() && (found->second & query) == query;
    }
    static void Record(const Expression* e, uint8_t query) {
        if (open) (*open)[e] |= query;
    }
    static void Forget(const Expression* e) {
        if (open) open->erase(e);
    }
    static void ForgetAll() {
        if (open) open->clear();
    }

private:
    static inline std::unordered_map<const Expression*, uint8_t>* open = nullptr;
    std::unordered_map<const Expression*, uint8_t> answers;
    const bool owner;
};

class QueryMemo : public NodeMemo<QueryMemo> {
public:
    enum Query : uint8_t { CallsKnown = 1, Calls = 2, FailsAtOnce = 4, Prepared = 8 };
};
