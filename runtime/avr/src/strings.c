// The string engine: String variables of the three kinds (allocated, fixed and bounded
// in place), String values and who owns their characters (vandrel.h), and the
// operations the generated code calls. A string holds at most 255 characters; longer
// results are cut there. When the heap has no room for a result, the result is empty.
#include "heap.h"
#include <string.h>

static const vdString_t emptyValue = {0, VD_RAM_STR, NULL};

static uint8_t IsInPlace(uint8_t type) {
    return type == VD_FX_STR || type == VD_BX_FULL || type == VD_BX_PART;
}

static uint8_t IsHeapOwned(uint8_t type) {
    return type == VD_AN_STR || type == VD_RES_STR || type == VD_TMP_STR;
}

// A descriptor's kinds (VD_AN_STR to VD_RES_STR): the characters lie where it points.
static uint8_t IsDescriptor(uint8_t type) {
    return (uint8_t)(type - VD_AN_STR) <= VD_RES_STR - VD_AN_STR;
}

// The kinds of a value that lends its characters (in program memory or RAM).
static uint8_t IsLent(uint8_t type) { return (uint8_t)(type - VD_PGM_STR) <= VD_RAM_STR - VD_PGM_STR; }

static char* InPlaceChars(vdString_t* d) { return (char*)d + 2; }

static uint8_t CharAt(vdString_t s, uint8_t i) {
#if defined(__AVR__)
    if (s.type == VD_PGM_STR) return pgm_read_byte(s.data + i);
#endif
    return (uint8_t)s.data[i];
}

// Copies a value's characters into RAM.
static void CopyChars(char* to, vdString_t s, uint8_t n) {
#if defined(__AVR__)
    if (s.type == VD_PGM_STR) {
        memcpy_P(to, s.data, n);
        return;
    }
#endif
    memmove(to, s.data, n);
}

// The characters of a value given to a routine are the routine's to free.
static void Release(vdString_t s) {
    if (s.type == VD_TMP_STR) vdMemFree((void*)s.data);
}

void vdStrDelete(vdString_t value) { Release(value); }

// A new value of n characters owned by its receiver; its characters are filled by the
// caller. Empty when n is 0 or the heap is full.
static vdString_t NewValue(uint16_t n, char** chars) {
    vdString_t s = {0, VD_TMP_STR, NULL};
    if (n > VD_STR_MAX_LEN) n = VD_STR_MAX_LEN;
    if (n) s.data = (const char*)vdMemAlloc(n);
    if (s.data) s.len = (uint8_t)n;
    *chars = (char*)s.data;
    return s;
}

// A value made of the first n characters of s from position `from`.
static vdString_t Piece(vdString_t s, uint8_t from, uint8_t n) {
    char* chars;
    vdString_t piece = NewValue(n, &chars);
    s.data += from;
    CopyChars(chars, s, piece.len);
    return piece;
}

// A value with a copy of `length` characters in RAM.
vdString_t vdMakeString(const char* text, uint16_t length, uint8_t type) {
    (void)type;
    return Piece(vdStrConst(text, 0, VD_RAM_STR), 0,
                 (uint8_t)(length < VD_STR_MAX_LEN ? length : VD_STR_MAX_LEN));
}

vdString_t vdStrProgMem(const char* lengthByte) {
#if defined(__AVR__)
    return vdStrConst(lengthByte + 1, pgm_read_byte(lengthByte), VD_PGM_STR);
#else
    return vdStrConst(lengthByte + 1, (uint8_t)*lengthByte, VD_RAM_STR);
#endif
}

// ---- Variables ----

// How many characters an in-place variable holds: a fixed or full bounded one its length.
static uint8_t Capacity(vdString_t* d) {
    return d->type == VD_BX_PART ? (uint8_t)InPlaceChars(d)[d->len] : d->len;
}

static void SetBoundedLength(vdString_t* d, uint8_t length, uint8_t capacity) {
    d->len = length;
    if (length == capacity) {
        d->type = VD_BX_FULL;
    } else {
        d->type = VD_BX_PART;
        InPlaceChars(d)[length] = (char)capacity;
    }
}

// Set-up of one variable; a bounded string's capacity comes with its type.
static void InitOne(vdString_t* d, uint16_t type, uint8_t capacity) {
    if (type & VD_BX_STR) {
        if (capacity == 0) {
            // No capacity known: the string takes nothing rather than overrun.
            d->len = 0;
            d->type = 0;
            return;
        }
        SetBoundedLength(d, 0, capacity);
        return;
    }
    d->len = 0;
    // A function's result is read as a lent value until VD_STR_TEMP hands it over.
    d->type = type == VD_TMP_STR ? VD_RES_STR : VD_AN_STR;
    d->data = NULL;
}

