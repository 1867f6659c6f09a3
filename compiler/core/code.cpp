// Code buffer: storage, emitters, text layout, access by offset and output.
// Jumps, fixups and references are in code_refs.cpp.
#include "compiler/core/code.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/util/crc16.h"
#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/output/disasm.h"
#include "compiler/output/vmopcodes.h"

namespace {

// Slack added to every growth of a buffer: at least this much, and a share of its length.
constexpr uint32_t kGrowthSlack = 25;

// Most buffers hold the code of one expression or statement and stay short; their storage
// is a block of one size, kept for the next such buffer when this one lets it go, so that
// the buffers made per operand cost no heap allocation of their own.
constexpr uint32_t kSmallBlock = 64;

// Never destroyed: a buffer released during static destruction still finds it.
std::vector<uint8_t*>& FreeSmallBlocks() {
    static auto* blocks = new std::vector<uint8_t*>;
    return *blocks;
}

// Only a request for exactly kSmallBlock bytes can reuse a freed block, the last one released
// first. The bytes come back uninitialised, so Enlarge and ShrinkToFit copy the old content in
// themselves.
uint8_t* NewStorage(uint32_t size) {
    std::vector<uint8_t*>& blocks = FreeSmallBlocks();
    if (size != kSmallBlock || blocks.empty()) return new uint8_t[size];
    uint8_t* block = blocks.back();
    blocks.pop_back();
    return block;
}

// The capacity must be the size the storage was requested with, since it alone decides between the
// free list and the heap. A block of 64 bytes goes back on the list, and a null pointer reaches
// delete[], which ignores it.
void ReleaseStorage(uint8_t* storage, uint32_t capacity) {
    if (storage && capacity == kSmallBlock)
        FreeSmallBlocks().push_back(storage);
    else
        delete[] storage;
}

// The IEEE single-precision bits of a value, as the VM stores reals.
uint32_t SingleBits(double value) {
    // Narrowing comes first, so the bits are those of the nearest single: 1.0 gives 0x3F800000.
    // The copy through memcpy reads them without breaking the aliasing rules.
    float single = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

// Byte i (0 = lowest) of a 32-bit value; bytes above the fourth are 0.
uint8_t ByteOf(uint32_t value, uint32_t i) {
    // Shifting a 32-bit value by 32 or more is undefined, hence the test on i; Fill relies on it
    // when it asks for up to eight bytes.
    return i < 4 ? static_cast<uint8_t>(value >> (8 * i)) : 0;
}

// The column a line of text reaches, a tab advancing to the next multiple of 4.
uint32_t Advance(uint32_t column, uint8_t byte) {
    // Columns count from 0 here: a tab takes column 0 or 3 to 4, and column 4 to 8.
    return byte == '\t' ? (column / 4 + 1) * 4 : column + 1;
}

}  // namespace

// Moves the content to storage with room for n more bytes plus slack. An empty buffer asked for 10
// bytes gets the minimum of 64; one holding 60 bytes gets 60 + 10 + 30 = 100; one holding 8000 and
// asked for 100 gets 9100.
void Code::Enlarge(uint32_t n) {
    // A buffer cannot grow past 32-bit sizes; a wrapped size would be too small.
    if (n > UINT32_MAX - kGrowthSlack - length) throw std::bad_alloc();
    // A buffer keeps half its length spare while short and an eighth once long, so that
    // code or text written a little at a time is copied only a few times however long it
    // grows, and a long buffer wastes little.
    const uint64_t slack = std::max<uint64_t>(kGrowthSlack, length < 4096 ? length / 2 : length / 8);
    // The sum is made in 64 bits so that it cannot wrap. Clamping it to UINT32_MAX can only cut
    // slack, because the test above has shown that length + n fits.
    const uint32_t size = static_cast<uint32_t>(
        std::min<uint64_t>(UINT32_MAX, std::max<uint64_t>(kSmallBlock, uint64_t{length} + n + slack)));
    // The new storage is taken before the old is given up: the copy still needs the old bytes, and
    // if the allocation throws, the buffer is unchanged.
    uint8_t* grown = NewStorage(size);
    if (data) std::memcpy(grown, data, length);
    ReleaseStorage(data, capacity);
    data = grown;
    capacity = size;
}

// Leaves length as it is. The accessors that test only length, such as ByteAt, must not be used
// until it is zero again or new storage is in place.
void Code::ReleaseData() {
    ReleaseStorage(data, capacity);
    data = nullptr;
    capacity = 0;
}

// Gives back spare room only when at least 25 bytes are gained: with 100 bytes in use, a capacity
// of 120 stays and one of 150 becomes 100. The floor of 64 keeps short buffers on the block size
// that the free list can reuse.
void Code::ShrinkToFit() {
    const uint32_t size = std::max(length, kSmallBlock);
    if (!data || capacity - size < kGrowthSlack) return;
    uint8_t* fitted = NewStorage(size);
    std::memcpy(fitted, data, length);
    ReleaseStorage(data, capacity);
    data = fitted;
    capacity = size;
}

// Room for n more bytes at the end; returns where they go.
uint8_t* Code::Grow(uint32_t n) {
    // Length does not advance here; the caller adds what it writes. The pointer holds only until
    // the next growth, which may move the storage.
    Reserve(n);
    return data + length;
}

// Keeps the storage, so a buffer that is filled again starts with the capacity it had reached.
void Code::Reset() {
    length = 0;
    heldBackJumpTarget = nullptr;
    heldBackJumpKind = 0;
    ClearRecords();
}

// The zero goes just past the content and is not counted, so the next append overwrites it. An
// offset beyond the end yields an empty string, and the pointer lasts only until the buffer
// changes.
char* Code::Terminate(uint32_t offset) {
    Grow(1)[0] = 0;
    return reinterpret_cast<char*>(data) + (offset < length ? offset : length);
}

// Offset and count are clamped to the content, so an offset past the end copies nothing. The
// std::string gives StrDupN a terminated source, which the raw bytes of the buffer are not.
char* Code::CopyString(uint32_t offset, uint32_t n) const {
    if (offset > length) offset = length;
    if (n > length - offset) n = length - offset;
    std::string text(reinterpret_cast<const char*>(data ? data + offset : data), n);
    return StrDupN(text.c_str(), static_cast<int>(n));
}

uint32_t Code::Read(void* destination, uint32_t offset, uint32_t n) const {
    if (!destination || offset >= length || n == 0) return 0;
    // The subtraction cannot wrap, as offset < length was tested first. The caller learns of a
    // shortened read from the returned count.
    if (n > length - offset) n = length - offset;
    std::memcpy(destination, data + offset, n);
    return n;
}

// Writes the lowest byte first: 0x1234 with n = 2 becomes 34 12. A width above 4 is cut to 4, not
// padded.
void Code::EmitValue(uint32_t value, uint32_t n) {
    if (n > 4) n = 4;
    Begin(n);
    for (uint32_t i = 0; i < n; i++) data[length++] = ByteOf(value, i);
}

void Code::EmitReal(double value) { EmitValue(SingleBits(value), 4); }

void Code::EmitOpReal(uint8_t opcode, double value) {
    // Makes room for the opcode and the four bytes of the real in one step.
    Begin(5);
    data[length++] = opcode;
    EmitReal(value);
}

// The bytes must not lie in this buffer's own storage, because making room may release it before
// the copy.
void Code::AppendBytes(const void* bytes, uint32_t n) {
    if (!bytes) return;
    Begin(n);
    if (n) std::memcpy(data + length, bytes, n);
    length += n;
}

void Code::Append(const char* text) {
    if (!text || !*text) return;
    AppendBytes(text, static_cast<uint32_t>(std::strlen(text)));
}

void Code::Printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    VPrintf(format, arguments);
    va_end(arguments);
}

