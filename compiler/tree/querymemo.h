// NodeMemo: answers about expression nodes, kept per node (as bits, or a record of the
// kind's own) while a scope is open.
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
//
// SimplifiedNodes: the nodes that simplifying again, for the type kept, would leave as they
// are, while one expression is simplified; a kept node is not reordered again, and a fold of
// it that failed is not tried again. A rule that rewrites a node builds a new one over
// its simplified operands and simplifies that: along a chain of n such rewrites, every
// rewrite simplified the whole chain below again. A node is kept only when its own
// simplification changed nothing in its subtree (its reordering held, it did not fold, its
// operands were kept or are plain terms, and no rule applied); what changes the node (a
// reordering that rearranges it, an inversion, an operand taken) or deletes it forgets it.
//
// HeldPlaces: the nodes whose whole subtree is at the node's line (LineHeld) or in its
// statement (StatementHeld), while one expression is simplified. Each rewrite gives the
// new tree its node's line and statement: kept, the walk stops at a subtree already there.
// Nodes rearranged by a reordering, or deleted, are forgotten, and so is a tree whose
// simplification was not kept, which may hold new nodes from elsewhere.
#pragma once

#include <cstdint>
#include <unordered_map>

class Expression;

template <typename Owner, typename Answer = uint8_t>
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
    static bool Known(const Expression* e, Answer query) {
        if (!open) return false;
        auto found = open->find(e);
        return found != open->end() && (found->second & query) == query;
    }
    static void Record(const Expression* e, Answer query) {
        if (open) (*open)[e] |= query;
    }
    // The answer kept for the node, if any.
    static Answer* Find(const Expression* e) {
        if (!open) return nullptr;
        auto found = open->find(e);
        return found != open->end() ? &found->second : nullptr;
    }
    static void Keep(const Expression* e, Answer answer) {
        if (open) (*open)[e] = answer;
    }
    static void Forget(const Expression* e) {
        if (open) open->erase(e);
    }
    static void ForgetAll() {
        if (open) open->clear();
    }

private:
    static inline std::unordered_map<const Expression*, Answer>* open = nullptr;
    std::unordered_map<const Expression*, Answer> answers;
    const bool owner;
};

class QueryMemo : public NodeMemo<QueryMemo> {
public:
    enum Query : uint8_t { CallsKnown = 1, Calls = 2, FailsAtOnce = 4, Prepared = 8 };
};

// The type a node was simplified for, and whether it was found not to fold (the question
// a reordering asks: in no mode, for no wanted type), which stays so while it is kept.
struct SimplifiedAnswer {
    int32_t wanted;
    bool foldFails;
};

class SimplifiedNodes : public NodeMemo<SimplifiedNodes, SimplifiedAnswer> {
public:
    static bool Holds(const Expression* e, int32_t wanted) {
        const SimplifiedAnswer* kept = Find(e);
        return kept && kept->wanted == wanted;
    }
    static void KeepSimplified(const Expression* e, int32_t wanted) { Keep(e, {wanted, false}); }
};

class HeldPlaces : public NodeMemo<HeldPlaces> {
public:
    enum Held : uint8_t { LineHeld = 1, StatementHeld = 2 };
};

// Forgets what every record above keeps of a node that changes or goes.
inline void ForgetNode(const Expression* e) {
    QueryMemo::Forget(e);
    SimplifiedNodes::Forget(e);
    HeldPlaces::Forget(e);
}
