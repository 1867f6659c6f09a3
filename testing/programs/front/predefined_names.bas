' The constants every module is given, built-in functions and the predefined macros, in
' conditions and in code; a comment after a continuation mark.
#if Module.Name = "other"
#error the module's name is compared wrongly
#endif
#if System.MinQueueSize = 99 Or __vandrel = 0 Or Module.Number <> 1
#error a predefined number is compared wrongly
#endif
#define NUM &H10
#if NUM = 17
#error a defined number is compared wrongly
#endif
#if Asc("A") = 65 And Len(Module.Name) = 16
#define N = Len("abcd") * 2
#endif
Public Sub Main()
    Dim x As Integer
    x = 1 + _ ' the comment does not hide the mark
        2
    Debug.Print CStr(x) ' expect-console: 3
    Debug.Print CStr(__LINE__); " "; CStr(N) ' expect-console: 21 8
    Debug.Print CStr(Version.Value); " "; Version.String ' expect-console: 262926 4.3.14
    Debug.Print Module.Name; " "; CStr(Module.Number); " "; CStr(System.MinQueueSize) ' expect-console: predefined_names 1 10
End Sub
