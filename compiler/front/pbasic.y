/* The grammar of PBasic modules. The generation step (grammar.m4) turns it into the
   tables the parse engine reads and the actions of ParserPBasic::RunRuleAction; $$ and $n
   are TokenValues, and an action that keeps a text, list or expression of a symbol takes
   it out with Take. Every statement ends with EOL; the token stream ends each statement
   of a one-line If at its ':', Else and ElseIf. All binary operators share one level and
   group from the left. Each error production ends in `error`; the parse goes on with the
   next statement. */

%code top {
#include "common/util/dtype.h"
#include "compiler/front/pbasic.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
}

%define api.value.type {TokenValue}
%define vd.tables {PBasicGrammarTables}
%define vd.parser {ParserPBasic}
%expect 0

%token EQ 257 "=" NE 258 "<>" GE 259 ">=" LE 260 "<=" LT 261 "<" GT 262 ">"
%token AND 263 "AND" OR 264 "OR" XOR 265 "XOR" NOT 266 "NOT"
%token PLUS 268 "+" MINUS 269 "-" SLASH 270 "/" STAR 271 "*" STARSTAR 272 "**"
%token STARSLASH 273 "*/" SHL 274 "<<" SHR 275 ">>" REM 276 "//"
%token ABS 277 "ABS" COS 278 "COS" DCD 279 "DCD" DIG 280 "DIG" MAX 281 "MAX" MIN 282 "MIN"
%token NCD 283 "NCD" REV 284 "REV" SIN 285 "SIN" SQR 286 "SQR"
%token IDENT 287 "identifier" NUMBER 288 "number" STRING 289 "string"
%token CHAR 290 "character" EMPTYSTR 291 "empty string" LABEL 292 "label"
%token EOL 293 "end of statement"
%token BS2 295 "bs2" BS2E 296 "bs2e" BS2P 297 "bs2p" BS2SX 298 "bs2sx"
%token PB20 299 "PBASIC 2.0" PB25 300 "PBASIC 2.5"
%token ASC 301 "ASC" AUXIO 302 "AUXIO" BIN 303 "BIN" BIT 304 "BIT" BRANCH 305 "BRANCH"
%token BUTTON 306 "BUTTON" BYTE 307 "BYTE" CASE 308 "CASE" CON 309 "CON" COUNT 310 "COUNT"
%token DATA 311 "DATA" DEBUG 312 "DEBUG" DEBUGIN 313 "DEBUGIN" DEC 314 "DEC" DO 315 "DO"
%token DTMFOUT 316 "DTMFOUT" ELSE 317 "ELSE" ELSEIF 318 "ELSEIF" END 319 "END"
%token ENDIF 320 "ENDIF" ENDSELECT 321 "ENDSELECT" EXIT 322 "EXIT" FOR 323 "FOR"
%token FREQOUT 324 "FREQOUT" GET 325 "GET" GOSUB 326 "GOSUB" GOTO 327 "GOTO" HEX 328 "HEX"
%token HIGH 329 "HIGH" I2CIN 330 "I2CIN" I2COUT 331 "I2COUT" IBIN 332 "IBIN" IF 333 "IF"
%token IHEX 334 "IHEX" INPUT 335 "INPUT" IOTERM 336 "IOTERM" ISBIN 337 "ISBIN"
%token ISHEX 338 "ISHEX" LCDCMD 339 "LCDCMD" LCDIN 340 "LCDIN" LCDOUT 341 "LCDOUT"
%token LOOKDOWN 342 "LOOKDOWN" LOOKUP 343 "LOOKUP" LOOP 344 "LOOP" LOW 345 "LOW"
%token MAINIO 346 "MAINIO" NAP 347 "NAP" NEXT 348 "NEXT" NIB 349 "NIB" NUM 350 "NUM"
%token ON 351 "ON" OUTPUT 352 "OUTPUT" OWIN 353 "OWIN" OWOUT 354 "OWOUT" PAUSE 355 "PAUSE"
%token PIN 356 "PIN" POLLIN 357 "POLLIN" POLLMODE 358 "POLLMODE" POLLOUT 359 "POLLOUT"
%token POLLRUN 360 "POLLRUN" POLLWAIT 361 "POLLWAIT" PULSIN 362 "PULSIN"
%token PULSOUT 363 "PULSOUT" PUT 364 "PUT" PWM 365 "PWM" RANDOM 366 "RANDOM"
%token RCTIME 367 "RCTIME" READ 368 "READ" REP 369 "REP" RETURN 370 "RETURN"
%token REVERSE 371 "REVERSE" RUN 372 "RUN" SBIN 373 "SBIN" SDEC 374 "SDEC"
%token SELECT 375 "SELECT" SERIN 376 "SERIN" SEROUT 377 "SEROUT" SHEX 378 "SHEX"
%token SHIFTIN 379 "SHIFTIN" SHIFTOUT 380 "SHIFTOUT" SKIP 381 "SKIP" SLEEP 382 "SLEEP"
%token SNUM 383 "SNUM" STEP 384 "STEP" STOP 385 "STOP" STORE 386 "STORE" STR 387 "STR"
%token THEN 388 "THEN" TO 389 "TO" TOGGLE 390 "TOGGLE" UNTIL 391 "UNTIL" VAR 392 "VAR"
%token WAIT 393 "WAIT" WAITSTR 394 "WAITSTR" WHILE 395 "WHILE" WORD 396 "WORD"
%token WRITE 397 "WRITE" XOUT 398 "XOUT"

