' vandrel: --no-code
' Malformed pragmas, each reported once at its line, and pragma words that no form takes.
#pragma Warning x ' expect-error: expected left parenthesis following 'Warning'
#pragma Warning( ' expect-error: expected warning option list following left parenthesis
#pragma Warning(unused-var: On ' expect-error: expected right parenthesis following warning option list
#pragma Warning(unused-var: On 3: Off) ' expect-error: expected ';' following warning option
#pragma Warning(unused-var: On) x ' expect-error: expected end-of-line following right parenthesis
#pragma Warning(unused-var: On; ) ' expect-error: expected warning option following ';'
#pragma Warning(unused-var x) ' expect-error: expected ';' following warning id
#pragma Warning(unused-var: x) ' expect-error: expected 'On', 'Off' or 'Default' following ':'
#pragma Warning(4 x) ' expect-error: expected ';' following warning number
#pragma Warning(4: x) ' expect-error: expected 'On', 'Off' or 'Default' following ':'
#pragma StackUse x ' expect-error: expected left parenthesis following pragma type name
#pragma StackUse( ' expect-error: expected procedure name or stack depth value following left parenthesis
#pragma StackUse(12 x ' expect-error: expected right parenthesis following stack depth value
#pragma StackUse(12) x ' expect-error: expected end-of-line following right parenthesis
#pragma StackUse(F x ' expect-error: expected ':' or right parenthesis following procedure name
#pragma CallTargets(F) x ' expect-error: expected end-of-line following right parenthesis
#pragma StackUse(F: ' expect-error: expected stack depth value or target list following ':'
#pragma StackUse(F: 12 x ' expect-error: expected right parenthesis following stack depth value
#pragma StackUse(F: 12) x ' expect-error: expected end-of-line following right parenthesis
#pragma CallTargets(F: a ' expect-error: expected right parenthesis following target list
#pragma CallTargets(F: a) x ' expect-error: expected end-of-line following right parenthesis
#pragma CallTargets(F: a b) ' expect-error: expected comma following identifier
#pragma CallTargets(F: a, ) ' expect-error: expected identifier following comma
#pragma Foo(F: a) ' expect-error: unrecognized pragma type "Foo"
#pragma Foo(F: 12) ' expect-error: unrecognized pragma type "Foo"
#pragma Foo(F) ' expect-error: unrecognized pragma type "Foo"
#pragma Foo(12) ' expect-error: unrecognized pragma type "Foo"
#pragma GlobalCallTargets(F) ' expect-error: "GlobalCallTargets" is invalid in this context

Public Sub Main()
#pragma GlobalCallTargets(Main: F) ' expect-error: "GlobalCallTargets" is invalid within a procedure
End Sub
