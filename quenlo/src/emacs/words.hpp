#pragma once
// Word motions and case changes of the Emacs key map. All are pure functions of the
// insert-mode line; they test only the base character of each grapheme, so the
// combining marks travel with their grapheme and are never changed.
#include <functional>

#include "line_state.hpp"

namespace quenlo {

// Letters and numbers; everything else (the underscore too) separates words.
bool isWordChar(char32_t c);

// The cursor to the end of the next word (or of the word it is inside).
InsertMode wordRight(const InsertMode& s);
// The cursor to the start of the previous word (or of the word it is inside).
InsertMode wordLeft(const InsertMode& s);
// The cursor to the start of the previous word delimited by white space.
InsertMode bigWordLeft(const InsertMode& s);

using WordFunction = std::function<Graphemes(const Graphemes&)>;

// Skips the separators after the cursor, replaces the word that follows by f of it
// and leaves the cursor after the replacement.
InsertMode modifyWord(const WordFunction& f, const InsertMode& s);

// The first base character in upper case, the rest unchanged.
Graphemes capitalize(const Graphemes& word);
Graphemes upperCaseWord(const Graphemes& word);
Graphemes lowerCaseWord(const Graphemes& word);

}  // namespace quenlo