// Names and strings of the user reach this text, so it is formatted to its
// full length straight into the buffer; as appended text it ends at a zero byte.
void Code::VPrintf(const char* format, va_list arguments) {
    if (!format || !*format) return;
    // A va_list can be walked only once, so the measuring pass gets its own copy and the original
    // is left for the real output.
    va_list measure;
    va_copy(measure, arguments);
    int n = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n <= 0) return;
    // The extra byte is for the terminator vsnprintf writes; it is not counted in length.
    Begin(static_cast<uint32_t>(n) + 1);
    char* text = reinterpret_cast<char*>(data + length);
    vsnprintf(text, static_cast<size_t>(n) + 1, format, arguments);
    // Length grows by strlen, not by n: a %c given 0 puts a zero inside the text, and what follows
    // it is then left out and overwritten by the next append.
    length += static_cast<uint32_t>(std::strlen(text));
}

// Writes the low n bytes of the value count times. Widths of 5 to 8 are filled up with zeros, so
// value 1 with n = 8 gives 01 and seven zero bytes.
void Code::Fill(uint32_t value, uint32_t count, uint32_t n) {
    if (count == 0 || n == 0 || n > 8) return;
    // Guards the product below: 0x40000000 items of 4 bytes would wrap to 0 and reserve nothing.
    if (count > UINT32_MAX / n) throw std::bad_alloc();
    Begin(count * n);
    for (uint32_t c = 0; c < count; c++)
        for (uint32_t i = 0; i < n; i++) data[length++] = ByteOf(value, i);
}

