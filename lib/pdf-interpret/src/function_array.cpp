/*
 * Reads one function per call from an array iterator; a null result with failed still false means
 * the array has ended.
 */
#include "quirelet/pdf-interpret/function_array.hpp"

namespace quirelet::pdf_interpret {

SharedFunction load_next_function(pdf_syntax::SyntaxArrayIter& iter, bool& failed) {
  if (failed || iter.at_end()) return nullptr;
  const std::optional<SyntaxObject> element = iter.next_object();
  SharedFunction function = element ? PdfFunction::from_object(*element) : nullptr;
  if (!function) failed = true;
  return function;
}

}  // namespace quirelet::pdf_interpret