void vdStrInit(vdString_t* d, uint16_t type) { InitOne(d, type, (uint8_t)type); }

void vdStrInitStr(vdString_t* d, uint16_t type, vdString_t value) {
    vdStrInit(d, type);
    vdStrCopy(d, value);
}

void vdStrInitN(void* first, uint16_t type, uint16_t elementSize, uint16_t count) {
    const uint8_t capacity = elementSize >= 3 ? (uint8_t)(elementSize - 2) : 0;
    for (uint8_t* p = (uint8_t*)first; count--; p += elementSize)
        InitOne((vdString_t*)p, type, capacity);
}

void vdStrInitFixed(vdString_t* d, uint8_t length) {
    d->len = length;
    d->type = VD_FX_STR;
    memset(InPlaceChars(d), ' ', length);
}

void vdStrInitFixedN(void* first, uint16_t elementSize, uint16_t count) {
    for (uint8_t* p = (uint8_t*)first; count--; p += elementSize)
        vdStrInitFixed((vdString_t*)p, (uint8_t)(elementSize - 2));
}

// An allocated variable gives its characters back and is empty; a function's result
// keeps them for its caller; the in-place kinds own nothing.
void vdStrFree(vdString_t* d) {
    const uint8_t type = d->type;
    if (type == VD_RES_STR || type == VD_TMP_STR || IsInPlace(type)) return;
    const char* const chars = type == VD_AN_STR ? d->data : NULL;
    d->len = 0;
    d->type = VD_AN_STR;
    d->data = NULL;
    vdMemFree((void*)chars);
}

void vdStrFreeN(vdString_t* first, uint16_t count) {
    while (count--) vdStrFree(first++);
}

// The procedure gets characters of its own: a value it was given to keep is kept, lent
// characters in RAM are copied (the lender may change them while the procedure runs),
// characters in program memory never change and are read where they are.
uint8_t vdStrFixParm(vdString_t* p) {
    const uint8_t type = p->type;
    if (type == VD_TMP_STR) {
        p->type = VD_AN_STR;
    } else if (type != VD_PGM_STR) {
        vdString_t lent = *p;
        p->type = VD_AN_STR;
        p->data = NULL;
        p->len = 0;
        vdStrCopy(p, lent);
    }
    return type;
}

vdString_t vdStrTemp(vdString_t* d) {
    vdString_t result = vdStrDesc(d);
    if (IsHeapOwned(d->type)) {
        result.type = VD_TMP_STR;
        d->len = 0;
        d->data = NULL;
    }
    return result;
}

// The value of a variable: its characters lent.
vdString_t vdStrDesc(const vdString_t* d) {
    vdString_t s = *d;
    if (IsInPlace(d->type)) {
        s.data = (const char*)d + 2;
        s.type = VD_RAM_STR;
    } else if (IsHeapOwned(d->type)) {
        s.type = VD_RAM_STR;
    } else if (d->type != VD_RAM_STR && d->type != VD_PGM_STR) {
        s = emptyValue;
    }
    return s;
}

// The value's characters written into an in-place variable from position `from` on, as
// many as it holds: a fixed string keeps its length (the rest filled with blanks), a
// bounded one ends behind them.
static void PutInPlace(vdString_t* d, uint8_t from, vdString_t value) {
    const uint8_t capacity = Capacity(d);
    const uint8_t room = (uint8_t)(capacity - from);
    const uint8_t n = value.len < room ? value.len : room;
    char* const at = InPlaceChars(d) + from;
    CopyChars(at, value, n);
    if (d->type == VD_FX_STR)
        memset(at + n, ' ', room - n);
    else
        SetBoundedLength(d, (uint8_t)(from + n), capacity);
    Release(value);
}

// The characters of a variable that owns them (or none) become its first `keep` followed
// by the value's, cut at the longest String. An append (keep above 0) grows the block
// where it lies when the heap has room there; else the characters go to a new block, read
// before the old one is freed (a lent value may be the variable's own characters). A full
// heap leaves the variable empty, as the joined value would be.
static VD_NO_INLINE void Join(vdString_t* d, uint8_t keep, vdString_t value) {
    const uint8_t room = (uint8_t)(VD_STR_MAX_LEN - keep);
    const uint8_t n = value.len < room ? value.len : room;
    const uint8_t length = (uint8_t)(keep + n);
    char* const old = (char*)d->data;
    char* const chars = length ? (char*)vdMemResize(keep ? old : NULL, keep, length) : NULL;
    d->data = chars;
    d->len = chars ? length : 0;
    if (chars) CopyChars(chars + keep, value, n);
    if (chars != old) vdMemFree(old);
}