%%

/* ---- Program and lines ---- */

program
    : begin_program lines { PBasicEndProgram(); }
    ;

begin_program
    : %empty { PBasicBeginProgram(); }
    ;

lines
    : line
    | lines line
    ;

line
    : directive EOL { PBasicDirectiveToken($1.integer); }
    | directive error { GrammarError("expected a statement, declaration or directive"); }
    | statement
    ;

directive
    : PB25 { $$.integer = PbVersion25; }
    | PB20 { $$.integer = PbVersion20; }
    | BS2 { $$.integer = PbBs2; }
    | BS2E { $$.integer = PbBs2e; }
    | BS2P { $$.integer = PbBs2p; }
    | BS2SX { $$.integer = PbBs2sx; }
    ;

statements
    : %empty
    | statements statement
    ;

statement
    : simple_statement
    | block_statement
    | LABEL EOL { AddLabel(Take($1.text)); }
    | LABEL error { ExpectedEndOfLine("label"); }
    | error { StatementExpected(); }
    ;

/* ---- Declarations ---- */

simple_statement
    : IDENT VAR size EOL { PBasicDeclareVar(Take($1.text), $3.integer, nullptr); }
    | IDENT VAR size '(' expr ')' EOL {
          PBasicDeclareVar(Take($1.text), $3.integer, Take($5.expr));
      }
    | IDENT VAR IDENT EOL { PBasicDeclareAlias(Take($1.text), Take($3.text)); }
    | IDENT VAR error { ExpectedFollowing("identifier or data type", "'Var'"); }
    | IDENT VAR size error { ExpectedEndOfLine("data type"); }
    | IDENT VAR size '(' error { ExpectedExpression("'('"); }
    | IDENT VAR size '(' expr error { GrammarError("missing ')'"); }
    | IDENT VAR IDENT error { ExpectedEndOfLine("identifier"); }
    | IDENT CON const_expr EOL { PBasicDeclareCon(Take($1.text), Take($3.expr)); }
    | IDENT CON error { ExpectedFollowing("constant expression", "'Con'"); }
    | IDENT CON STRING error { GrammarError("expected a single character in quotes"); }
    | IDENT CON const_expr error { ExpectedEndOfLine("expression"); }
    | IDENT PIN const_expr EOL { PBasicDeclarePin(Take($1.text), Take($3.expr)); }
    | IDENT PIN error { ExpectedFollowing("identifier or data type", "'Pin'"); }
    | IDENT PIN const_expr error { ExpectedEndOfLine("constant expression"); }
    | DATA data_items EOL { PBasicData(nullptr, Take($2.exprs)); }
    | IDENT DATA data_items EOL { PBasicData(Take($1.text), Take($3.exprs)); }
    | DATA error { ExpectedFollowing("data value list", "'Data'"); }
    | IDENT DATA error { ExpectedFollowing("data value list", "'Data'"); }
    | DATA data_items error { GrammarError("expected ',' or end-of-line"); }
    | IDENT DATA data_items error { GrammarError("expected ',' or end-of-line"); }

