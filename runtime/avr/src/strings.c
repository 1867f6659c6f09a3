// The string engine: String variables of the three kinds (allocated, fixed and bounded
// in place), String values and who owns their characters (vandrel.h), and the
// operations the generated code calls. A string holds at most 255 characters; longer
// results are cut there. When the heap has no room for a result, the result is empty.
#include "vandrel.h"
#include <string.h>

static const vdString_t emptyValue = {0, VD_RAM_STR, NULL};

static uint8_t IsInPlace(uint8_t type)
{
    return type == VD_FX_STR || type == VD_BX_FULL || type == VD_BX_PART;
}

static uint8_t IsHeapOwned(uint8_t type)
{
    return type == VD_AN_STR || type == VD_TMP_STR;
}

static char *InPlaceChars(vdString_t *d)
{
    return (char *)d + 2;
}

static uint8_t CharAt(vdString_t s, uint8_t i)
{
#if defined(__AVR__)
    if (s.type == VD_PGM_STR)
        return pgm_read_byte(s.data + i);
#endif
    return (uint8_t)s.data[i];
}

// Copies a value's characters into RAM.
static void CopyChars(char *to, vdString_t s, uint8_t n)
{
#if defined(__AVR__)
    if (s.type == VD_PGM_STR) {
        memcpy_P(to, s.data, n);
        return;
    }
#endif
    memmove(to, s.data, n);
}

// The characters of a value given to a routine are the routine's to free.
static void Release(vdString_t s)
{
    if (s.type == VD_TMP_STR)
        vdMemFree((void *)s.data);
}

void vdStrDelete(vdString_t value)
{
    Release(value);
}

// A new value of n characters owned by its receiver; its characters are filled by the
// caller. Empty when n is 0 or the heap is full.
static vdString_t NewValue(uint16_t n, char **chars)
{
    vdString_t s = {0, VD_TMP_STR, NULL};
    *chars = NULL;
    if (n > VD_STR_MAX_LEN)
        n = VD_STR_MAX_LEN;
    if (n == 0)
        return s;
    *chars = (char *)vdMemAlloc(n);
    if (*chars) {
        s.len = (uint8_t)n;
        s.data = *chars;
    }
    return s;
}

// A value made of the first n characters of s from position `from`.
static vdString_t Piece(vdString_t s, uint8_t from, uint8_t n)
{
    char *chars;
    vdString_t piece = NewValue(n, &chars);
    s.data += from;
    CopyChars(chars, s, piece.len);
    return piece;
}

// A value with a copy of `length` characters in RAM.
vdString_t vdMakeString(const char *text, uint16_t length, uint8_t type)
{
    (void)type;
    return Piece(vdStrConst(text, 0, VD_RAM_STR), 0, (uint8_t)(length < VD_STR_MAX_LEN ? length : VD_STR_MAX_LEN));
}

vdString_t vdStrConst(const char *text, uint8_t length, uint8_t type)
{
    vdString_t s = {length, type, text};
    return s;
}

vdString_t vdStrProgMem(const char *lengthByte)
{
#if defined(__AVR__)
    return vdStrConst(lengthByte + 1, pgm_read_byte(lengthByte), VD_PGM_STR);
#else
    return vdStrConst(lengthByte + 1, (uint8_t)*lengthByte, VD_RAM_STR);
#endif
}

// ---- Variables ----

static uint8_t BoundedCapacity(vdString_t *d)
{
    return d->type == VD_BX_FULL ? d->len : (uint8_t)InPlaceChars(d)[d->len];
}

static void SetBoundedLength(vdString_t *d, uint8_t length, uint8_t capacity)
{
    d->len = length;
    if (length == capacity) {
        d->type = VD_BX_FULL;
    } else {
        d->type = VD_BX_PART;
        InPlaceChars(d)[length] = (char)capacity;
    }
}

// Set-up of one variable; a bounded string's capacity comes with its type.
static void InitOne(vdString_t *d, uint16_t type, uint8_t capacity)
{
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
    d->type = type == VD_TMP_STR ? VD_TMP_STR : VD_AN_STR;
    d->data = NULL;
}

void vdStrInit(vdString_t *d, uint16_t type)
{
    InitOne(d, type, (uint8_t)type);
}

void vdStrInitStr(vdString_t *d, uint16_t type, vdString_t value)
{
    vdStrInit(d, type);
    vdStrCopy(d, value);
}

void vdStrInitN(void *first, uint16_t type, uint16_t elementSize, uint16_t count)
{
    const uint8_t capacity = elementSize >= 3 ? (uint8_t)(elementSize - 2) : 0;
    for (uint8_t *p = (uint8_t *)first; count--; p += elementSize)
        InitOne((vdString_t *)p, type, capacity);
}