void Code::FillBytes(uint8_t byte, uint32_t count) {
    Begin(count);
    if (count) std::memset(data + length, byte, count);
    length += count;
}

void Code::ReadFile(FILE* file, uint32_t n) {
    if (!file || n == 0) return;
    Begin(n);
    // All or nothing for the buffer: after a short read length stays put and the partial bytes do
    // not count, though the file position has moved.
    if (std::fread(data + length, 1, n, file) == n) length += n;
}

void Code::AppendCode(Code* source, uint32_t start) {
    if (!source || start >= source->length) return;
    AppendRange(source, start, source->length - start);
}

void Code::AppendRange(Code* source, uint32_t start, uint32_t n) {
    if (!source || start >= source->length) return;
    if (n > source->length - start) n = source->length - start;
    if (n == 0) return;
    Begin(n);
    uint32_t at = length;
    std::memcpy(data + at, source->data + start, n);
    length += n;
    if (!source->HasNoRecords()) {
        // Records hold offsets into the source, so they move by the distance the bytes moved. A
        // range taken from offset 10 and placed at 100 has a delta of 90, and a record at 12 lands
        // at 102.
        int32_t delta = static_cast<int32_t>(at - start);
        CopyRefsRange(source, start, n, delta);
        TakeFixups(source, start, n, delta);
        TakeCallSites(source, start, n, delta);
    }
    AddUsedSymbolsOf(source);
    resultMark = source->resultMark;
}

// Moves the bytes from the position on by n, leaving an uninitialised gap.
void Code::OpenGap(uint32_t position, uint32_t n) {
    // The two ranges overlap, which memmove allows and memcpy does not. The position must not
    // exceed length, and the caller has to fill the gap.
    Reserve(n);
    std::memmove(data + position + n, data + position, length - position);
    length += n;
}

void Code::InsertRange(Code* source, uint32_t position, uint32_t n) {
    if (!source || n == 0) return;
    if (position >= length) {
        AppendCode(source, 0);
        return;
    }
    if (n > source->length) n = source->length;
    if (n == 0) return;
    int32_t delta = static_cast<int32_t>(n);
    // This buffer's own fixups move by n before those of the source come in, which move by the
    // position instead. In the other order the new ones would be shifted as well.
    ShiftFixups(delta, position);
    ShiftPendingFixups(delta, position);
    OpenGap(position, n);
    std::memcpy(data + position, source->data, n);
    CopyRefsRange(source, 0, n, static_cast<int32_t>(position));
    CopyFixups(source, n, static_cast<int32_t>(position));
}

void Code::Insert(Code* source, uint32_t position) {
    if (source) InsertRange(source, position, source->length);
}

void Code::InsertText(const char* text, uint32_t position, uint32_t indentation) {
    if (!text || !*text) return;
    if (position >= length) {
        Indent(indentation);
        Append(text);
        return;
    }
    // Tabs and text are joined in a scratch buffer first, so that one insertion opens a single gap
    // for both.
    if (indentation) {
        Code indented(codeType);
        indented.Indent(indentation);
        indented.Append(text);
        Insert(&indented, position);
        return;
    }
    uint32_t n = static_cast<uint32_t>(std::strlen(text));
    OpenGap(position, n);
    std::memcpy(data + position, text, n);
}

void Code::Indent(uint32_t n) { FillBytes('\t', n); }

// The column counts from 1, while Advance counts from 0. After "abc" on a line, TabTo(9) aims at 8
// and adds two tabs (3 to 4 to 8); a line already that far gets none.
void Code::TabTo(uint32_t column) {
    if (column < 2) return;
    uint32_t lineStart = length;
    while (lineStart > 0 && data[lineStart - 1] != '\n') lineStart--;
    uint32_t at = 0;
    for (uint32_t i = lineStart; i < length; i++) at = Advance(at, data[i]);
    uint32_t tabs = 0;
    for (; at < column - 1; at = Advance(at, '\t')) tabs++;
    Indent(tabs);
}