/* ---- Assignment and flow of control ---- */

    | variable EQ expr EOL { PBasicAssign(Take($1.expr), Take($3.expr)); }
    | variable EQ error { ExpectedExpression("'='"); }
    | variable EQ expr error { ExpectedEndOfLine("expression"); }
    | BRANCH expr ',' '[' labels ']' EOL { PBasicBranch(Take($2.expr), Take($5.exprs), false); }
    | BRANCH error { ExpectedExpression("'Branch'"); }
    | BRANCH expr error { ExpectedFollowing("','", "expression"); }
    | BRANCH expr ',' error { ExpectedFollowing("'['", "','"); }
    | BRANCH expr ',' '[' error { ExpectedFollowing("label list", "'['"); }
    | BRANCH expr ',' '[' labels error { ExpectedFollowing("']'", "label list"); }
    | BRANCH expr ',' '[' labels ']' error { ExpectedEndOfLine("']'"); }
    | ON expr GOSUB labels EOL { PBasicBranch(Take($2.expr), Take($4.exprs), true); }
    | ON expr GOTO labels EOL { PBasicBranch(Take($2.expr), Take($4.exprs), false); }
    | ON error { ExpectedExpression("'On'"); }
    | ON expr error { ExpectedFollowing("'Goto' or 'Gosub'", "expression"); }
    | ON expr GOSUB error { ExpectedFollowing("label list", "'Gosub'"); }
    | ON expr GOTO error { ExpectedFollowing("label list", "'Goto'"); }
    | GOTO IDENT EOL { AddGoto(Take($2.text), true); }
    | GOTO error { ExpectedFollowing("label", "'Goto'"); }
    | GOTO IDENT error { ExpectedEndOfLine("label"); }
    | GOSUB IDENT EOL { PBasicGosub(Take($2.text)); }
    | GOSUB error { ExpectedFollowing("label", "'Gosub'"); }
    | GOSUB IDENT error { ExpectedEndOfLine("label"); }
    | RETURN EOL { PBasicReturn(); }
    | RETURN error { ExpectedEndOfLine("'Return'"); }
    | EXIT EOL { PBasicExit(); }
    | EXIT error { ExpectedEndOfLine("'Exit'"); }
    | DEBUG out_items EOL { AddDebugPrint(Take($2.exprs), 1); }
    | DEBUG error { ExpectedFollowing("output item", "'Debug'"); }
    | DEBUGIN in_items EOL { PBasicDebugIn(Take($2.exprs)); }
    | DEBUGIN error { ExpectedFollowing("input item", "'DebugIn'"); }
    | command
    ;

size
    : BIT { $$.integer = PbBit; }
    | NIB { $$.integer = PbNib; }
    | BYTE { $$.integer = PbByte; }
    | WORD { $$.integer = PbWord; }
    ;

labels
    : IDENT { $$.exprs = NewExprList(PBasicTerm(Take($1.text), nullptr)); }
    | labels ',' IDENT { $$.exprs = AppendExpr(Take($1.exprs), PBasicTerm(Take($3.text), nullptr)); }
    ;

/* ---- Block statements ---- */

block_statement
    : IF expr THEN EOL { PBasicBeginIf(Take($2.expr), false); } statements if_tail { EndIf(); }
    | IF expr THEN { PBasicBeginIf(Take($2.expr), true); } one_line { EndIf(); }
    | IF error { ExpectedExpression("'If'"); }
    | IF expr error { ExpectedFollowing("'Then'", "expression"); }
    | FOR IDENT EQ expr TO expr for_step {
          BeginFor(Take($2.text), Take($4.expr), Take($6.expr), Take($7.expr), 0);
      } statements NEXT next_end { AddNext(nullptr); EndFor(); }
    | DO WHILE expr do_while_end { BeginDo(); AddLoop(1, 2, Take($3.expr), false); } statements loop_end
    | DO UNTIL expr do_until_end { BeginDo(); AddLoop(1, 1, Take($3.expr), false); } statements loop_end
    | DO EOL { BeginDo(); } statements LOOP loop_tail { EndDo(); }
    | DO error { GrammarError("expected 'Do', 'Do While' or 'Do Until'"); }
    | DO WHILE error { ExpectedExpression("'Do While'"); }
    | DO UNTIL error { ExpectedExpression("'Do Until'"); }
    | SELECT expr select_end { BeginSelect(Take($2.expr)); } case_arms case_else ENDSELECT endselect_end {
          EndSelect();
      }
    | SELECT error { ExpectedFollowing("selection expression", "'Select'"); }
    ;

if_tail
    : ELSE else_end { AddElse(); } statements ENDIF endif_end
    | ELSEIF expr THEN EOL { AddElseIf(Take($2.expr)); } statements if_tail
    | ELSEIF error { ExpectedExpression("'ElseIf'"); } statements if_tail
    | ENDIF endif_end
    ;

else_end
    : EOL
    | error { ExpectedEndOfLine("'Else'"); }
    ;

endif_end
    : EOL
    | error { ExpectedEndOfLine("'EndIf'"); }
    ;

next_end
    : EOL
    | error { ExpectedEndOfLine("'Next'"); }
    ;

do_while_end
    : EOL
    | error { GrammarError("unexpected characters following expression"); }
    ;

