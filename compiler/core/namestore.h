// The program's name store: the texts of names, kept once each for as long as the program
// runs. A large program names the same few thousand variables, procedures and blocks
// hundreds of thousands of times; the tokens, terms, symbols and blocks that hold a name
// share its one stored text instead of each holding a copy from the general heap.
// A stored text is never changed and never freed: whoever changes a name stores the new
// text.
#pragma once

#include <cstddef>

// The stored text equal to the first n characters of text (all of it for n < 0; null
// counts as empty): the same pointer for the same text, ending in a zero.
const char* StoreName(const char* text, int n = -1);

// Stores the text (allocated with malloc) and frees it; null stays null.
const char* StoreNameAndFree(char* text);