uint32_t Code::TrailingTabs() const {
    uint32_t n = 0;
    while (n < length && data[length - 1 - n] == '\t') n++;
    return n;
}

// With everyLine, the indentation follows each newline, so the first line gets none; without it,
// only lines that begin with a tab are pushed further in. For "\ta\nb" and one tab, the first way
// gives "\ta\n\tb" and the second "\t\ta\nb".
void Code::CopyIndented(uint32_t indentation, Code* destination, bool everyLine) const {
    if (!destination) return;
    uint32_t column = 0;
    for (uint32_t i = 0; i < length; i++) {
        uint8_t byte = data[i];
        if (byte == '\n') {
            destination->EmitByte('\n');
            if (everyLine) destination->Indent(indentation);
            column = 0;
            continue;
        }
        if (byte == '\t' && !everyLine && column == 0) destination->Indent(indentation);
        destination->EmitByte(byte);
        column++;
    }
}

// Replaces indentation instead of adding to it: the first tab of a line becomes the new
// indentation and no other tab is copied, so "\t\tx" with one tab becomes "\tx". Lines that start
// with text are indented only when indentText is set.
void Code::CopyReindented(uint32_t indentation, Code* destination, bool indentText) const {
    if (!destination || length == 0) return;
    uint32_t column = 0;
    for (uint32_t i = 0; i < length; i++) {
        uint8_t byte = data[i];
        if (byte == '\n') {
            destination->EmitByte(byte);
            column = 0;
            continue;
        }
        if (byte == '\t') {
            if (column == 0) destination->Indent(indentation);
        } else {
            if (column == 0 && indentText) destination->Indent(indentation);
            destination->EmitByte(byte);
        }
        column++;
    }
}

// The tabs that open the range set how many each line loses, and the new indentation takes their
// place, so deeper lines keep their relative depth. With one tab, "\t\ta\n\t\t\tb" becomes
// "\ta\n\t\tb". If the range starts without a tab, nothing is removed or added.
void Code::CopyRangeIndented(uint32_t indentation, Code* destination, uint32_t start,
                             uint32_t n) const {
    if (!destination || start >= length) return;
    // Comparing n with the rest avoids computing start + n when that could wrap.
    uint32_t end = n > length - start ? length : start + n;
    uint32_t leading = 0;
    while (start + leading < end && data[start + leading] == '\t') leading++;
    uint32_t dropped = 0;
    for (uint32_t i = start; i < end; i++) {
        uint8_t byte = data[i];
        if (byte == '\n') dropped = 0;
        if (byte == '\t' && dropped < leading) {
            if (++dropped == leading) destination->Indent(indentation);
            continue;
        }
        destination->EmitByte(byte);
    }
}

// Picks the shortest encoding: 200 takes a byte push and a conversion, 0x1234 a word push and a
// conversion, anything larger the full four bytes. The tests are unsigned, so -1 takes the long
// form.
void Code::EmitPushLong(uint32_t value) {
    if (value < 256) {
        EmitOpByte(PSHI_B, value);
        EmitByte(CVTD_B);
    } else if (value <= 0xFFFF) {
        EmitOpWord(PSHI_W, value);
        EmitByte(CVTD_W);
    } else {
        EmitByte(PSHI_D);
        EmitValue(value, 4);
    }
    resultMark = 3;
}

void Code::EmitPushReal(double value) { EmitPushLong(SingleBits(value)); }

// 0xE000 is the value of an empty string.
void Code::EmitPushLongE000() { EmitPushLong(0xE000); }

void Code::EmitPushInt(uint32_t value, uint32_t size) {
    switch (size) {
    case 0: return;
    case 1: EmitOpByte(PSHI_B, value); return;
    case 2: EmitOpWord(PSHI_W, value); return;
    default:
        // Equal halves need only one word push, which is then duplicated: 0xFFFFFFFF becomes
        // PSHI_W 0xFFFF and DUP_W.
        if ((value >> 16) == (value & 0xFFFF)) {
            EmitOpWord(PSHI_W, value);
            EmitByte(DUP_W);
            resultMark = 3;
        } else {
            EmitPushLong(value);
        }
    }
}

