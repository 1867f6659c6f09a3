/* Macros of each kind of literal value. */
#define M_TAB "a\tb"
#define M_ZERO "x\0y"
#define M_QUOTE "say \"hi\""
#define M_CHAR 'A'
#define M_HEX 0x7F
#define M_NEGATIVE -12
#define M_BIG 100000L
#define M_REAL 1.25e1
