// The macro scanner: Define elements for the literal macros of a macro dump.
#pragma once

#include <cstdint>
#include <string>

// What the token scanner found. Unfit: a literal that no element can carry (an integer
// beyond 64 bits, a string too long).
enum class TokenKind { End, Other, Identifier, Integer, Float, Character, String, Unfit };

struct Token {
    TokenKind kind = TokenKind::End;
    // identifier, number in decimal or as written, escaped string, or why a literal is unfit
    std::string value;
};

// Reads one escape after a backslash (pos points behind it); false for a bad escape.
bool ParseEscape(const char*& pos, uint32_t& value);

// Reads the token at pos (white space first skipped) and moves pos behind it; a number's
// type suffix is passed over but is not part of its value.
Token ScanToken(const char*& pos);

// What becomes of a macro body: an element, nothing (not one single literal), or nothing
// with a warning (a literal that no element can carry).
enum class DefineKind { Element, NotLiteral, LeftOut };

// The type letter and value text of the Define element for a macro body; for a body
// left out, value tells why.
DefineKind DefineOf(const char* body, const char*& type, std::string& value);

// Inserts a Define element for each literal macro that the dump defines after the
// "__vandrel" marker just before the closing line of the XML file, and warns on standard
// error of each literal macro left out. 0 on success, else 1.
int AppendDefines(const char* xmlFile, const char* macroDump);
