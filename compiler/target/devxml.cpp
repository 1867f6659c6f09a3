// Reading a device description file: the registers, vectors and attribute names of
// the processor's target, filtered by target names, attributes and pin count.
#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/target/processor.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <expat.h>

namespace {
// Texts longer than these are cut.
constexpr size_t TextLimit = 29;
constexpr size_t NameLimit = 30;
// The limit counts bytes of the whole list, not of one name, so target names beyond the first 100
// bytes are not compared.
constexpr size_t TargetListLimit = 100;

// The kind of element whose text is being collected. StartElement sets it and EndElement puts it
// back to StateNone, so text between elements is dropped.
enum XmlState { StateNone, StateAttribute, StateTarget, StateRegister, StateVector };

// The names of the attributes every description file may use, with their bits.
const AttributeEntry BuiltInAttributes[] = {
    {"ATTR_100_PIN", ATTR_100_PIN},
    {"ATTR_28_PIN", ATTR_28_PIN},
    {"ATTR_32_PIN", ATTR_32_PIN},
    {"ATTR_64_PIN", ATTR_64_PIN},
    {"ATTR_ENH", ATTR_ENH},
    {"ATTR_CAN_BOOTLOAD", ATTR_CAN_BOOTLOAD},
    {"ATTR_HAS_ANACOMP_INT", ATTR_HAS_ANACOMP_INT},
    {"ATTR_HAS_EXT_INT", ATTR_HAS_EXT_INT},
    {"ATTR_HAS_EXT_MEM", ATTR_HAS_EXT_MEM},
    {"ATTR_HAS_I2C", ATTR_HAS_I2C},
    {"ATTR_HAS_SPI", ATTR_HAS_SPI},
    {"ATTR_HAS_OCRB_8", ATTR_HAS_OCRB_8},
    {"ATTR_HAS_OCRB_16", ATTR_HAS_OCRB_16},
    {"ATTR_HAS_OCRC_16", ATTR_HAS_OCRC_16},
    {"ATTR_HAS_TCCRB_8", ATTR_HAS_TCCRB_8},
    {"ATTR_STD_PORT", ATTR_STD_PORT},
    {"ATTR_EXT_PORT", ATTR_EXT_PORT},
    {"ATTR_STD_TIMER16", ATTR_STD_TIMER16},
    {"ATTR_STD_TIMER8", ATTR_STD_TIMER8},
    {"ATTR_STD_USART", ATTR_STD_USART},
};

// The state of one parse, handed to the expat callbacks as user data. The table pointers are
// borrowed from the Processor, which owns the tables.
struct XmlContext {
    const char* targetName = nullptr;
    RegisterTable* registers = nullptr;
    VectorTable* vectors = nullptr;
    AttributeTable* attributes = nullptr;
    // Registers whose alias is resolved after the parse, because an alias may name a register
    // further down the file. The entries must stay in place in the table until then.
    std::vector<RegisterEntry*> aliased;
    int32_t depth = 0;
    XmlState state = StateNone;
    std::string selectedTarget;
    std::string text;
    bool inRegisters = false;
    bool inVectors = false;
    // Starts as the processor's features and gains those of the selected target.
    uint32_t features = 0;
    uint32_t pinCount = 0;
    // Attributes of the element being read.
    std::string name;
    std::string alias;
    std::string targetList;
    uint32_t attrMask = 0;
    uint32_t pins = 0;
    uint32_t value = 0;
    int32_t registerType = 0;
    // The bit for the next Attribute element, doubled after each: 1, 2, 4. A 32-bit mask has room
    // for 32 of them.
    uint32_t nextBit = 1;
};

std::string Cut(const char* text, size_t limit) { return std::string(text, strnlen(text, limit)); }

// The bits of the known names in a comma-separated attribute list.
uint32_t AttributeMask(const XmlContext& ctx, const char* list) {
    uint32_t mask = 0;
    std::string names(list);
    size_t start = 0;
    // The comparison includes the end, so an empty list or a trailing comma gives one empty entry,
    // and the loop then leaves at the break.
    while (start <= names.size()) {
        size_t comma = names.find(',', start);
        std::string item =
            names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const char* trimmed = TrimBoth(item.data());
        if (const AttributeEntry* entry = ctx.attributes->Find(trimmed)) mask |= entry->bit;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return mask;
}

void ReadElementAttributes(XmlContext& ctx, const XML_Char** atts) {
    // The fields are shared by all elements, so a value left from the element before would
    // otherwise count for this one.
    ctx.name.clear();
    ctx.alias.clear();
    ctx.targetList.clear();
    ctx.attrMask = ctx.pins = ctx.value = 0;
    ctx.registerType = 0;
    for (int i = 0; atts[i]; i += 2) {
        const char* key = atts[i];
        const char* val = atts[i + 1];
        if (strcmp(key, "name") == 0) {
            ctx.name = Cut(val, NameLimit);
        } else if (strcmp(key, "alias") == 0) {
            ctx.alias = Cut(val, NameLimit);
        } else if (strcmp(key, "target") == 0) {
            ctx.targetList = Cut(val, TargetListLimit);
        } else if (strcmp(key, "attr") == 0) {
            if (ctx.attributes) ctx.attrMask = AttributeMask(ctx, val);
        } else if (strcmp(key, "index") == 0 || strcmp(key, "address") == 0) {
            const char* cursor = val;
            ParseIntPrefix(cursor, ctx.value, false, true);
        } else if (strcmp(key, "pins") == 0) {
            // Text that is not a number gives 0, which ElementApplies treats as no condition.
            ctx.pins = uint32_t(atoi(val));
        }
    }
}

// Whether the selected target is one of the entries of the element's target list.
bool TargetListed(const XmlContext& ctx) {
    // Until a Target element has been selected, an element with a target list is rejected, so the
    // targets must come first in the file.
    if (ctx.selectedTarget.empty()) return false;
    std::string list = ctx.targetList;
    size_t start = 0;
    while (true) {
        size_t comma = list.find(',', start);
        std::string item =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (TrimBoth(item.data()) == ctx.selectedTarget) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

// The conditions that are present must all hold, but one shared bit is enough for the attributes:
// mask 0x6 passes with features 0x2 and fails with 0x1.
bool ElementApplies(const XmlContext& ctx) {
    if (ctx.attrMask && !(ctx.attrMask & ctx.features)) return false;
    if (ctx.pins && ctx.pins != ctx.pinCount) return false;
    return ctx.targetList.empty() || TargetListed(ctx);
}

void XMLCALL StartElement(void* data, const XML_Char* element, const XML_Char** atts) {
    XmlContext& ctx = *static_cast<XmlContext*>(data);
    ctx.depth++;
    ctx.text.clear();
    ReadElementAttributes(ctx, atts);
    bool applies = ElementApplies(ctx);
    if (strcmp(element, "Attribute") == 0) {
        ctx.state = StateAttribute;
        return;
    }
    // The name attribute picks the target, while the element's text becomes the name that target
    // lists are compared with. Only the first match counts.
    if (strcmp(element, "Target") == 0 && ctx.name == ctx.targetName &&
        ctx.selectedTarget.empty()) {
        ctx.state = StateTarget;
        return;
    }
    // A group that does not apply leaves its flag false, so the registers or vectors inside it are
    // skipped as well.
    if (!applies) return;
    if (strcmp(element, "Registers") == 0)
        ctx.inRegisters = true;
    else if (strcmp(element, "Vectors") == 0)
        ctx.inVectors = true;
    else if (ctx.inRegisters && strcmp(element, "Register8") == 0)
        ctx.registerType = RegByte, ctx.state = StateRegister;
    else if (ctx.inRegisters && strcmp(element, "Register16") == 0)
        ctx.registerType = RegWord, ctx.state = StateRegister;
    else if (ctx.inRegisters && strcmp(element, "Register32") == 0)
        ctx.registerType = RegLong, ctx.state = StateRegister;
    else if (ctx.inVectors && strcmp(element, "Vector") == 0)
        ctx.state = StateVector;
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length) {
    XmlContext& ctx = *static_cast<XmlContext*>(data);
    // Expat may deliver one text in several pieces, so they are appended. With 20 bytes held and
    // 15 arriving, 9 are taken; the size test also keeps the subtraction below from wrapping.
    if (ctx.state == StateNone || ctx.text.size() >= TextLimit) return;
    ctx.text.append(text, std::min(size_t(length), TextLimit - ctx.text.size()));
}

// Entries are added at the end tag because only then is the text complete.
void XMLCALL EndElement(void* data, const XML_Char* element) {
    XmlContext& ctx = *static_cast<XmlContext*>(data);
    if (strcmp(element, "Attribute") == 0 && ctx.attributes) {
        ctx.attributes->Add({ctx.text, ctx.nextBit});
        ctx.nextBit <<= 1;
    } else if (ctx.state == StateTarget) {
        ctx.selectedTarget = ctx.text;
        // The target's own attributes become features, so later elements that ask for them apply.
        ctx.features |= ctx.attrMask;
    } else if (strcmp(element, "Registers") == 0) {
        ctx.inRegisters = false;
    } else if (strcmp(element, "Vectors") == 0) {
        ctx.inVectors = false;
    }
    if (ctx.state == StateRegister) {
        RegisterEntry* reg =
            ctx.registers->Add({ctx.text, ctx.registerType, ctx.value, ctx.alias, nullptr});
        // An entry that Add returns with a different alias is not queued.
        if (!ctx.alias.empty() && reg->alias == ctx.alias) ctx.aliased.push_back(reg);
    } else if (ctx.state == StateVector && !ctx.name.empty()) {
        ctx.vectors->Add({ctx.text, ctx.value, ctx.name});
    }
    ctx.text.clear();
    ctx.state = StateNone;
    ctx.depth--;
}

// Follows a register's alias names to the register without one. A name that is not in
// the table ends the walk at the last register found; a name met twice (a cycle) ends
// it too, so a cyclic file cannot hang the reader.
void ResolveAlias(const RegisterTable& registers, RegisterEntry& reg) {
    // With A aliased to B and B to C, A is linked to C. The register's own name is in the list
    // from the start, so an alias to itself ends at once with a null link.
    std::vector<std::string> seen{FoldName(reg.name.c_str())};
    const RegisterEntry* last = &reg;
    while (!last->alias.empty()) {
        std::string key = FoldName(last->alias.c_str());
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) break;
        seen.push_back(key);
        const RegisterEntry* next = registers.Find(last->alias.c_str());
        if (!next) break;
        last = next;
    }
    reg.link = last == &reg ? nullptr : last;
}

// A unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
struct ParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
}  // namespace

// Both tables exist after any call, even when there is no file to read, which counts as success.
// On failure deviceFileProblem holds the message, and entries read before a malformed spot stay in
// the tables.
bool Processor::ReadDeviceXml(const char* directory) {
    if (!registers) registers = std::make_unique<RegisterTable>();
    if (!vectors) vectors = std::make_unique<VectorTable>();
    deviceFileProblem.clear();
    if (!directory || !xmlFileName || !targetName) return true;
    // No separator is put after includeDir, so it must end in its own slash: "d", "inc/" and "x"
    // give "d/inc/x.xml".
    std::string path =
        std::string(directory) + "/" + (includeDir ? includeDir : "") + xmlFileName + ".xml";
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "r"));
    if (!file) {
        deviceFileProblem =
            "cannot open the device description file \"" + path + "\": " + strerror(errno);
        return false;
    }
    // The built-in names are added only when the table is created, so a second read does not add
    // them again.
    if (!attributes) {
        attributes = std::make_unique<AttributeTable>();
        for (const AttributeEntry& entry : BuiltInAttributes) attributes->Add(entry);
    }
    XmlContext ctx;
    ctx.targetName = targetName;
    ctx.registers = registers.get();
    ctx.vectors = vectors.get();
    ctx.attributes = attributes.get();
    ctx.features = features;
    ctx.pinCount = packagePinCount;
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    XML_SetUserData(parser.get(), &ctx);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);
    XML_SetCharacterDataHandler(parser.get(), CharacterData);
    char chunk[1000];
    bool done = false;
    while (!done) {
        size_t n = fread(chunk, 1, sizeof chunk, file.get());
        // A short read marks the last chunk. A file of exactly 1000 bytes takes a second pass with
        // 0 bytes, which tells expat that the input is complete.
        done = n < sizeof chunk;
        if (XML_Parse(parser.get(), chunk, int(n), done) == XML_STATUS_ERROR) {
            deviceFileProblem = "the device description file \"" + path + "\" is malformed (line " +
                                std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                                XML_ErrorString(XML_GetErrorCode(parser.get())) + ")";
            break;
        }
    }
    for (RegisterEntry* reg : ctx.aliased) ResolveAlias(*registers, *reg);
    return deviceFileProblem.empty();
}
