// ProgVar: data in the target's program memory (Flash): read-only tables and vectors with
// their initial values, writable tables where the target allows Flash writes, and plain
// program-memory variables. An initialized item reads its initializer (an in-line list of
// the module, a text data file or a raw binary file) twice: in check mode after parsing,
// where it validates the data and fixes its dimensions, and in generate mode, where it
// builds its bytes in a buffer of its own. The buffer is placed like code; String items
// are string tables: an index of entries followed by the strings.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "compiler/model/variable.h"

// Bits of a program-memory item's attribute word (the declaration's flags).
enum ProgMemAttr : uint32_t {
    ProgAttrRaw = 0x400000,         // the data file is raw binary
    ProgAttrWritable = 0x20000000,  // an RW table or vector
    ProgAttrVector = 0x40000000,    // an initialized vector
    ProgAttrTable = 0x80000000,     // an initialized table
    // Table or vector data: an item with an initializer.
    ProgAttrData = ProgAttrTable | ProgAttrVector,
};

// A string of a string table: where it lies in the strings area (its length byte in the
// two-byte mode, its text in the four-byte mode) and its length.
struct ProgString {
    uint32_t offset;
    uint32_t length;
};

// An entry of the data that holds a symbol's address: the symbol, the entry's offset in
// the data, and the element offset an index list selected.
struct ProgAddressEntry {
    Symbol* symbol;
    uint32_t offset;
    bool indexed;
    uint32_t element;
};

class ProgVar : public ReferenceVar {
public:
    ProgVar(const char* name, int32_t type, uint32_t attributes, Block* block);
    ProgVar(const char* name, int32_t type, uint32_t attributes, const DimRecord* dims,
            Block* block);
    ~ProgVar() override;

    using Symbol::EmitValue;
    using Variable::Emit;
    using Variable::EmitStrDesc;

    // Symbol and Variable operations, in slot order.
    int32_t Kind() const override;
    const char* KindName() const override;
    int32_t StringKind() const override;
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t AddressType() const override;
    void MarkUsed() override;
    void MarkUnused() override;
    int32_t Check() override;
    int32_t CheckAfterParse() override;
    bool RaiseLevel(int16_t level) override;
    void Finish() override;
    void EmitValue(CodeGen* gen, Code* out, int32_t wantedType) override;
    void PlaceAt(uint32_t address) override;
    Code* CodeBuffer() const override;
    uint32_t CodeSize() const override;
    void AddSize(Symbol* noted, uint32_t offset) override;
    int32_t CheckStructContent() override;
    bool IsDirectlyNamed() const override;
    void SetStorageClass(int32_t value) override;
    bool QueryCapability(int32_t code) const override;
    void ParseAttributes(StringList* attributes) override;
    bool CanAccess(CodeGen* gen, Code* out, VarVersion* version, bool ask) override;
    void EmitVmBlockRead(CodeGen* gen, Code* out, Expression* first, Expression* second,
                         uint32_t count) override;
    void EmitVmBlockReadStack(CodeGen* gen, Code* out, Expression* address, int32_t stackOffset,
                              uint32_t count) override;
    void EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                    uint32_t offset) override;
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmBlockWrite(CodeGen* gen, Code* out, Expression* first, Expression* second,
                          uint32_t count) override;
    void EmitVmBlockWriteStack(CodeGen* gen, Code* out, Expression* address, int32_t stackOffset,
                               uint32_t count) override;
    void EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                     Expression* index, uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;
    void EmitAssignAt(CodeGen* gen, Code* out, int32_t valueType, Expression* value,
                      Expression* offset, uint32_t capacity) override;
    void EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                       ExprTerm* qualifier, Expression* value) override;
    bool IsIntegral() const override;
    ExprTerm* ConstElementValue(ExprList* indexes) override;
    void EmitMemberSuffix(CodeGen* gen, Code* out) override;
    void EmitReadText(CodeGen* gen, Code* out, int32_t type, Expression* offset) override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool raw) override;
    int32_t CheckDims() override;

    // The string-table mode of the program: 1 two-byte entries (the default), 0 four-byte
    // entries (Option OrigStrTblFmt).
    static void SetStringTableMode(int32_t mode);

    // Initializer source: an in-line list at offset (length bytes) of the module's file,
    // or with offset 0 a whole data file, resolved through the search path.
    void SetInitFile(const char* path, uint32_t offset, int32_t length);
    // A data file named later: read at once in check mode; answers the errors.
    int32_t SetInitFileChecked(const char* path, uint32_t line);
    // Reads the initializer in check mode once, when a source is set.
    int32_t CheckInit();
    // Reads the initializer in the formats of the data files (progvar_init.cpp); answers
    // the errors of the reading.
    int32_t ParseInitializer(bool checkMode);

    // Data buffer services.
    void PushBytes(uint32_t value, uint32_t n);
    void PushFixup(Symbol* symbol, uint32_t offset);
    void AppendData(Code* bytes);
    uint32_t DataSize() const { return data.length; }
    // An address entry appended to the data: the element offset an index list selected (or
    // 0), then the symbol's address added when it is known.
    void NoteAddressRef(Symbol* symbol, bool checkMode, bool indexed = false, uint32_t element = 0);

    // The byte offset and size of an element at constant indexes (for a string table: of
    // its text); false when an index is not constant or the data is not built.
    bool ConstElementAddress(ExprList* indexes, uint32_t& offset, uint32_t& size);
    // The bytes one access of the type moves; InternalError for types without one.
    static uint32_t AccessSize(int32_t type);

    // C text of a read of the type at the address text.
    void ReadCallText(CodeGen* gen, Code* out, const char* address, int32_t type,
                      Expression* offset);

    bool IsInitialized() const { return initialized; }
    bool IsTable() const { return table; }
    bool IsRaw() const { return raw; }
    bool IsStringTable() const { return initialized && dataType == DtypeStr; }
    bool TwoByteEntries() const { return twoByte; }
    bool PortPinEncoding() const { return portPinEncoding; }
    const char* SourcePath() const { return sourcePath; }
    const char* GivenPath() const { return givenPath; }
    uint32_t EntriesSize() const { return entriesSize; }
    const std::vector<ProgString>& Strings() const { return strings; }
    int32_t ReadErrors() const { return errors; }