// Assignment: an in-place variable takes what it holds, one that owns its characters
// gets the value's (taking over those it is given to keep).
void vdStrCopy(vdString_t* d, vdString_t value) {
    if (!IsDescriptor(value.type)) value = emptyValue;
    const uint8_t type = d->type;
    if (IsInPlace(type)) {
        PutInPlace(d, 0, value);
        return;
    }
    if (!IsDescriptor(type)) {
        Release(value);
        return;
    }
    // A parameter that reads its value where it lies owns nothing yet.
    if (IsLent(type)) d->data = NULL;
    d->type = type == VD_RES_STR || type == VD_TMP_STR ? VD_RES_STR : VD_AN_STR;
    if (value.type != VD_TMP_STR) {
        Join(d, 0, value);
        return;
    }
    const char* const old = d->data;
    d->data = value.data;
    d->len = value.len;
    vdMemFree((void*)old);
}

// s = "" for a variable the compiler knows to be allocated (as for vdStrAppendHeap): its
// characters go back to the heap and its kind stays, with no value made to copy. A
// variable with none (freshly made, or emptied) costs no call to the allocator.
void vdStrEmptyHeap(vdString_t* d) {
    const char* const chars = d->data;
    if (!chars) return;
    d->len = 0;
    d->data = NULL;
    vdMemFree((void*)chars);
}

// ---- Operations ----

vdString_t vdStrCat(vdString_t a, vdString_t b) {
    char* chars;
    vdString_t s = NewValue((uint16_t)a.len + b.len, &chars);
    const uint8_t first = a.len < s.len ? a.len : s.len;
    CopyChars(chars, a, first);
    CopyChars(chars + first, b, (uint8_t)(s.len - first));
    Release(a);
    Release(b);
    return s;
}

// The heap path of an append, for a variable that owns its characters (VD_AN_STR,
// VD_RES_STR, VD_TMP_STR): reached from the in-line path below when that cannot join.
void vdStrAppendInHeap(vdString_t* d, vdString_t value) {
    if (!IsDescriptor(value.type)) value = emptyValue;
    if (value.len && d->len < VD_STR_MAX_LEN) Join(d, d->len, value);
    Release(value);
}

// s = s & value for each kind of variable: an allocated one grows in the heap, an
// in-place one takes what fits (a fixed one keeps its length and so its characters). A
// variable of another kind (a parameter that reads a literal where it lies) is assigned
// the joined value.
void vdStrAppendAny(vdString_t* d, vdString_t value) {
    if (IsHeapOwned(d->type)) {
        vdStrAppendInHeap(d, value);
        return;
    }
    if (!IsDescriptor(value.type)) value = emptyValue;
    if (!IsInPlace(d->type)) {
        vdStrCopy(d, vdStrCat(vdStrDesc(d), value));
        return;
    }
    PutInPlace(d, d->len, value);
}

