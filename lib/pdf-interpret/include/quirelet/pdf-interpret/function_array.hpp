#pragma once
// Loading the functions of an array (a shading's "Function" array) one element at a time.
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-syntax/array.hpp"

namespace quirelet::pdf_interpret {

// The next element loaded as a function, each with a load guard and budget of its own. Null at
// the end of the array; null with `failed` set when an element does not load, after which the
// caller has no function list at all.
[[nodiscard]] SharedFunction load_next_function(pdf_syntax::SyntaxArrayIter& iter, bool& failed);

}  // namespace quirelet::pdf_interpret
