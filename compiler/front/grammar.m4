# The generation step of a grammar: writes its LALR(1) tables, in the layout the parse
# engine reads, and the rules' actions, numbered in grammar order, as RunRuleAction of its
# parser class. The grammar names both: %define vd.tables {name} and %define vd.parser
# {class}.
m4_include(b4_skeletonsdir/[c.m4])

# $$ is the rule's value; $n the value of its n-th symbol on the value stack.
m4_define([b4_lhs_value], [(result)])
m4_define([b4_rhs_value], [(top@{b4_subtract([$2], [$1])@})])

# Each action's case is its number: the next of a count kept while the cases are written.
m4_define([vd_action_count], [0])
m4_define([vd_next_action],
[vd_action_count[]m4_define([vd_action_count], m4_incr(vd_action_count))])
m4_define([vd_numbered_case],
[  case vd_next_action: /* rule $1 */m4_ifval([$3], [ b4_comment([$3])])
$2
b4_syncline([@oline@], [@ofile@])dnl
    break;])

# The list of symbol names ends in a null pointer.
m4_define([b4_null], [nullptr])

# Every table as 16-bit entries, whatever width would suffice.
m4_define([b4_table16],
[constexpr int16_t $1[[]] = {
  $2
};
])

b4_output_begin([b4_parser_file_name])
[// Generated from ]b4_file_name[ by the grammar's generation step: do not edit.
#include <iterator>
]b4_percent_code_get([[top]])[
namespace {

]b4_table16([translateRaw], [b4_translate])[
]b4_table16([ruleLeftRaw], [b4_r1])[
]b4_table16([ruleLengthRaw], [b4_r2])[
]b4_table16([defaultActionRaw], [b4_defact])[
]b4_table16([defaultGotoRaw], [b4_defgoto])[
]b4_table16([actionBaseRaw], [b4_pact])[
]b4_table16([gotoBaseRaw], [b4_pgoto])[
]b4_table16([tableRaw], [b4_table])[
]b4_table16([checkRaw], [b4_check])[
// The rules that have an action.
constexpr int16_t actionRulesRaw[] = {
  ]m4_pushdef([b4_case], [$1, ])b4_user_actions[]m4_popdef([b4_case])[
};
// Terminals, then nonterminals; a quoted name is the token's text.
constexpr const char* symbolNames[] = {
  ]b4_tname[
};
constexpr auto actionBase = MarkNoEntries(actionBaseRaw, ]b4_pact_ninf[);
constexpr auto table = MarkNoEntries(tableRaw, ]b4_table_ninf[);
constexpr auto ruleAction = NumberRules<]b4_rules_number[ + 1>(actionRulesRaw);

}  // namespace

const ParseTables ]b4_percent_define_get([[vd.tables]])[ = {
    translateRaw, static_cast<int32_t>(std::size(translateRaw)),
    ruleLeftRaw, ruleLengthRaw, ruleAction.data(), defaultActionRaw, defaultGotoRaw,
    actionBase.data(), gotoBaseRaw, table.data(), checkRaw,
    ]b4_final_state_number[, ]b4_last[, ]b4_tokens_number[, ]b4_rules_number[ + 1,
    symbolNames,
};

void ]b4_percent_define_get([[vd.parser]])[::RunRuleAction(int32_t action, TokenValue* top, TokenValue& result) {
    (void)top;
    (void)result;
    switch (action) {
]m4_pushdef([b4_case], m4_defn([vd_numbered_case]))b4_user_actions[]m4_popdef([b4_case])[
    default: break;
    }
}
]b4_output_end
