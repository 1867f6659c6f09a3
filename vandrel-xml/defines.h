// The macro scanner: Define elements for the literal macros of a macro dump.
#pragma once

#include <cstdint>
#include <string>

// What the token scanner found.
enum class TokenKind { End, Other, Identifier, Integer, Float, Character, String };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string value;  // identifier, number in decimal or as written, or escaped string
};

// Reads one escape after a backslash (pos points behind it); false for a bad escape.
bool ParseEscape(const char*& pos, uint32_t& value);

// Reads the token at pos (white space first skipped) and moves pos behind it; a number's
// type suffix is passed over but is not part of its value.
Token ScanToken(const char*& pos);

// The type letter and value text of the Define element for a macro body, or false when
// the body is not empty and is not one single literal.
bool DefineOf(const char* body, const char*& type, std::string& value);

// Inserts a Define element for each literal macro that the dump defines after the
// "__vandrel" marker just before the closing line of the XML file. 0 on success, else 1.
int AppendDefines(const char* xmlFile, const char* macroDump);