void vdStrInitFixed(vdString_t *d, uint8_t length)
{
    d->len = length;
    d->type = VD_FX_STR;
    memset(InPlaceChars(d), ' ', length);
}

void vdStrInitFixedN(void *first, uint16_t elementSize, uint16_t count)
{
    for (uint8_t *p = (uint8_t *)first; count--; p += elementSize)
        vdStrInitFixed((vdString_t *)p, (uint8_t)(elementSize - 2));
}

// An allocated variable gives its characters back and is empty; a function's result
// keeps them for its caller; the in-place kinds own nothing.
void vdStrFree(vdString_t *d)
{
    if (d->type == VD_AN_STR)
        vdMemFree((void *)d->data);
    if (d->type == VD_TMP_STR || IsInPlace(d->type))
        return;
    d->len = 0;
    d->type = VD_AN_STR;
    d->data = NULL;
}

void vdStrFreeN(vdString_t *first, uint16_t count)
{
    while (count--)
        vdStrFree(first++);
}

// The procedure gets characters of its own: a value it was given to keep is kept, lent
// characters in RAM are copied (the lender may change them while the procedure runs),
// characters in program memory never change and are read where they are.
uint8_t vdStrFixParm(vdString_t *p)
{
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

vdString_t vdStrTemp(vdString_t *d)
{
    vdString_t result = vdStrDesc(d);
    if (IsHeapOwned(d->type)) {
        result.type = VD_TMP_STR;
        d->len = 0;
        d->data = NULL;
    }
    return result;
}

// The value of a variable: its characters lent.
vdString_t vdStrDesc(const vdString_t *d)
{
    vdString_t s = *d;
    if (IsInPlace(d->type)) {
        s.data = (const char *)d + 2;
        s.type = VD_RAM_STR;
    } else if (IsHeapOwned(d->type)) {
        s.type = VD_RAM_STR;
    } else if (d->type != VD_RAM_STR && d->type != VD_PGM_STR) {
        s = emptyValue;
    }
    return s;
}

// Assignment: a fixed string keeps its length (cut or filled with blanks), a bounded
// one takes what fits, an allocated one gets the value's characters (taking over those
// it is given to keep).
void vdStrCopy(vdString_t *d, vdString_t value)
{
    if (value.type != VD_TMP_STR && value.type != VD_AN_STR && value.type != VD_RAM_STR &&
        value.type != VD_PGM_STR)
        value = emptyValue;
    switch (d->type) {
    case VD_FX_STR: {
        const uint8_t n = value.len < d->len ? value.len : d->len;
        CopyChars(InPlaceChars(d), value, n);
        memset(InPlaceChars(d) + n, ' ', d->len - n);
        break;
    }
    case VD_BX_FULL:
    case VD_BX_PART: {
        const uint8_t capacity = BoundedCapacity(d);
        const uint8_t n = value.len < capacity ? value.len : capacity;
        CopyChars(InPlaceChars(d), value, n);
        SetBoundedLength(d, n, capacity);
        break;
    }
    case VD_AN_STR:
    case VD_TMP_STR:
    case VD_RAM_STR:
    case VD_PGM_STR: {
        const char *old = IsHeapOwned(d->type) ? d->data : NULL;
        const uint8_t type = d->type == VD_TMP_STR ? VD_TMP_STR : VD_AN_STR;
        if (value.type == VD_TMP_STR) {
            d->data = value.data;
            d->len = value.len;
        } else {
            char *chars;
            vdString_t copy = NewValue(value.len, &chars);
            CopyChars(chars, value, copy.len);
            d->data = chars;
            d->len = copy.len;
        }
        d->type = type;
        // Freed after the copy: the value may be the variable's own characters.
        vdMemFree((void *)old);
        return;
    }
    default:
        break;
    }
    Release(value);
}

// ---- Operations ----

vdString_t vdStrCat(vdString_t a, vdString_t b)
{
    char *chars;
    vdString_t s = NewValue((uint16_t)a.len + b.len, &chars);
    const uint8_t first = a.len < s.len ? a.len : s.len;
    CopyChars(chars, a, first);
    CopyChars(chars + first, b, (uint8_t)(s.len - first));
    Release(a);
    Release(b);
    return s;
}

static uint8_t Upper(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? (uint8_t)(c - 'a' + 'A') : c;
}

static uint8_t Fold(uint8_t c, uint8_t ignoreCase)
{
    return ignoreCase ? Upper(c) : c;
}

// Byte order, a shorter text before a longer one that starts with it.
// StrCompare's value, whose sign orders the two: with b empty the length of a, with a
// empty -1, else the difference of the first characters that differ, else of the lengths.
int16_t vdStrCmp(vdString_t a, vdString_t b, uint8_t ignoreCase)
{
    int16_t result = 0;
    if (b.len == 0) {
        result = a.len;
    } else if (a.len == 0) {
        result = -1;
    } else {
        const uint8_t n = a.len < b.len ? a.len : b.len;
        for (uint8_t i = 0; i < n && !result; i++)
            result = (int16_t)Fold(CharAt(a, i), ignoreCase) - (int16_t)Fold(CharAt(b, i), ignoreCase);
        if (!result)
            result = (int16_t)a.len - (int16_t)b.len;
    }
    Release(a);
    Release(b);
    return result;
}

uint16_t vdStrLen(vdString_t s)
{
    Release(s);
    return s.len;
}

// From a 1-based start (below 1 counts as 1), at most `count` characters.
vdString_t vdStrMid(vdString_t s, uint16_t start, uint16_t count)
{
    const uint16_t from = start > 1 ? start - 1 : 0;
    const uint16_t rest = from < s.len ? s.len - from : 0;
    vdString_t piece = Piece(s, (uint8_t)from, (uint8_t)(count < rest ? count : rest));
    Release(s);
    return piece;
}

vdString_t vdStrLeft(vdString_t s, uint16_t count)
{
    return vdStrMid(s, 1, count);
}

vdString_t vdStrRight(vdString_t s, uint16_t count)
{
    return vdStrMid(s, count < s.len ? (uint16_t)(s.len - count + 1) : 1, count);
}

vdString_t vdStrCase(vdString_t s, uint8_t upper)
{
    vdString_t result = Piece(s, 0, s.len);
    char *chars = (char *)result.data;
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
vdString_t vdStrTrim(vdString_t s)
{
    uint8_t first = 0, end = s.len;
    while (first < end && CharAt(s, first) == ' ')
        first++;
    while (end > first && CharAt(s, (uint8_t)(end - 1)) == ' ')
        end--;
    vdString_t result = Piece(s, first, (uint8_t)(end - first));
    Release(s);
    return result;
}

vdString_t vdStrFromChar(uint8_t c)
{
    char *chars;
    vdString_t s = NewValue(1, &chars);
    if (chars)
        chars[0] = (char)c;
    return s;
}

// The character at a 1-based position; 0 outside the text.
uint8_t vdStrChar(vdString_t s, uint16_t position)
{
    const uint8_t c = position >= 1 && position <= s.len ? CharAt(s, (uint8_t)(position - 1)) : 0;
    Release(s);
    return c;
}

// The 1-based place of the pattern at or after `start`, or 0.
// Whether the pattern stands in s at position at.
static uint8_t MatchesAt(vdString_t s, uint16_t at, vdString_t pattern, uint8_t ignoreCase)
{
    if (pattern.len == 0 || at + pattern.len > s.len)
        return 0;
    for (uint8_t i = 0; i < pattern.len; i++)
        if (Fold(CharAt(s, (uint8_t)(at + i)), ignoreCase) != Fold(CharAt(pattern, i), ignoreCase))
            return 0;
    return 1;
}

// The text of a replacement, written to chars when it is given; answers its length
// (past the longest String when it is too long).
static uint16_t Replaced(vdString_t s, vdString_t find, vdString_t with, uint16_t start,
                         uint16_t count, uint8_t ignoreCase, char *chars)
{
    uint16_t n = 0;
    for (uint16_t at = 0; at < s.len;) {
        if (at + 1 >= start && count && MatchesAt(s, at, find, ignoreCase)) {
            for (uint8_t i = 0; i < with.len; i++, n++)
                if (chars && n < VD_STR_MAX_LEN)
                    chars[n] = (char)CharAt(with, i);
            at += find.len;
            count--;
        } else {
            if (chars && n < VD_STR_MAX_LEN)
                chars[n] = (char)CharAt(s, (uint8_t)at);
            n++;
            at++;
        }
    }
    return n;
}

// s with up to count occurrences of find, from position start on, replaced by with.
vdString_t vdStrReplace(vdString_t s, vdString_t find, vdString_t with, uint16_t start,
                        uint16_t count, uint8_t ignoreCase)
{
    char *chars;
    vdString_t result = NewValue(Replaced(s, find, with, start, count, ignoreCase, NULL), &chars);
    if (chars)
        Replaced(s, find, with, start, count, ignoreCase, chars);
    Release(s);
    Release(find);
    Release(with);
    return result;
}

uint8_t vdStrFind(vdString_t s, vdString_t pattern, uint8_t start, uint8_t ignoreCase)
{
    uint8_t found = 0;
    const uint8_t from = start > 1 ? (uint8_t)(start - 1) : 0;
    for (uint16_t at = from; !found && at + pattern.len <= s.len; at++) {
        uint8_t i = 0;
        while (i < pattern.len &&
               Fold(CharAt(s, (uint8_t)(at + i)), ignoreCase) == Fold(CharAt(pattern, i), ignoreCase))
            i++;
        if (i == pattern.len && at < 255)
            found = (uint8_t)(at + 1);
    }
    Release(s);
    Release(pattern);
    return found;
}

vdString_t vdStrSelect(uint8_t condition, vdString_t a, vdString_t b)
{
    Release(condition ? b : a);
    return condition ? a : b;
}

// Mid on the left of an assignment: characters of the variable are replaced from a
// 1-based start, at most `count`, and its length stays.
void vdStrSet(vdString_t *d, int16_t start, int16_t count, vdString_t value)
{
    vdString_t text = vdStrDesc(d);
    char *chars;
    vdString_t changed = NewValue(text.len, &chars);
    CopyChars(chars, text, changed.len);
    const uint8_t from = start > 1 ? (uint8_t)(start - 1) : 0;
    for (uint8_t i = 0; count > 0 && i < (uint16_t)count && i < value.len && from + i < changed.len; i++)
        chars[from + i] = (char)CharAt(value, i);
    Release(value);
    vdStrCopy(d, changed);
}

// ---- Console ----

void vdSendString(vdString_t s)
{
    for (uint8_t i = 0; i < s.len; i++)
        vdSendByte(CharAt(s, i));
    Release(s);
}

// The characters of a value as a terminated text of at most n - 1 characters.
static void TextOf(vdString_t s, char *text, uint16_t n)
{
    const uint8_t length = s.len < n - 1 ? s.len : (uint8_t)(n - 1);
    CopyChars(text, s, length);
    text[length] = 0;
    Release(s);
}

// A whole number read from text: blanks, a sign, a radix prefix ("&H", "&O", "&B" or "&X",
// "0x") and the digits the radix allows; *ok (when given) tells whether a digit was read.
uint32_t vdStrToDword(vdString_t s, uint8_t *ok)
{
    char text[VD_STR_MAX_LEN + 1];
    TextOf(s, text, sizeof text);
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    const uint8_t negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    uint8_t base = 10;
    if (p[0] == '&' && p[1]) {
        const uint8_t radix = Upper((uint8_t)p[1]);
        base = radix == 'H' ? 16 : radix == 'O' ? 8 : radix == 'B' || radix == 'X' ? 2 : 0;
        if (base)
            p += 2;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint32_t value = 0;
    uint8_t read = 0;
    for (; base && *p; p++, read = 1) {
        const uint8_t c = Upper((uint8_t)*p);
        const uint8_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    if (ok)
        *ok = read ? VD_TRUE : VD_FALSE;
    return negative ? 0u - value : value;
}

uint16_t vdStrToWord(vdString_t s, uint8_t *ok)
{
    return (uint16_t)vdStrToDword(s, ok);
}

// A real read from text: blanks, a sign, digits with a decimal point, an exponent.
float vdStrToFloat(vdString_t s, uint8_t *ok)
{
    char text[VD_STR_MAX_LEN + 1];
    TextOf(s, text, sizeof text);
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    const uint8_t negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    float value = 0.0f;
    int16_t exponent = 0;
    uint8_t read = 0;
    for (; *p >= '0' && *p <= '9'; p++, read = 1)
        value = value * 10.0f + (float)(*p - '0');
    if (*p == '.')
        for (p++; *p >= '0' && *p <= '9'; p++, read = 1, exponent--)
            value = value * 10.0f + (float)(*p - '0');
    if (read && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        const uint8_t down = *q == '-';
        if (*q == '-' || *q == '+')
            q++;
        int16_t e = 0;
        for (; *q >= '0' && *q <= '9'; q++)
            e = (int16_t)(e < 100 ? e * 10 + (*q - '0') : e);
        exponent = (int16_t)(exponent + (down ? -e : e));
    }
    for (; exponent > 0; exponent--)
        value *= 10.0f;
    for (; exponent < 0; exponent++)
        value /= 10.0f;
    if (ok)
        *ok = read ? VD_TRUE : VD_FALSE;
    return negative ? -value : value;
}