// s = s & value with no call before the copy, in assembly: the common case is an
// allocated variable whose characters end at the heap's top with room above it, a
// value that lends its characters (in program memory or RAM) and a join that fits a
// String. Characters that end at the heap's top fill their block (a block lies below the
// top, and holds at least its characters), so the block grows where it lies: its size
// record and the heap's top move, with interrupts off (the clock's tick may switch to a
// task that allocates), as vdMemResize does. A variable with no characters yet (the
// first append) takes a new block at the top, as the allocator would when no free block
// lies below it: of at least two characters, the least block the allocator makes. The
// characters are copied forwards (a lent value in RAM lies below where they go, the
// variable's own characters included); the T flag tells a value in program memory, and
// comes back with the status register. Any other case, an empty value among them, goes to
// the routine named `slow` with the arguments as they came: d in r25:r24, the value's
// length r20, type r21, characters r23:r22. `kind` tests the variable's kind (r30:r31
// hold d) where the caller does not know it; `text` is a second entry, for a text in
// program memory of 1 to 255 characters, whose address and length come where a value's
// characters and length do: its type comes in the T flag alone, and the way to `slow`
// past that flag writes it into r21. The checks before the flag is set go straight on.
#if defined(__AVR_HAVE_JMP_CALL__)
#define VD_TAIL_JUMP "jmp "
#else
#define VD_TAIL_JUMP "rjmp "
#endif
// Sets the carry when the new top in r31:r30 lies above the heap's end.
#define VD_PAST_CEILING "lds r19, vdHeapCeiling\n cp r19, r30\n lds r19, vdHeapCeiling+1\n cpc r19, r31\n"
#define VD_APPEND_ROUTINE(name, slow, kind, text)                                              \
    __asm__(".section .text." name ",\"ax\",@progbits\n"                                       \
            "8: out __SREG__, r0\n"         /* before the entry, in reach of the branches */   \
            "9: brtc 0f\n ldi r21, " VD_STR(VD_PGM_STR) "\n" /* the T flag tells a text */       \
            "0: " VD_TAIL_JUMP slow "\n"                                                        \
            ".global " name "\n"                                                                \
            ".type " name ", @function\n" name ":\n"                                            \
            "movw r30, r24\n" kind                                                              \
            "cpi r20, 1\n brcs 0b\n"                     /* an empty value joins nothing */    \
            "cpi r21, " VD_STR(VD_PGM_STR) "\n breq 1f\n"                                     \
            "clt\n cpi r21, " VD_STR(VD_RAM_STR) "\n breq 2f\n" /* a lent value in RAM */     \
            "cpi r21, " VD_STR(VD_AN_STR) "\n breq 2f\n"                                      \
            "cpi r21, " VD_STR(VD_RES_STR) "\n breq 2f\n rjmp 0b\n" text                     \
            "1: set\n"                                                                         \
            "2: ld r19, Z\n ldd r26, Z+2\n ldd r27, Z+3\n" /* X: the characters */             \
            "mov r18, r19\n add r18, r20\n brcs 9b\n"  /* the joined length, below 256 */    \
            "add r26, r19\n adc r27, r1\n"               /* X: their end, where the value goes */ \
            "in r0, __SREG__\n cli\n"                                                          \
            "lds r30, vdHeapTop\n lds r31, vdHeapTop+1\n"                                        \
            "cp r30, r26\n cpc r31, r27\n brne 7f\n"   /* at the heap's top */               \
            "add r30, r20\n adc r31, r1\n"               /* Z: the new top */                  \
            VD_PAST_CEILING "brlo 8b\n"                                                        \
            "6: sts vdHeapTop+1, r31\n sts vdHeapTop, r30\n"                                     \
            "sub r30, r18\n sbc r31, r1\n st -Z, r1\n st -Z, r18\n" /* the block's new size */ \
            "out __SREG__, r0\n"                                                                \
            "movw r30, r24\n st Z, r18\n"               /* the variable's new length */       \
            "movw r30, r22\n brtc 3f\n"                                                        \
            "4: lpm r0, Z+\n st X+, r0\n dec r20\n brne 4b\n ret\n"                            \
            "3: ld r0, Z+\n st X+, r0\n dec r20\n brne 3b\n ret\n"                             \
            "7: adiw r26, 0\n brne 8f\n"                 /* X 0: no characters yet */           \
            "cpi r20, 2\n brcs 8f\n"                                                           \
            "lds r26, vdHeapFreeList+2\n lds r27, vdHeapFreeList+3\n or r26, r27\n brne 8f\n" \
            "movw r26, r30\n adiw r26, 2\n"              /* X: the characters, behind the record */ \
            "add r30, r20\n adc r31, r1\n adiw r30, 2\n" /* Z: the new top */                  \
            VD_PAST_CEILING "brlo 8f\n"                                                        \
            "mov r19, r30\n mov r21, r31\n"                                                    \
            "movw r30, r24\n std Z+2, r26\n std Z+3, r27\n" /* the variable's characters */    \
            "mov r30, r19\n mov r31, r21\n rjmp 6b\n"                                          \
            "8: out __SREG__, r0\n rjmp 9b\n"                                                  \
            ".size " name ", . - " name "\n"                                                    \
            ".text\n")

// Any kind of variable: those that own their characters in the heap take the fast path.
VD_APPEND_ROUTINE("vdStrAppend", "vdStrAppendAny",
                  "ldd r19, Z+1\n"
                  "cpi r19, " VD_STR(VD_AN_STR) "\n breq 5f\n"
                  "cpi r19, " VD_STR(VD_RES_STR) "\n breq 5f\n"
                  "cpi r19, " VD_STR(VD_TMP_STR) "\n brne 0b\n"
                  "5:\n",
                  "");
