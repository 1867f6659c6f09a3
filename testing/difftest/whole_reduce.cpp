// Copies of whole programs and the smaller variants the reducer tries: a procedure that
// nothing calls left out, halves of a block and single statements left out, a compound
// statement replaced by one of its blocks, an If's or a Select's arm left out, a print
// item left out, an expression replaced by an operand of its type or by a constant, and
// variables that nothing names left out. The reducer keeps a variant only when the
// reference interpreter finds it valid and the disagreement stays.
#include <algorithm>
#include <functional>
#include <string>

#include "testing/difftest/whole.h"

namespace difftest::whole {

std::unique_ptr<Ex> Ex::Clone() const {
    auto e = std::make_unique<Ex>();
    e->kind = kind;
    e->type = type;
    e->record = record;
    e->op = op;
    e->lit = lit;
    e->var = var;
    e->proc = proc;
    e->id = id;
    for (const auto& arg : args) e->args.push_back(arg->Clone());
    return e;
}

Block CloneBlock(const Block& block) {
    Block copy;
    for (const auto& s : block) copy.push_back(s->Clone());
    return copy;
}

std::unique_ptr<St> St::Clone() const {
    auto s = std::make_unique<St>();
    s->kind = kind;
    for (const auto& e : ex) s->ex.push_back(e->Clone());
    for (const Block& b : blocks) s->blocks.push_back(CloneBlock(b));
    for (const auto& labels : cases) {
        std::vector<CaseLabel> copy;
        for (const CaseLabel& label : labels) {
            CaseLabel l;
            l.kind = label.kind;
            l.op = label.op;
            l.a = label.a ? label.a->Clone() : nullptr;
            l.b = label.b ? label.b->Clone() : nullptr;
            copy.push_back(std::move(l));
        }
        s->cases.push_back(std::move(copy));
    }
    s->hasElse = hasElse;
    s->var = var;
    s->limit = limit;
    s->form = form;
    s->exitFor = exitFor;
    s->label = label;
    s->id = id;
    return s;
}

Program Program::Clone() const {
    Program p;
    p.seed = seed;
    p.dialect = dialect;
    p.vars = vars;
    p.records = records;
    for (const Proc& proc : procs) {
        Proc copy;
        copy.name = proc.name;
        copy.function = proc.function;
        copy.ret = proc.ret;
        copy.params = proc.params;
        copy.locals = proc.locals;
        copy.record = proc.record;
        copy.body = CloneBlock(proc.body);
        p.procs.push_back(std::move(copy));
    }
    p.data = data;
    p.labels = labels;
    p.features = features;
    return p;
}

// Whether a statement or expression names the variable or calls the procedure.
bool ExUses(const Ex& e, const std::function<bool(const Ex&)>& test) {
    if (test(e)) return true;
    for (const auto& arg : e.args)
        if (ExUses(*arg, test)) return true;
    return false;
}

bool BlockUses(const Block& b, const std::function<bool(const Ex&)>& test) {
    for (const auto& s : b) {
        for (const auto& e : s->ex)
            if (ExUses(*e, test)) return true;
        for (const auto& labels : s->cases)
            for (const CaseLabel& label : labels)
                if ((label.a && ExUses(*label.a, test)) || (label.b && ExUses(*label.b, test))) return true;
        for (const Block& inner : s->blocks)
            if (BlockUses(inner, test)) return true;
    }
    return false;
}

namespace {

// Every block of the program, a procedure's body before the blocks inside it.
void Blocks(Block& block, std::vector<Block*>& out) {
    out.push_back(&block);
    for (auto& s : block)
        for (Block& inner : s->blocks) Blocks(inner, out);
}

std::vector<Block*> AllBlocks(Program& p) {
    std::vector<Block*> out;
    for (Proc& proc : p.procs) Blocks(proc.body, out);
    return out;
}

// Every expression slot of the program, parents before their operands.
void Slots(std::unique_ptr<Ex>& e, std::vector<std::unique_ptr<Ex>*>& out) {
    if (!e) return;
    out.push_back(&e);
    for (auto& arg : e->args) Slots(arg, out);
}

std::vector<std::unique_ptr<Ex>*> AllSlots(Program& p) {
    std::vector<std::unique_ptr<Ex>*> out;
    for (Block* b : AllBlocks(p))
        for (auto& s : *b) {
            for (size_t k = 0; k < s->ex.size(); k++) {
                // an assignment's target and a called Sub stay what they are; their operands need not
                if (k == 0 && (s->kind == St::Assign || s->kind == St::Call))
                    for (auto& arg : s->ex[0]->args) Slots(arg, out);
                else
                    Slots(s->ex[k], out);
            }
            for (auto& labels : s->cases)
                for (CaseLabel& label : labels) {
                    Slots(label.a, out);
                    Slots(label.b, out);
                }
        }
    return out;
}

// Calls `visit` on every node of every expression of the program, case labels included.
void EveryEx(Program& p, const std::function<void(Ex&)>& visit) {
    std::function<void(Ex&)> walk = [&](Ex& e) {
        visit(e);
        for (auto& arg : e.args) walk(*arg);
    };
    for (Block* b : AllBlocks(p))
        for (auto& s : *b) {
            for (auto& e : s->ex) walk(*e);
            for (auto& labels : s->cases)
                for (CaseLabel& label : labels) {
                    if (label.a) walk(*label.a);
                    if (label.b) walk(*label.b);
                }
        }
}

bool ProgramUses(const Program& p, const std::function<bool(const Ex&)>& test) {
    for (const Proc& proc : p.procs)
        if (BlockUses(proc.body, test)) return true;
    return false;
}

// The variable left out of the program: its declaration, and its number in every list.
void DropVar(Program& p, int id) {
    p.vars.erase(p.vars.begin() + id);
    auto renumber = [&](int& v) {
        if (v > id) v--;
    };
    for (Var& v : p.vars) renumber(v.host);
    for (Record& r : p.records) {
        std::erase(r.members, id);
        for (int& m : r.members) renumber(m);
    }
    for (Proc& proc : p.procs) {
        std::erase(proc.params, id);
        std::erase(proc.locals, id);
        for (int& v : proc.params) renumber(v);
        for (int& v : proc.locals) renumber(v);
    }
    EveryEx(p, [&](Ex& e) {
        if (e.kind == Ex::Var || e.kind == Ex::Member) renumber(e.var);
    });
    for (Block* b : AllBlocks(p))
        for (auto& s : *b) renumber(s->var);
}

// The procedure left out of the program, the later ones renumbered.
void DropProc(Program& p, int k) {
    p.procs.erase(p.procs.begin() + k);
    for (Var& v : p.vars)
        if (v.kind != Var::Module && v.kind != Var::Member && v.owner > k) v.owner--;
    EveryEx(p, [&](Ex& x) {
        if (x.kind == Ex::Call && x.proc > k) x.proc--;
    });
    for (Record& r : p.records)
        for (int& m : r.methods)
            if (m > k) m--;
}

// A record that no variable has left out, with its members and methods.
void DropRecord(Program& p, int r) {
    const Record record = p.records[static_cast<size_t>(r)];
    for (auto m = record.methods.rbegin(); m != record.methods.rend(); ++m) DropProc(p, *m);
    std::vector<int> members = record.members;
    std::sort(members.rbegin(), members.rend());
    for (int m : members) DropVar(p, m);
    p.records.erase(p.records.begin() + r);
    for (Var& v : p.vars)
        if (v.record > r) v.record--;
    EveryEx(p, [&](Ex& x) {
        if (x.record > r) x.record--;
    });
}

// A constant of the type: what stands in for an expression the reducer takes away.
Value Plain(Type t) {
    if (t == Type::String) return Text("");
    if (t == Type::Single) return Real(1);
    return Integral(t, t == Type::Boolean ? 0 : 1);
}

// Constant operands alone, which a mend may leave: a node all of whose operands are
// constants becomes a constant of the value the interpreter gives it, so that no part of
// an expression is an untyped constant whose type the compiler would pick.
void CollapseEx(std::unique_ptr<Ex>& e, const Program& p) {
    if (!e) return;
    for (auto& arg : e->args) CollapseEx(arg, p);
    if (e->kind == Ex::Index && e->args[1]->kind == Ex::Lit) {
        // a constant index outside its array is refused even where it never runs
        const Var& array = p.vars[static_cast<size_t>(e->args[0]->var)];
        if (e->args[1]->lit.i < array.lower || e->args[1]->lit.i >= array.lower + array.count) e->args[1]->lit.i = array.lower;
        return;
    }
    if (e->kind == Ex::Binary && (e->op == "\\" || e->op == "Mod") && e->args[1]->kind == Ex::Lit && e->args[1]->lit.i == 0)
        e->args[1]->lit.i = 1;  // a constant zero divisor is refused even where it never runs
    if (e->kind != Ex::Unary && e->kind != Ex::Binary && e->kind != Ex::Lib) return;
    if (e->kind == Ex::Lib && !e->args.empty() && e->args[0]->kind != Ex::Lit) return;
    for (const auto& arg : e->args)
        if (arg->kind != Ex::Lit) return;
    // evaluate the node alone in a program that is only its statement
    Program alone;
    alone.dialect = p.dialect;
    Proc main;
    main.name = "Main";
    auto print = std::make_unique<St>();
    print->kind = St::Print;
    print->ex.push_back(e->Clone());
    main.body.push_back(std::move(print));
    alone.procs.push_back(std::move(main));
    const Outcome o = Interpret(alone);
    const Type t = e->type;
    Value v;
    if (!o.Valid() || t == Type::Single) v = t == Type::Single ? Real(1) : t == Type::String ? Text("") : Integral(t, 1);
    else if (t == Type::String) v = Text(o.lines[0]);
    else if (t == Type::Boolean) v = Integral(t, o.lines[0] == "True");
    else v = Integral(t, static_cast<uint64_t>(std::stoll(o.lines[0])));
    const int id = e->id;
    e = std::make_unique<Ex>();
    e->kind = Ex::Lit;
    e->type = t;
    e->lit = v;
    e->id = id;
}

void CollapseBlock(Block& block, const Program& p) {
    for (auto& s : block) {
        for (auto& e : s->ex) CollapseEx(e, p);
        for (Block& b : s->blocks) CollapseBlock(b, p);
    }
}

}  // namespace

void Collapse(Program& p) {
    for (Proc& proc : p.procs) CollapseBlock(proc.body, p);
}

std::vector<Program> Smaller(const Program& program) {
    std::vector<Program> out;
    // a change made on a copy: the copy's nth block, statement or slot
    auto variant = [&](const std::function<bool(Program&)>& change) {
        Program copy = program.Clone();
        if (!change(copy)) return;
        Collapse(copy);
        out.push_back(std::move(copy));
    };
    // procedures that nothing calls (Main and methods stay), records that nothing uses
    for (size_t k = 0; k + 1 < program.procs.size(); k++) {
        if (program.procs[k].record >= 0) continue;
        if (ProgramUses(program, [&](const Ex& e) { return e.kind == Ex::Call && e.proc == static_cast<int>(k); })) continue;
        variant([&](Program& p) {
            DropProc(p, static_cast<int>(k));
            return true;
        });
    }
    for (size_t r = 0; r < program.records.size(); r++) {
        bool used = false;
        for (const Var& v : program.vars) used = used || v.record == static_cast<int>(r);
        if (used) continue;
        variant([&](Program& p) {
            DropRecord(p, static_cast<int>(r));
            return true;
        });
    }
    Program probe = program.Clone();
    const std::vector<Block*> blocks = AllBlocks(probe);
    // halves of the longer blocks, then single statements, the last first
    for (size_t b = 0; b < blocks.size(); b++) {
        const size_t n = blocks[b]->size();
        if (n < 4) continue;
        for (int half = 0; half < 2; half++)
            variant([&](Program& p) {
                Block& block = *AllBlocks(p)[b];
                const size_t from = half ? n / 2 : 0, to = half ? n : n / 2;
                for (size_t k = to; k-- > from;)
                    if (block[k]->kind != St::Label) block.erase(block.begin() + static_cast<long>(k));
                return true;
            });
    }
    for (size_t b = 0; b < blocks.size(); b++)
        for (size_t k = blocks[b]->size(); k-- > 0;) {
            if ((*blocks[b])[k]->kind == St::Label) continue;
            variant([&](Program& p) {
                Block& block = *AllBlocks(p)[b];
                block.erase(block.begin() + static_cast<long>(k));
                return true;
            });
        }
    // a compound statement replaced by one of its blocks; an arm or a case left out
    for (size_t b = 0; b < blocks.size(); b++)
        for (size_t k = 0; k < blocks[b]->size(); k++) {
            const St& s = *(*blocks[b])[k];
            for (size_t inner = 0; inner < s.blocks.size(); inner++)
                variant([&](Program& p) {
                    Block& block = *AllBlocks(p)[b];
                    Block taken = std::move(block[k]->blocks[inner]);
                    block.erase(block.begin() + static_cast<long>(k));
                    for (size_t j = 0; j < taken.size(); j++) block.insert(block.begin() + static_cast<long>(k + j), std::move(taken[j]));
                    return true;
                });
            const size_t arms = s.kind == St::If ? s.ex.size() : s.kind == St::Select ? s.cases.size() : 0;
            for (size_t arm = 0; arm < arms && arms > 1; arm++)
                variant([&](Program& p) {
                    St& t = *(*AllBlocks(p)[b])[k];
                    t.blocks.erase(t.blocks.begin() + static_cast<long>(arm));
                    if (t.kind == St::If) t.ex.erase(t.ex.begin() + static_cast<long>(arm));
                    else t.cases.erase(t.cases.begin() + static_cast<long>(arm));
                    return true;
                });
            if (s.hasElse)
                variant([&](Program& p) {
                    St& t = *(*AllBlocks(p)[b])[k];
                    t.blocks.pop_back();
                    t.hasElse = false;
                    return true;
                });
            if (s.kind == St::Print && s.ex.size() > 1)
                for (size_t item = 1; item < s.ex.size(); item++)
                    variant([&](Program& p) {
                        St& t = *(*AllBlocks(p)[b])[k];
                        t.ex.erase(t.ex.begin() + static_cast<long>(item));
                        return true;
                    });
        }
    // an expression replaced by an operand of its type, or by a constant
    const std::vector<std::unique_ptr<Ex>*> slots = AllSlots(probe);
    for (size_t k = 0; k < slots.size(); k++) {
        const Ex& e = **slots[k];
        if (e.kind == Ex::Lit || e.IsPlace()) continue;
        for (size_t a = 0; a < e.args.size(); a++)
            if (e.args[a]->type == e.type && e.args[a]->record == e.record)
                variant([&](Program& p) {
                    std::unique_ptr<Ex>& slot = *AllSlots(p)[k];
                    slot = std::move(slot->args[a]);
                    return true;
                });
        if (e.record < 0)
            variant([&](Program& p) {
                std::unique_ptr<Ex>& slot = *AllSlots(p)[k];
                auto lit = std::make_unique<Ex>();
                lit->kind = Ex::Lit;
                lit->type = slot->type;
                lit->lit = Plain(slot->type);
                lit->id = slot->id;
                slot = std::move(lit);
                return true;
            });
    }
    // variables that nothing names, the last first
    for (size_t id = program.vars.size(); id-- > 0;) {
        const int v = static_cast<int>(id);
        const Var& var = program.vars[id];
        if (var.kind == Var::Member || var.kind == Var::Param) continue;
        if (ProgramUses(program, [&](const Ex& e) { return (e.kind == Ex::Var || e.kind == Ex::Member) && e.var == v; })) continue;
        bool hosts = false, loop = false;
        for (const Var& other : program.vars) hosts = hosts || other.host == v;
        for (Block* b : blocks)
            for (const auto& s : *b) loop = loop || s->var == v;
        if (hosts || loop) continue;
        variant([&](Program& p) {
            DropVar(p, v);
            return true;
        });
    }
    return out;
}

}  // namespace difftest::whole