// Grows the stack by n bytes, or shrinks it when n is negative. Sizes 1, 2 and 4 have one-byte
// opcodes; otherwise 3 takes ADDSP_B and 200 takes ADDSP_W, as does -128, which the range test
// leaves out.
void Code::EmitAddConst(int32_t n) {
    switch (n) {
    case 0: return;
    case 1: EmitByte(DUP_B); break;
    case 2: EmitByte(DUP_W); break;
    case 4: EmitByte(DUP_D); break;
    case -1: EmitByte(DROP_B); break;
    case -2: EmitByte(DROP_W); break;
    case -4: EmitByte(DROP_D); break;
    default:
        if (n > -128 && n < 128)
            EmitOpByte(ADDSP_B, static_cast<uint32_t>(n));
        else
            EmitOpWord(ADDSP_W, static_cast<uint32_t>(n));
    }
    resultMark = 3;
}

// The type argument is accepted for the callers' symmetry; only the word form exists.
void Code::EmitIncDec(int32_t n, int32_t) {
    // Only the low 16 bits matter, as the arithmetic is on words. For -2 the case is 0xFFFE, which
    // falls through to give two DEC_W; -3 adds 0xFFFD, which wraps to the same as subtracting 3.
    switch (static_cast<uint32_t>(n) & 0xFFFF) {
    case 0: return;
    case 2: EmitByte(INC_W); [[fallthrough]];
    case 1: EmitByte(INC_W); break;
    case 0xFFFE: EmitByte(DEC_W); [[fallthrough]];
    case 0xFFFF: EmitByte(DEC_W); break;
    default: EmitOpWord(PSHI_W, static_cast<uint32_t>(n)); EmitByte(ADD_W);
    }
    resultMark = 3;
}

// Answering 0 outside the content lets WordAt and ValueAt read across the end: a word read at the
// last byte has a high byte of 0.
uint8_t Code::ByteAt(uint32_t offset) const { return offset < length ? data[offset] : 0; }

uint16_t Code::WordAt(uint32_t offset) const {
    return static_cast<uint16_t>(ByteAt(offset) | ByteAt(offset + 1) << 8);
}

uint32_t Code::ValueAt(uint32_t offset, uint32_t n) const {
    uint32_t value = 0;
    for (uint32_t i = 0; i < n && i < 4; i++)
        value |= static_cast<uint32_t>(ByteAt(offset + i)) << (8 * i);
    return value;
}

bool Code::TypedValueAt(int32_t dataType, uint32_t offset, uint32_t& value) const {
    uint32_t n;
    switch (dataType) {
    case 1:
    case 2: n = 1; break;
    case 3:
    case 5:
    case 19: n = 2; break;
    case 4:
    case 6:
    case 7: n = 4; break;
    case 8: n = TargetDoubleType == 8 ? 8 : 4; break;
    default: return false;
    }
    // Stricter than ValueAt: the whole value must lie inside the content, otherwise the result is
    // false and value stays untouched.
    if (offset > length || n > length - offset) return false;
    value = DataTypeTruncate(dataType, ValueAt(offset, n));
    return true;
}

bool Code::SingleAt(uint32_t offset, double& value) const {
    uint32_t bits;
    if (!TypedValueAt(7, offset, bits)) return false;
    float single;
    std::memcpy(&single, &bits, sizeof single);
    value = single;
    return true;
}

void Code::PutByte(uint32_t offset, uint8_t byte) {
    if (offset < length) data[offset] = byte;
}

// Patches existing bytes only and never extends the buffer; bytes that would fall past the end are
// dropped.
void Code::PutValue(uint32_t offset, uint32_t value, uint32_t n) {
    for (uint32_t i = 0; i < n && offset + i < length; i++) data[offset + i] = ByteOf(value, i);
}

void Code::PutWord(uint32_t offset, uint32_t value) { PutValue(offset, value, 2); }

void Code::AdjustByte(int32_t delta, uint32_t offset) {
    if (offset < length) PutByte(offset, static_cast<uint8_t>(ByteAt(offset) + delta));
}

void Code::AdjustWord(int32_t delta, uint32_t offset) {
    // Both bytes must exist, or nothing changes. Working on the whole word carries between the
    // bytes (0x00FF plus 1 gives 0x0100), and the sum wraps at 16 bits.
    if (offset + 1 < length) PutValue(offset, WordAt(offset) + static_cast<uint32_t>(delta), 2);
}

void Code::AdjustLong(int32_t delta, uint32_t offset) {
    if (offset + 3 < length) PutValue(offset, ValueAt(offset, 4) + static_cast<uint32_t>(delta), 4);
}