// A variable the compiler knows to be allocated (Dim s As String), which owns its
// characters in the heap whatever its kind: the general path for the other kinds stays
// out of the program.
VD_APPEND_ROUTINE("vdStrAppendHeap", "vdStrAppendInHeap", "",
                  ".global vdStrAppendHeapText\n"
                  ".type vdStrAppendHeapText, @function\n"
                  "vdStrAppendHeapText: movw r30, r24\n");

static uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? (uint8_t)(c - 'a' + 'A') : c; }

static uint8_t Fold(uint8_t c, uint8_t ignoreCase) { return ignoreCase ? Upper(c) : c; }

// StrCompare's value, whose sign orders the two: with b empty the length of a, with a
// empty -1, else the difference of the first characters that differ, else of the lengths.
int16_t vdStrCmp(vdString_t a, vdString_t b, uint8_t ignoreCase) {
    int16_t result = 0;
    if (b.len == 0) {
        result = a.len;
    } else if (a.len == 0) {
        result = -1;
    } else {
        const uint8_t n = a.len < b.len ? a.len : b.len;
        for (uint8_t i = 0; i < n && !result; i++)
            result =
                (int16_t)Fold(CharAt(a, i), ignoreCase) - (int16_t)Fold(CharAt(b, i), ignoreCase);
        if (!result) result = (int16_t)a.len - (int16_t)b.len;
    }
    Release(a);
    Release(b);
    return result;
}

// Len is an Integer.
int16_t vdStrLen(vdString_t s) {
    Release(s);
    return (int16_t)s.len;
}

// From a 1-based start, at most `count` characters; the start 0 gives no text.
vdString_t vdStrMid(vdString_t s, uint16_t start, uint16_t count) {
    const uint16_t from = start >= 1 ? start - 1 : s.len;
    const uint16_t rest = from < s.len ? s.len - from : 0;
    vdString_t piece = Piece(s, (uint8_t)from, (uint8_t)(count < rest ? count : rest));
    Release(s);
    return piece;
}

vdString_t vdStrLeft(vdString_t s, uint16_t count) { return vdStrMid(s, 1, count); }

vdString_t vdStrRight(vdString_t s, uint16_t count) {
    return vdStrMid(s, count < s.len ? (uint16_t)(s.len - count + 1) : 1, count);
}

vdString_t vdStrCase(vdString_t s, uint8_t upper) {
    vdString_t result = Piece(s, 0, s.len);
    char* chars = (char*)result.data;
    for (uint8_t i = 0; i < result.len; i++) {
        const uint8_t c = (uint8_t)chars[i];
        if (upper)
            chars[i] = (char)Upper(c);
        else if (c >= 'A' && c <= 'Z')
            chars[i] = (char)(c - 'A' + 'a');
    }
    Release(s);
    return result;
}

// Without the blanks at either end.
vdString_t vdStrTrim(vdString_t s) {
    uint8_t first = 0, end = s.len;
    while (first < end && CharAt(s, first) == ' ') first++;
    while (end > first && CharAt(s, (uint8_t)(end - 1)) == ' ') end--;
    vdString_t result = Piece(s, first, (uint8_t)(end - first));
    Release(s);
    return result;
}

vdString_t vdStrFromChar(uint8_t c) {
    char* chars;
    vdString_t s = NewValue(1, &chars);
    if (chars) chars[0] = (char)c;
    return s;
}

// The character at a 1-based position; 0 outside the text.
uint8_t vdStrCharOf(vdString_t s, uint16_t position) {
    const uint8_t c = position >= 1 && position <= s.len ? CharAt(s, (uint8_t)(position - 1)) : 0;
    Release(s);
    return c;
}

// The 1-based place of the pattern at or after `start`, or 0; an empty pattern is found
// at the start itself, and the start 0 gives 255 (-1 as a Byte), as the device answers.
// StrFind's general path, which the one in assembly below reaches.
uint8_t vdStrFindAny(vdString_t s, vdString_t pattern, uint8_t start, uint8_t ignoreCase);
uint8_t vdStrFindAny(vdString_t s, vdString_t pattern, uint8_t start, uint8_t ignoreCase) {
    uint8_t found = 0;
    if (!pattern.len)
        found = start;
    else if (!start)
        found = 255;
    for (uint16_t at = start - 1u; !found && at + pattern.len <= s.len; at++) {
        uint8_t i = 0;
        while (i < pattern.len && Fold(CharAt(s, (uint8_t)(at + i)), ignoreCase) ==
                                      Fold(CharAt(pattern, i), ignoreCase))
            i++;
        if (i == pattern.len && at < 255) found = (uint8_t)(at + 1);
    }
    Release(s);
    Release(pattern);
    return found;
}

