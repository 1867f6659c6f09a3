// Tokenize: turns the text of a source reader into the tokens of the Vandrel and BasicX
// grammar. What a word or character means depends on the previous token, the directive
// being parsed, the language mode, the code type and the module's options.
#pragma once

#include <cstdint>

#include "compiler/front/tokens.h"

class Parser;
class SourceReader;

// The next token code; value receives its text or number (flags: TokenizeFlags).
int32_t Tokenize(TokenValue* value, Parser* parser, SourceReader* reader, uint32_t flags);
// Frees the texts and the list a token value holds.
void ReleaseTokenValue(TokenValue& value);