uint32_t Code::Write(FILE* file, uint32_t start, uint32_t n) const {
    if (!file || !data || start >= length) return 0;
    if (n > length - start) n = length - start;
    return static_cast<uint32_t>(std::fwrite(data + start, 1, n, file));
}

void Code::ListRange(FILE* file, uint32_t start, uint32_t n, const VmCodeContext* context) const {
    if (!file || !data || start >= length) return;
    if (n > length - start) n = length - start;
    if (codeType != CodeTypeVm) {
        Write(file, start, n);
        return;
    }
    // Listed addresses include base, while the range itself is given in buffer offsets.
    DisassembleRange(data, length, start, n, base + start, file, context);
}

// Flag 1 replaces the middle of a long dump with "..."; flag 2 leaves out the newline after each
// row, so the caller ends the line.
void Code::DumpHex(FILE* file, uint32_t start, uint32_t n, uint32_t flags) const {
    if (!file || !data || start >= length) return;
    if (n > length - start) n = length - start;
    uint32_t address = base + start;
    const uint8_t* at = data + start;
    for (uint32_t row = 1; n > 0; row++) {
        uint32_t count = n < 16 ? n : 16;
        std::fprintf(file, "%04x", address);
        for (uint32_t i = 0; i < count; i++)
            std::fprintf(file, i == 7 && count > 8 ? " %02x " : " %02x", at[i]);
        if (!(flags & 2)) std::fputc('\n', file);
        address += 16;
        at += count;
        n -= count;
        if ((flags & 1) && row == 4 && n > 64) {
            std::fputs("...\n", file);
            // Skips whole rows so that four remain at the end. For 200 bytes, 136 are left after
            // four rows; rounded up to 144, less 64, that skips 80 and leaves 56 bytes, which
            // print as three full rows and one of 8.
            uint32_t skip = (n + 15) / 16 * 16 - 64;
            address += skip;
            at += skip;
            n -= skip;
            flags &= ~1u;
        }
    }
}

void Code::DumpHexElided(FILE* file, uint32_t start, uint32_t n, bool elide) const {
    DumpHex(file, start, n, elide ? 1 : 0);
}

void Code::DumpHexInline(FILE* file, uint32_t start, uint32_t n) const {
    DumpHex(file, start, n, 2);
}

// The CRC runs over the bytes and two zero bytes, as the image readers check it.
uint16_t Code::Crc16() const {
    if (!data) return 0;
    static const uint8_t zeros[2] = {0, 0};
    uint16_t crc = 0;
    Crc16UpdateBlock(crc, data, static_cast<int>(length));
    Crc16UpdateBlock(crc, zeros, 2);
    return crc;
}

void Code::WriteInlineAsm(int32_t kind, const char* fileName, uint32_t start, uint32_t n) {
    if (!fileName || !*fileName || n == 0) return;
    // Binary mode keeps start and n true byte counts where text mode would translate line ends;
    // the trimming below removes any carriage return.
    FILE* file = std::fopen(fileName, "rb");
    if (!file) return;
    const bool assembly = kind == 4;
    if (assembly) Append("__asm__ __volatile__\n(\n");
    char line[500];
    if (std::fseek(file, start, SEEK_SET) == 0) {
        while (n > 0 && std::fgets(line, sizeof line, file)) {
            uint32_t count = static_cast<uint32_t>(std::strlen(line));
            // The count includes the line end, so n tracks bytes of the file, and the last line is
            // cut where the range stops.
            if (count > n) count = n;
            n -= count;
            while (count > 0 && std::strchr(" \t\r\n\f\v", line[count - 1])) count--;
            line[count] = 0;
            if (!assembly) {
                Printf("%s\n", line);
                continue;
            }
            // Instruction lines are quoted; label lines (':') stay as they are.
            size_t first = std::strspn(line, " \t");
            // With "\tnop" the tab stays outside the quotes and the line becomes a tab, "nop" in
            // quotes and VD_ASM_EOL. A blank line has first equal to count and goes out without
            // quotes.
            if (first < count && line[first] != ':') {
                AppendBytes(line, static_cast<uint32_t>(first));
                EmitByte('"');
                Append(line + first);
                Append("\" VD_ASM_EOL");
            } else {
                Append(line);
            }
            EmitByte('\n');
        }
    }
    // Written even when the seek failed, so that the opening parenthesis is closed in any case.
    if (assembly) Append(");\n");
    std::fclose(file);
}