// StrFind, in assembly, with no register to save: the common case is a text in RAM and
// a pattern that both lend their characters, compared exactly, from a start of 1 on. The
// text is scanned for the pattern's first character where it lies, counting down the
// places left (r19; so that no pointer to the end is kept), and the rest is compared in
// place, with r17 saved only there and r14 (ignoreCase, 0 on this path) as scratch,
// cleared again; the T flag tells a pattern in program memory. The place found is s.len - pattern.len + 2 less the places left (r22).
// Any other case goes to vdStrFindAny with the arguments as they came: the text in
// r25:r22 (length r22, type r23), the pattern in r21:r18, start r16, ignoreCase r14.
__asm__(".section .text.vdStrFind,\"ax\",@progbits\n"
        "9: " VD_TAIL_JUMP "vdStrFindAny\n" /* before the entry, in reach of the branches */
        ".global vdStrFind\n"
        ".type vdStrFind, @function\n"
        "vdStrFind:\n"
        "cpse r14, r1\n rjmp 9b\n"
        "cpi r16, 1\n brcs 9b\n cpi r18, 1\n brcs 9b\n" /* start 0, an empty pattern */
        "cpi r23, " VD_STR(VD_AN_STR) "\n breq 1f\n"    /* a text lent in RAM */
        "cpi r23, " VD_STR(VD_RAM_STR) "\n breq 1f\n"
        "cpi r23, " VD_STR(VD_RES_STR) "\n brne 9b\n"
        "1: clt\n cpi r19, " VD_STR(VD_PGM_STR) "\n brne 2f\n set\n rjmp 3f\n"
        "2: cpi r19, " VD_STR(VD_RAM_STR) "\n breq 3f\n" /* a pattern lent in RAM */
        "cpi r19, " VD_STR(VD_AN_STR) "\n breq 3f\n"
        "cpi r19, " VD_STR(VD_RES_STR) "\n brne 9b\n"
        "3: mov r23, r16\n dec r23\n"
        "movw r26, r24\n add r26, r23\n adc r27, r1\n" /* X: the start */
        "sub r22, r18\n brcs 8f\n"                  /* a pattern longer than the text */
        "cp r22, r23\n brcs 8f\n"                   /* no place left from the start */
        "subi r22, -2\n mov r19, r22\n sub r19, r16\n"
        "movw r30, r20\n brtc 4f\n lpm r23, Z+\n"  /* r23: the pattern's first character */
        "3: movw r20, r30\n"                        /* r21:r20: its second */
        "5: ld r0, X+\n cp r0, r23\n breq 6f\n"
        "7: dec r19\n brne 5b\n"
        "8: ldi r24, 0\n ret\n"
        "4: ld r23, Z+\n rjmp 3b\n"
        "6: push r17\n movw r24, r26\n movw r30, r20\n mov r17, r18\n" /* the scan goes on behind */
        "0: dec r17\n breq 1f\n ld r0, X+\n"
        "brtc 2f\n lpm r14, Z+\n rjmp 3f\n"
        "2: ld r14, Z+\n"
        "3: cp r0, r14\n breq 0b\n"
        "mov r14, r1\n pop r17\n movw r26, r24\n rjmp 7b\n"
        "1: mov r14, r1\n pop r17\n mov r24, r22\n sub r24, r19\n ret\n"
        ".size vdStrFind, . - vdStrFind\n"
        ".text\n");

vdString_t vdStrSelect(uint8_t condition, vdString_t a, vdString_t b) {
    Release(condition ? b : a);
    return condition ? a : b;
}

// Mid on the left of an assignment: characters of the variable are replaced from a
// 1-based start, at most `count`, and its length stays.
void vdStrSet(vdString_t* d, int16_t start, int16_t count, vdString_t value) {
    vdString_t text = vdStrDesc(d);
    char* chars;
    vdString_t changed = NewValue(text.len, &chars);
    CopyChars(chars, text, changed.len);
    const uint8_t from = start > 1 ? (uint8_t)(start - 1) : 0;
    for (uint8_t i = 0; count > 0 && i < (uint16_t)count && i < value.len && from + i < changed.len;
         i++)
        chars[from + i] = (char)CharAt(value, i);
    Release(value);
    vdStrCopy(d, changed);
}

// ---- Persistent memory ----