do_until_end
    : EOL
    | error { GrammarError("expected end-of-line expression"); }
    ;

select_end
    : EOL
    | error { ExpectedEndOfLine("case selection expression"); }
    ;

endselect_end
    : EOL
    | error { ExpectedEndOfLine("'EndSelect'"); }
    ;

one_line
    : IDENT EOL { AddGoto(Take($1.text), true); }
    | inline elseif_parts else_part EOL
    | error { GrammarError("unexpected extra characters following 'Then'"); }
    ;

inline
    : simple_statement
    | inline ':' simple_statement
    | inline ':' error { ExpectedFollowing("statement", "colon"); }
    ;

elseif_parts
    : %empty
    | elseif_parts ELSEIF expr THEN { AddElseIf(Take($3.expr)); } elseif_body
    ;

elseif_body
    : inline
    | error { ExpectedFollowing("statement", "'ElseIf'"); }
    ;

else_part
    : %empty
    | ELSE { AddElse(); } else_body
    ;

else_body
    : inline
    | error { ExpectedFollowing("statement", "'Else'"); }
    ;

for_step
    : STEP expr EOL { $$.expr = Take($2.expr); }
    | EOL { $$.expr = nullptr; }
    | STEP error { ExpectedExpression("'Step'"); $$.expr = nullptr; }
    | error { GrammarError("expected 'Step' or end-of-line"); }
    ;

loop_end
    : LOOP EOL { AddLoop(0, 0, nullptr, false); EndDo(); }
    | LOOP error { GrammarError("unexpected characters following 'Loop'"); EndDo(); }
    ;

loop_tail
    : UNTIL expr EOL { AddLoop(0, 1, Take($2.expr), false); }
    | WHILE expr EOL { AddLoop(0, 2, Take($2.expr), false); }
    | EOL { AddLoop(0, 0, nullptr, false); }
    | UNTIL error { ExpectedExpression("'Until'"); }
    | WHILE error { ExpectedExpression("'While'"); }
    | UNTIL expr error { ExpectedEndOfLine("expression"); }
    | WHILE expr error { ExpectedEndOfLine("expression"); }
    | error { GrammarError("expected 'While' or 'Until'"); }
    ;

case_arms
    : case_arm
    | case_arms case_arm
    ;

case_arm
    : CASE case_items case_end { AddCase(Take($2.exprs)); } statements
    | CASE error { GrammarError("expected case expression or 'Case Else'"); } statements
    ;

case_end
    : EOL
    | error { ExpectedFollowing("'To' or ','", "case value expression"); }
    ;

case_else
    : %empty
    | CASE ELSE case_else_end { AddCaseElse(); } statements
    ;

case_else_end
    : EOL
    | error { ExpectedEndOfLine("'Case Else'"); }
    ;

