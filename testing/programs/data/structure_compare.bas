' Whole structures compared with = and <>: in If conditions and as Boolean values, local
' and module-level, with string, array and nested members, array elements, and every pair
' of memories (RAM, program memory, Persistent memory), in both orders.
Option Explicit

Structure Inner
    Dim k As Byte
    Dim w(1 To 3) As Integer
End Structure

Structure Point
    Dim x As Integer
    Dim y As Byte
End Structure

Structure Record
    Dim id As Long
    Dim inner As Inner
End Structure

Structure Named
    Dim name As String * 6
    Dim inner As Inner
End Structure

Public m1 As Point, m2 As Point
Public Rows(1 To 3) As Record
Public Names(1 To 2) As Named
Public Saved As Persistent Record
Public Other As Persistent Record
Private Table As ProgMem Record

Private Sub Show(ByVal label As String, ByVal t As Boolean)
    Debug.Print label; " "; CStr(t)
End Sub

Public Sub Main()
    Dim a As Point, b As Point
    Dim t As Boolean
    a.x = 300
    a.y = 0
    b.x = 300
    b.y = 0
    If a = b Then Debug.Print "a = b" ' expect-console: a = b
    t = (a = b)
    Call Show("eq", t) ' expect-console: eq True
    b.y = 1
    If a <> b Then Debug.Print "a <> b" ' expect-console: a <> b
    t = (a = b)
    Call Show("eq", t) ' expect-console: eq False
    Call Show("ne", a <> b) ' expect-console: ne True
    ' Only the high byte of x differs.
    b.y = 0
    b.x = 44
    Call Show("x", a = b) ' expect-console: x False
    m1 = a
    Call Show("module", m1 = m2) ' expect-console: module False
    m2 = m1
    Call Show("module", m1 = m2) ' expect-console: module True
    Call Show("mixed", m1 = a) ' expect-console: mixed True

    ' Arrays, nested structures and strings, in elements of arrays.
    Rows(1).id = 70000
    Rows(1).inner.w(3) = -5
    Rows(2) = Rows(1)
    Call Show("rows", Rows(1) = Rows(2)) ' expect-console: rows True
    Rows(2).inner.w(3) = -6
    Call Show("rows", Rows(1) = Rows(2)) ' expect-console: rows False
    Rows(2).inner.w(3) = -5
    Rows(2).inner.k = 1
    Call Show("rows", Rows(1) <> Rows(2)) ' expect-console: rows True
    Rows(2).inner.k = 0
    Names(1).name = "abc"
    Names(2).name = "abc"
    Call Show("name", Names(1) = Names(2)) ' expect-console: name True
    Names(2).name = "abd"
    Call Show("name", Names(1) = Names(2)) ' expect-console: name False
    Rows(2).id = 70001

    ' Persistent and program memory against RAM, and against each other.
    Saved = Rows(1)
    Call Show("ram pers", Rows(1) = Saved) ' expect-console: ram pers True
    Call Show("pers ram", Saved <> Rows(2)) ' expect-console: pers ram True
    Other = Rows(2)
    Call Show("pers pers", Saved = Other) ' expect-console: pers pers False
    Other = Saved
    Call Show("pers pers", Saved = Other) ' expect-console: pers pers True
    Table = Rows(2)
    Call Show("ram prog", Rows(1) = Table) ' expect-console: ram prog False
    Call Show("prog ram", Table = Rows(2)) ' expect-console: prog ram True
    Call Show("prog pers", Table <> Saved) ' expect-console: prog pers True
    Table = Saved
    Call Show("pers prog", Saved = Table) ' expect-console: pers prog True
    If Table = Other And Not (Saved <> Rows(1)) Then Debug.Print "both" ' expect-console: both
End Sub