// A Persistent String is kept as a bounded string in place: its length, its type, its
// characters, and its capacity after them while it has room left. A type of neither kind
// (Persistent memory never written) reads as an empty string.
vdString_t vdPersistReadString(void* persistent) {
    uint8_t head[2];
    vdPersistRead(persistent, head, sizeof head);
    if (head[1] != VD_BX_FULL && head[1] != VD_BX_PART) return emptyValue;
    char* chars;
    vdString_t s = NewValue(head[0], &chars);
    if (chars) vdPersistRead((uint8_t*)persistent + 2, chars, s.len);
    return s;
}

// What does not fit the capacity is cut off: the write never passes the variable's bytes.
void vdPersistWriteString(void* persistent, vdString_t value, uint8_t capacity) {
    uint8_t* p = (uint8_t*)persistent;
    const uint8_t n = value.len < capacity ? value.len : capacity;
    const uint8_t head[2] = {n, n == capacity ? VD_BX_FULL : VD_BX_PART};
    vdPersistWrite(p, head, sizeof head);
    for (uint8_t i = 0; i < n; i++) {
        const uint8_t c = CharAt(value, i);
        vdPersistWrite(p + 2 + i, &c, 1);
    }
    if (n < capacity) vdPersistWrite(p + 2 + n, &capacity, 1);
    Release(value);
}

// ---- Console ----

void vdSendString(vdString_t s) {
    for (uint8_t i = 0; i < s.len; i++) vdSendByte(CharAt(s, i));
    Release(s);
}

// ---- Conversions and replacement ----

// A value lent to a routine that frees what it owns: the routine leaves its characters.
static vdString_t Lend(vdString_t s) {
    if (s.type == VD_TMP_STR) s.type = VD_RAM_STR;
    return s;
}

// The number a text starts with, as the interpreter reads it: blanks, a sign, a base
// prefix (&H, &O, &B or &X, 0x), digits of that base; ok, when not NULL, tells whether a
// digit was read.
static uint32_t ParseInteger(vdString_t text, uint8_t* ok) {
    uint8_t i = 0, negative = 0, base = 10, any = 0;
    uint32_t value = 0;
    while (i < text.len && (CharAt(text, i) == ' ' || CharAt(text, i) == '\t')) i++;
    if (i < text.len && (CharAt(text, i) == '-' || CharAt(text, i) == '+'))
        negative = CharAt(text, i++) == '-';
    if (i + 1 < text.len && CharAt(text, i) == '&') {
        const uint8_t radix = Upper(CharAt(text, (uint8_t)(i + 1)));
        base = radix == 'H' ? 16 : radix == 'O' ? 8 : radix == 'B' || radix == 'X' ? 2 : 0;
        if (base) i += 2;
    } else if (i + 1 < text.len && CharAt(text, i) == '0' &&
               Upper(CharAt(text, (uint8_t)(i + 1))) == 'X') {
        base = 16;
        i += 2;
    }
    for (; base && i < text.len; i++) {
        const uint8_t c = Upper(CharAt(text, i));
        const uint8_t digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                                     : 99;
        if (digit >= base) break;
        value = value * base + digit;
        any = 1;
    }
    Release(text);
    if (ok) *ok = VD_BOOL(any);
    return negative ? 0 - value : value;
}

uint16_t vdStrToWord(vdString_t text, uint8_t* ok) { return (uint16_t)ParseInteger(text, ok); }

uint32_t vdStrToDword(vdString_t text, uint8_t* ok) { return ParseInteger(text, ok); }

// The decimal number a text starts with as a Single: blanks, a sign, digits with a point,
// an exponent. Read here rather than by the C library's strtod, whose indirect jumps
// leave a task's stack figure open.
float vdStrToFloat(vdString_t text, uint8_t* ok) {
    uint8_t i = 0, negative = 0, any = 0;
    int16_t exponent = 0;
    float value = 0.0f;
    while (i < text.len && (CharAt(text, i) == ' ' || CharAt(text, i) == '\t')) i++;
    if (i < text.len && (CharAt(text, i) == '-' || CharAt(text, i) == '+'))
        negative = CharAt(text, i++) == '-';
    for (uint8_t point = 0; i < text.len; i++) {
        const uint8_t c = CharAt(text, i);
        if (c == '.' && !point) {
            point = 1;
        } else if (c >= '0' && c <= '9') {
            value = value * 10.0f + (float)(c - '0');
            exponent -= point;
            any = 1;
        } else {
            break;
        }
    }
    if (any && i + 1 < text.len && Upper(CharAt(text, i)) == 'E') {
        uint8_t j = (uint8_t)(i + 1), minus = 0;
        int16_t power = 0;
        if (CharAt(text, j) == '-' || CharAt(text, j) == '+') minus = CharAt(text, j++) == '-';
        if (j < text.len && CharAt(text, j) >= '0' && CharAt(text, j) <= '9') {
            for (; j < text.len && CharAt(text, j) >= '0' && CharAt(text, j) <= '9'; j++)
                power = (int16_t)(power * 10 + (CharAt(text, j) - '0'));
            exponent = (int16_t)(exponent + (minus ? -power : power));
        }
    }
    Release(text);
    for (; exponent > 0; exponent--) value *= 10.0f;
    for (; exponent < 0; exponent++) value /= 10.0f;
    if (ok) *ok = VD_BOOL(any);
    return negative ? -value : value;
}

