' vandrel: --no-code --objects
' With classes enabled the list of expected elements names Class.
x = 1 ' expect-error: expected Class, Sub, Function, Declare, Dim, Const, Structure or Enum
