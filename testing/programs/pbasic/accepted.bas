' vandrel: --language=pbasic
' What the compiler accepts beyond the stamp's own syntax: "=<" and "=>"; the input items
' of the commands that read; a table continued over many lines past the length of one.
x VAR Byte
i VAR Word
buf VAR Byte(12)
SERIN 8, 84, [WAIT ("A"), DEC3 x]           ' expect-warning(7): SERIN has no effect on this target
SERIN 8, 84, [SKIP 2, DEC3 x, STR buf\11\62] ' expect-warning(7): SERIN has no effect on this target
LCDIN 0, 1, [STR buf\4]                      ' expect-warning(7): LCDIN has no effect on this target
OWIN 15, 0, [HEX2 x]                         ' expect-warning(7): OWIN has no effect on this target
I2CIN 0, $A1, 3, [x]                         ' expect-warning(7): I2CIN has no effect on this target
DEBUGIN DEC x                                ' expect-warning(7): DEBUGIN has no effect on this target
x = 9
IF x =< 9 THEN DEBUG "at most 9", CR         ' expect-console: at most 9
IF x => 10 THEN DEBUG "at least 10", CR
i = 239
LOOKUP i, [100, 107, 114, 121, 128, 135, 142, 149, 156, 163, 170, 177, 184, 191, 198, 205, 212, 219, 226, 233,
  240, 247, 104, 111, 118, 125, 132, 139, 146, 153, 160, 167, 174, 181, 188, 195, 202, 209, 216, 223,
  230, 237, 244, 101, 108, 115, 122, 129, 136, 143, 150, 157, 164, 171, 178, 185, 192, 199, 206, 213,
  220, 227, 234, 241, 248, 105, 112, 119, 126, 133, 140, 147, 154, 161, 168, 175, 182, 189, 196, 203,
  210, 217, 224, 231, 238, 245, 102, 109, 116, 123, 130, 137, 144, 151, 158, 165, 172, 179, 186, 193,
  200, 207, 214, 221, 228, 235, 242, 249, 106, 113, 120, 127, 134, 141, 148, 155, 162, 169, 176, 183,
  190, 197, 204, 211, 218, 225, 232, 239, 246, 103, 110, 117, 124, 131, 138, 145, 152, 159, 166, 173,
  180, 187, 194, 201, 208, 215, 222, 229, 236, 243, 100, 107, 114, 121, 128, 135, 142, 149, 156, 163,
  170, 177, 184, 191, 198, 205, 212, 219, 226, 233, 240, 247, 104, 111, 118, 125, 132, 139, 146, 153,
  160, 167, 174, 181, 188, 195, 202, 209, 216, 223, 230, 237, 244, 101, 108, 115, 122, 129, 136, 143,
  150, 157, 164, 171, 178, 185, 192, 199, 206, 213, 220, 227, 234, 241, 248, 105, 112, 119, 126, 133,
  140, 147, 154, 161, 168, 175, 182, 189, 196, 203, 210, 217, 224, 231, 238, 245, 102, 109, 116, 123], x
DEBUG DEC x, CR                              ' expect-console: 123
END