// Two lower-case hexadecimal digits per byte of the value's size, the most significant
// first.
vdString_t vdCstrHex(uint32_t value, uint8_t size) {
    char* chars;
    vdString_t text = NewValue((uint16_t)(2 * size), &chars);
    for (uint8_t i = text.len; i-- > 0; value >>= 4) {
        const uint8_t digit = value & 15;
        chars[i] = (char)(digit < 10 ? '0' + digit : 'a' - 10 + digit);
    }
    return text;
}

// The text with up to `count` occurrences of find, from the 1-based position start on,
// replaced: the search goes on behind each replacement.
vdString_t vdStrReplace(vdString_t text, vdString_t find, vdString_t replacement, uint16_t start,
                        uint16_t count, uint8_t ignoreCase) {
    vdString_t result = Piece(text, 0, text.len);
    for (uint16_t at = start ? start : 1; find.len && count && at <= 255; count--) {
        const uint8_t found = vdStrFind(Lend(result), Lend(find), (uint8_t)at, ignoreCase);
        if (!found) break;
        vdString_t head = vdStrLeft(Lend(result), (uint16_t)(found - 1));
        vdString_t tail = vdStrMid(Lend(result), (uint16_t)(found + find.len), VD_STR_MAX);
        vdString_t joined = vdStrCat(vdStrCat(head, Lend(replacement)), tail);
        Release(result);
        result = joined;
        at = (uint16_t)(found + replacement.len);
    }
    Release(text);
    Release(find);
    Release(replacement);
    return result;
}

// ---- Types, addresses and arrays of variables ----

// The type byte of the value as the routine receives it: an allocated variable's own
// (VD_AN_STR), VD_TMP_STR for a function's result, VD_PGM_STR for a literal.
uint8_t vdStrType(vdString_t s) {
    Release(s);
    return s.type == VD_RES_STR ? VD_TMP_STR : s.type;
}

// The address of a value's characters: in RAM, or in program memory for a literal; a
// value whose characters were the receiver's gives them back and 0.
uint16_t vdStrAddr(vdString_t s) {
    if (s.type == VD_TMP_STR) {
        Release(s);
        return 0;
    }
    return (uint16_t)s.data;
}

// The address of a variable's characters: in place behind its two header bytes, or where
// its descriptor points; 0 for memory never set up.
uint16_t vdStrPtr(vdString_t* d) {
    if (IsInPlace(d->type)) return (uint16_t)InPlaceChars(d);
    if (IsDescriptor(d->type)) return (uint16_t)d->data;
    return 0;
}

// The size of a String element, from its own header: a descriptor, or an in-place string
// whose capacity it holds; 0 for memory never set up.
static uint16_t ElementSize(const vdString_t* d) {
    if (d->type == VD_FX_STR || d->type == VD_BX_FULL) return (uint16_t)(2 + d->len);
    if (d->type == VD_BX_PART) return (uint16_t)(2 + Capacity((vdString_t*)d));
    return IsHeapOwned(d->type) ? sizeof(vdString_t) : 0;
}

// An array member of a structure assigned: element by element, each array stepped by its
// own element size. The copy stops at an element never set up.
void vdStrCopyN(vdString_t* to, const vdString_t* from, uint16_t count) {
    uint8_t* p = (uint8_t*)to;
    const uint8_t* q = (const uint8_t*)from;
    for (; count--;) {
        const uint16_t toSize = ElementSize((const vdString_t*)p);
        const uint16_t fromSize = ElementSize((const vdString_t*)q);
        if (!toSize || !fromSize) return;
        vdStrCopy((vdString_t*)p, vdStrDesc((const vdString_t*)q));
        p += toSize;
        q += fromSize;
    }
}