case_items
    : case_item { $$.exprs = NewExprList(Take($1.expr)); }
    | case_items ',' case_item { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    | case_items ',' error { ExpectedFollowing("case value expression", "','"); $$.exprs = Take($1.exprs); }
    ;

case_item
    : expr
    | expr TO expr { $$.expr = NewRange(Take($1.expr), Take($3.expr)); }
    | relop expr { $$.expr = NewUnary(PBasicOperatorOf($1.integer), Take($2.expr)); }
    | expr TO error { ExpectedExpression("'To'"); $$.expr = nullptr; }
    | relop error { ExpectedFollowing("an expression", "the condition operator"); $$.expr = nullptr; }
    ;

relop
    : EQ { $$.integer = PbEq; }
    | NE { $$.integer = PbNe; }
    | GE { $$.integer = PbGe; }
    | LE { $$.integer = PbLe; }
    | LT { $$.integer = PbLt; }
    | GT { $$.integer = PbGt; }
    ;

/* ---- Commands ---- */

command
    : command0 EOL { PBasicCommand($1.integer, nullptr, PbEq); }
    | command0 error { ExpectedEndOfLine(CommandWord($1.integer)); }
    | command1 expr EOL { PBasicCommand($1.integer, NewExprList(Take($2.expr)), PbEq); }
    | command1 error { ExpectedExpression(CommandWord($1.integer)); }
    | command1 expr error { ExpectedEndOfLine("expression"); }
    | command2 args2 EOL { PBasicCommand($1.integer, Take($2.exprs), PbEq); }
    | command2 error { ExpectedExpression(CommandWord($1.integer)); }
    | command2 args2 error { ExpectedEndOfLine("expression"); }
    | PWM args2 ',' expr EOL {
          PBasicCommand(PbPwm, AppendExpr(Take($2.exprs), Take($4.expr)), PbEq);
      }
    | command3 args2 ',' variable EOL {
          PBasicCommand($1.integer, AppendExpr(Take($2.exprs), Take($4.expr)), PbEq);
      }
    | command3 error { ExpectedExpression(CommandWord($1.integer)); }
    | command3 args2 error { ExpectedFollowing("','", "expression"); }
    | command3 args2 ',' error { ExpectedFollowing("variable", "','"); }
    | command3 args2 ',' variable error { ExpectedEndOfLine("variable"); }
    | RANDOM variable EOL { PBasicCommand(PbRandom, NewExprList(Take($2.expr)), PbEq); }
    | RANDOM error { ExpectedFollowing("variable name", "'Random'"); }
    | RANDOM variable error { ExpectedEndOfLine("variable name"); }
    | FREQOUT args2 ',' expr EOL {
          ExprList* args = AppendExpr(Take($2.exprs), Take($4.expr));
          PBasicCommand(324, AppendNullExpr(args), PbEq);
      }
    | FREQOUT args2 ',' expr ',' expr EOL {
          ExprList* args = AppendExpr(Take($2.exprs), Take($4.expr));
          PBasicCommand(324, AppendExpr(args, Take($6.expr)), PbEq);
      }
    | DTMFOUT expr ',' '[' expr_list ']' EOL {
          ExprList* args = AppendNullExpr(AppendNullExpr(NewExprList(Take($2.expr))));
          PBasicCommand(PbDtmfOut, JoinLists(args, Take($5.exprs)), PbEq);
      }
    | DTMFOUT expr ',' expr ',' expr ',' '[' expr_list ']' EOL {
          ExprList* args = AppendExpr(NewExprList(Take($2.expr)), Take($4.expr));
          args = AppendExpr(args, Take($6.expr));
          PBasicCommand(PbDtmfOut, JoinLists(args, Take($9.exprs)), PbEq);
      }
    | data_command expr ',' data_list EOL {
          PBasicCommand($1.integer, JoinLists(NewExprList(Take($2.expr)), Take($4.exprs)), PbEq);
      }
    | data_command error { ExpectedExpression(CommandWord($1.integer)); }
    | data_command expr error { ExpectedFollowing("','", "expression"); }
    | LOOKUP expr ',' '[' expr_list ']' ',' variable EOL {
          ExprList* args = AppendExpr(NewExprList(Take($2.expr)), Take($8.expr));
          PBasicCommand(PbLookUp, JoinLists(args, Take($5.exprs)), PbEq);
      }
    | LOOKDOWN expr ',' '[' expr_list ']' ',' variable EOL {
          ExprList* args = AppendExpr(NewExprList(Take($2.expr)), Take($8.expr));
          PBasicCommand(PbLookDown, JoinLists(args, Take($5.exprs)), PbEq);
      }
    | LOOKDOWN expr ',' relop '[' expr_list ']' ',' variable EOL {
          ExprList* args = AppendExpr(NewExprList(Take($2.expr)), Take($9.expr));
          PBasicCommand(PbLookDown, JoinLists(args, Take($6.exprs)), $4.integer);
      }
    | shift_command args2 ',' expr ',' '[' shift_items ']' EOL {
          ExprList* args = AppendExpr(Take($2.exprs), Take($4.expr));
          PBasicCommand($1.integer, JoinLists(args, Take($7.exprs)), PbEq);
      }
    | XOUT args2 ',' '[' xout_items ']' EOL {
          PBasicCommand(PbXout, JoinLists(Take($2.exprs), Take($5.exprs)), PbEq);
      }
    | BUTTON args2 ',' args2 ',' IDENT ',' expr ',' variable EOL {
          ExprList* args = JoinLists(Take($2.exprs), Take($4.exprs));
          args = AppendExpr(args, PBasicTerm(Take($6.text), nullptr));
          args = AppendExpr(AppendExpr(args, Take($8.expr)), Take($10.expr));
          PBasicCommand(306, args, PbEq);
      }
    | reading_head '[' in_items ']' EOL {
          WarnInputIgnored($1.integer);
          PBasicCommand($1.integer, JoinLists(Take($1.exprs), Take($3.exprs)), PbEq);
      }
    | writing_head '[' out_items ']' EOL {
          PBasicCommand($1.integer, JoinLists(Take($1.exprs), Take($3.exprs)), PbEq);
      }
    ;

command0
    : AUXIO { $$.integer = 302; }
    | MAINIO { $$.integer = 346; }
    | END { $$.integer = PbEndWord; }
    | STOP { $$.integer = PbStop; }
    ;

command1
    : HIGH { $$.integer = PbHigh; }
    | LOW { $$.integer = PbLow; }
    | INPUT { $$.integer = PbInput; }
    | OUTPUT { $$.integer = PbOutput; }
    | REVERSE { $$.integer = PbReverse; }
    | TOGGLE { $$.integer = PbToggle; }
    | NAP { $$.integer = PbNap; }
    | PAUSE { $$.integer = PbPause; }
    | SLEEP { $$.integer = PbSleep; }
    | POLLMODE { $$.integer = 358; }
    | POLLRUN { $$.integer = 360; }
    | POLLWAIT { $$.integer = 361; }
    | RUN { $$.integer = 372; }
    | STORE { $$.integer = 386; }
    | IOTERM { $$.integer = 336; }
    ;

command2
    : PULSOUT { $$.integer = PbPulsOut; }
    | POLLIN { $$.integer = 357; }
    | POLLOUT { $$.integer = 359; }
    | LCDCMD { $$.integer = 339; }
    ;

command3
    : COUNT { $$.integer = PbCount; }
    | PULSIN { $$.integer = PbPulsIn; }
    | RCTIME { $$.integer = PbRcTime; }
    ;

data_command
    : READ { $$.integer = PbRead; }
    | GET { $$.integer = PbGet; }
    | WRITE { $$.integer = PbWrite; }
    | PUT { $$.integer = PbPut; }
    ;

shift_command
    : SHIFTIN { $$.integer = PbShiftIn; }
    | SHIFTOUT { $$.integer = PbShiftOut; }
    ;

/* The commands with a bracketed item list, up to the list: the ones that read take input
   items, the ones that write output items. $$ is the command and its arguments. */
reading_head
    : LCDIN item_args { $$.integer = 340; $$.exprs = Take($2.exprs); }
    | OWIN item_args { $$.integer = 353; $$.exprs = Take($2.exprs); }
    | I2CIN i2c_args { $$.integer = 330; $$.exprs = Take($2.exprs); }
    | SERIN serial_args { $$.integer = 376; $$.exprs = Take($2.exprs); }
    ;

writing_head
    : LCDOUT item_args { $$.integer = 341; $$.exprs = Take($2.exprs); }
    | OWOUT item_args { $$.integer = 354; $$.exprs = Take($2.exprs); }
    | I2COUT i2c_args { $$.integer = 331; $$.exprs = Take($2.exprs); }
    | SEROUT serial_args { $$.integer = 377; $$.exprs = Take($2.exprs); }
    ;

item_args
    : args2 ',' { $$.exprs = Take($1.exprs); }
    ;

/* Pin, address and register, then the flow argument (always null). */
i2c_args
    : args2 ',' expr ',' { $$.exprs = AppendNullExpr(AppendExpr(Take($1.exprs), Take($3.expr))); }
    ;

/* Pin, flow (null), the parameters, then a null. */
serial_args
    : expr ',' expr_list ',' {
          ExprList* args = JoinLists(AppendNullExpr(NewExprList(Take($1.expr))), Take($3.exprs));
          $$.exprs = AppendNullExpr(args);
      }
    ;

args2
    : expr ',' expr { $$.exprs = AppendExpr(NewExprList(Take($1.expr)), Take($3.expr)); }
    | expr ',' error { ExpectedExpression("','"); }
    ;

/* READ and GET take variables, WRITE and PUT expressions; the check tells them apart. */
data_list
    : data_arg { $$.exprs = NewExprList(Take($1.expr)); }
    | data_list ',' data_arg { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    ;

data_arg
    : expr { $$.expr = PBasicDataItem(1, Take($1.expr), nullptr, DtypeByte); }
    | WORD expr { $$.expr = PBasicDataItem(1, Take($2.expr), nullptr, DtypeUInt); }
    | WORD error { ExpectedFollowing("variable", "'Word'"); }
    ;

shift_items
    : shift_item { $$.exprs = NewExprList(Take($1.expr)); }
    | shift_items ',' shift_item { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    ;

shift_item
    : expr
    | expr '\\' expr { $$.expr = PBasicDataItem(2, Take($1.expr), Take($3.expr), 0); }
    ;

xout_items
    : xout_item
    | xout_items ',' xout_item { $$.exprs = JoinLists(Take($1.exprs), Take($3.exprs)); }
    ;

xout_item
    : expr '\\' expr {
          $$.exprs = AppendNullExpr(AppendExpr(NewExprList(Take($1.expr)), Take($3.expr)));
      }
    | expr '\\' expr '\\' expr {
          $$.exprs = AppendExpr(AppendExpr(NewExprList(Take($1.expr)), Take($3.expr)),
                                Take($5.expr));
      }
    ;

/* ---- Input and output items ---- */

out_items
    : out_item { $$.exprs = NewExprList(Take($1.expr)); }
    | out_items ',' out_item { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    ;

out_item
    : expr { $$.expr = PBasicFormat(0, Take($1.expr), nullptr); }
    | number_format expr { $$.expr = PBasicFormat($1.integer, Take($2.expr), nullptr, $1.flags); }
    | number_format '?' expr {
          Expression* shown = PBasicFormat($1.integer, Take($3.expr), nullptr);
          $$.expr = PBasicFormat(13, shown, nullptr, $1.flags);
      }
    | '?' expr { $$.expr = PBasicFormat(13, PBasicFormat(2, Take($2.expr), nullptr), nullptr); }
    | ASC '?' expr { $$.expr = PBasicFormat(13, PBasicFormat(1, Take($3.expr), nullptr), nullptr); }
    | ASC error { ExpectedFollowing("'?'", "'ASC'"); }
    | STR IDENT count { $$.expr = PBasicFormat(14, PBasicTerm(Take($2.text), nullptr), Take($3.expr)); }
    | REP expr '\\' expr { $$.expr = PBasicFormat(12, Take($2.expr), Take($4.expr)); }
    ;

in_items
    : in_item { $$.exprs = NewExprList(Take($1.expr)); }
    | in_items ',' in_item { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    ;

in_item
    : variable { $$.expr = PBasicFormat(0, Take($1.expr), nullptr); }
    | number_format variable { $$.expr = PBasicFormat($1.integer, Take($2.expr), nullptr); }
    | NUM variable { $$.expr = PBasicFormat(19, Take($2.expr), nullptr); }
    | SNUM variable { $$.expr = PBasicFormat(20, Take($2.expr), nullptr); }
    | STR variable '\\' expr { $$.expr = PBasicFormat(14, Take($2.expr), Take($4.expr)); }
    | STR variable '\\' expr '\\' expr {
          Expression* pair = PBasicFormat(15, Take($4.expr), Take($6.expr));
          $$.expr = PBasicFormat(14, Take($2.expr), pair);
      }
    | WAIT '(' expr_list ')' { $$.expr = PBasicWait(Take($3.exprs)); }
    | WAITSTR variable count { $$.expr = PBasicFormat(17, Take($2.expr), Take($3.expr)); }
    | SKIP expr { $$.expr = PBasicFormat(18, Take($2.expr), nullptr); }
    ;

number_format
    : DEC { $$.integer = 2; $$.flags = static_cast<uint32_t>($1.integer); }
    | SDEC { $$.integer = 3; $$.flags = static_cast<uint32_t>($1.integer); }
    | HEX { $$.integer = 4; $$.flags = static_cast<uint32_t>($1.integer); }
    | SHEX { $$.integer = 5; $$.flags = static_cast<uint32_t>($1.integer); }
    | IHEX { $$.integer = 6; $$.flags = static_cast<uint32_t>($1.integer); }
    | ISHEX { $$.integer = 7; $$.flags = static_cast<uint32_t>($1.integer); }
    | BIN { $$.integer = 8; $$.flags = static_cast<uint32_t>($1.integer); }
    | SBIN { $$.integer = 9; $$.flags = static_cast<uint32_t>($1.integer); }
    | IBIN { $$.integer = 10; $$.flags = static_cast<uint32_t>($1.integer); }
    | ISBIN { $$.integer = 11; $$.flags = static_cast<uint32_t>($1.integer); }
    ;

count
    : %empty { $$.expr = nullptr; }
    | '\\' expr { $$.expr = Take($2.expr); }
    | '\\' error { ExpectedExpression("'\\'"); }
    ;

/* ---- DATA items ---- */

data_items
    : data_item { $$.exprs = NewExprList(Take($1.expr)); }
    | data_items ',' data_item { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    | data_items ',' error { ExpectedFollowing("data item", "','"); }
    ;

data_item
    : '@' const_expr { $$.expr = PBasicDataItem(0, Take($2.expr), nullptr, DtypeByte); }
    | '@' error { ExpectedFollowing("constant expression", "'@'"); }
    | const_expr { $$.expr = PBasicDataItem(1, Take($1.expr), nullptr, DtypeByte); }
    | const_expr '(' const_expr ')' {
          $$.expr = PBasicDataItem(1, Take($1.expr), Take($3.expr), DtypeByte);
      }
    | '(' const_expr ')' { $$.expr = PBasicDataItem(1, nullptr, Take($2.expr), DtypeByte); }
    | '(' error { ExpectedFollowing("constant expression", "'('"); }
    | '(' const_expr error { GrammarError("missing ')'"); }
    | WORD const_expr { $$.expr = PBasicDataItem(1, Take($2.expr), nullptr, DtypeUInt); }
    | WORD const_expr '(' const_expr ')' {
          $$.expr = PBasicDataItem(1, Take($2.expr), Take($4.expr), DtypeUInt);
      }
    | WORD '(' const_expr ')' { $$.expr = PBasicDataItem(1, nullptr, Take($3.expr), DtypeUInt); }
    | WORD error { ExpectedFollowing("constant expression", "'Word'"); }
    | STRING { $$.expr = PBasicDataItem(1, MakeConstant(DtypeStr, $1), nullptr, DtypeByte); }
    ;

/* ---- Expressions ---- */

expr
    : operand
    | expr binop operand { $$.expr = PBasicBinary($2.integer, Take($1.expr), Take($3.expr)); }
    ;

operand
    : variable
    | literal
    | STRING { $$.expr = MakeConstant(DtypeStr, $1); }
    | unop operand { $$.expr = PBasicUnary($1.integer, Take($2.expr)); }
    | '(' expr ')' { $$.expr = NewUnary(OpParen, Take($2.expr)); }
    ;

unop
    : MINUS { $$.integer = PbMinus; }
    | NOT { $$.integer = PbNot; }
    | ABS { $$.integer = PbAbs; }
    | COS { $$.integer = PbCos; }
    | DCD { $$.integer = PbDcd; }
    | NCD { $$.integer = PbNcd; }
    | SIN { $$.integer = PbSin; }
    | SQR { $$.integer = PbSqr; }
    ;

binop
    : AND { $$.integer = PbAnd; }
    | OR { $$.integer = PbOr; }
    | XOR { $$.integer = PbXor; }
    | PLUS { $$.integer = PbPlus; }
    | MINUS { $$.integer = PbMinus; }
    | SLASH { $$.integer = PbSlash; }
    | STAR { $$.integer = PbStar; }
    | STARSTAR { $$.integer = PbStarStar; }
    | STARSLASH { $$.integer = PbStarSlash; }
    | REM { $$.integer = PbRemainder; }
    | SHL { $$.integer = PbShl; }
    | SHR { $$.integer = PbShr; }
    | DIG { $$.integer = PbDig; }
    | MAX { $$.integer = PbMax; }
    | MIN { $$.integer = PbMin; }
    | REV { $$.integer = PbRev; }
    | relop
    ;

const_expr
    : const_operand
    | const_expr const_op const_operand {
          $$.expr = PBasicBinary($2.integer, Take($1.expr), Take($3.expr));
      }
    ;

const_operand
    : IDENT { $$.expr = PBasicTerm(Take($1.text), nullptr); }
    | NUMBER { $$.expr = MakeConstant(DtypeInt, $1); }
    | CHAR { $$.expr = MakeConstant(DtypeInt, $1); }
    | EMPTYSTR { GrammarError("expected a single character in quotes"); $$.expr = nullptr; }
    | '"' { GrammarError("missing closing quote"); $$.expr = nullptr; }
    | MINUS const_operand { $$.expr = NewUnary(OpSub, Take($2.expr)); }
    ;

const_op
    : PLUS { $$.integer = PbPlus; }
    | MINUS { $$.integer = PbMinus; }
    | STAR { $$.integer = PbStar; }
    | SLASH { $$.integer = PbSlash; }
    | SHL { $$.integer = PbShl; }
    | SHR { $$.integer = PbShr; }
    | AND { $$.integer = PbAnd; }
    | OR { $$.integer = PbOr; }
    | XOR { $$.integer = PbXor; }
    ;

variable
    : IDENT { $$.expr = PBasicVariable(Take($1.text), nullptr); }
    | IDENT '(' expr ')' {
          $$.expr = PBasicVariable(Take($1.text), NewExprList(Take($3.expr)));
      }
    | IDENT '(' error { GrammarError("expected array index expression, variable \"%s\"", $1.text); }
    | IDENT '(' expr error { GrammarError("badly formed array index, variable \"%s\"", $1.text); }
    ;

literal
    : NUMBER { $$.expr = MakeConstant(DtypeInt, $1); }
    | CHAR { $$.expr = MakeConstant(DtypeInt, $1); }
    | EMPTYSTR { $$.expr = MakeConstant(DtypeStr, $1); }
    | '"' { GrammarError("missing closing quote"); $$.expr = nullptr; }
    ;

expr_list
    : expr { $$.exprs = NewExprList(Take($1.expr)); }
    | expr_list ',' expr { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    ;

%%