protected:
    // Decodes the attribute word and sets the type, the element size and the state.
    void Init(int32_t type, uint32_t attributes);

private:
    friend class ProgInitReader;

    bool ReadForGenerate();
    void SetStringEntries(uint32_t count);
    // The element's offset of a constant index list; false when one is not constant.
    bool ConstIndexes(ExprList* indexes, uint32_t& element);
    bool HoldsAddress(uint32_t offset) const;
    // A String element read as a program-memory constant: PSHI_D and STK_STR.
    bool EmitStringConstant(CodeGen* gen, Code* out, ExprList* indexes);
    // The string's address of a two-byte entry, for the Ref of a String table element.
    bool EmitStringAddress(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset);
    void EmitReadAt(CodeGen* gen, Code* out, int32_t type);
    void EmitWriteAt(CodeGen* gen, Code* out, int32_t type);
    void EmitStore(CodeGen* gen, Code* out, int32_t valueType, int32_t type, ExprList* indexes,
                   Expression* index, uint32_t offset);
    void EmitBlockCopy(CodeGen* gen, Code* out, Expression* first, Expression* second,
                       int32_t stackOffset, uint32_t count, uint8_t opcode);
    void RequireStringCalls();
    // The C address text of the data or of an element.
    void WriteAddressText(CodeGen* gen, Code* out, ExprList* indexes);
    void WriteCall(CodeGen* gen, Code* out, const char* function, Code* target, int32_t valueType,
                   Expression* value, uint32_t capacity);
    // The C type of a plain item: a String is a bounded string in place.
    void WriteCType(CodeGen* gen, Code* out);
    void WriteCData(CodeGen* gen, Code* out, int32_t level);
    void WriteCStringTable(CodeGen* gen, Code* out, int32_t level);
    void WriteCWords(CodeGen* gen, Code* out, int32_t level);
    // The offset of an element in units of `unit` bytes per element.
    void WriteCElementOffset(CodeGen* gen, Code* out, ExprList* indexes, uint32_t unit);
    void WriteStringEntry(CodeGen* gen, Code* out, int32_t level, const ProgString& entry,
                          uint32_t cOffset);

    bool initialized = false;
    bool declaredDims = false;
    bool twoByte = true;
    bool table = false;
    bool raw = false;
    bool portPinEncoding = false;
    uint32_t entriesSize = 0;
    char* sourcePath = nullptr;
    char* givenPath = nullptr;
    uint32_t sourceOffset = 0;
    int32_t sourceLength = -1;
    bool inLine = false;
    bool read = false;
    bool dimsChecked = false;
    bool generated = false;
    int32_t errors = 0;
    Code data{CodeTypeVm};
    Code stringArea{CodeTypeVm};
    std::vector<Symbol*> references;
    std::vector<ProgAddressEntry> addressEntries;
    std::map<uint32_t, uint32_t> indexOffsets;
    std::vector<ProgString> strings;
    bool valueEmitted = false;
    bool walking = false;
};
