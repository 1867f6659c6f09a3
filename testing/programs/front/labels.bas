' vandrel: --no-code
' A name with one colon at the start of a line inside a procedure is a label; a keyword
' written so is reported and still taken as one.
Sub F()
Again:
If: ' expect-error: Illegal use of reserved word as a label - "If"
    GoTo Again
End Sub
