#pragma once
// Depth-carrying forms of the recursive readers. The public members start at depth 0; nested
// arrays and dictionaries go one level deeper and fail beyond kMaxSyntaxNesting.
#include <optional>
#include <string_view>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace quirelet::pdf_syntax::detail {

bool skip_object(SyntaxReader& reader, bool in_content_stream, int depth) noexcept;
bool skip_array(SyntaxReader& reader, bool in_content_stream, int depth) noexcept;
bool skip_dict(SyntaxReader& reader, bool in_content_stream, int depth) noexcept;
// Passes over one dictionary value or array element: outside content streams a reference is
// tried first, then any object from the same start.
bool skip_value(SyntaxReader& reader, bool in_content_stream, int depth) noexcept;
// Steps over the run of regular bytes at the position (possibly empty).
void skip_regular_run(SyntaxReader& reader) noexcept;

std::optional<SyntaxObject> read_object(SyntaxReader& reader, const SyntaxContext& context, int depth);
std::optional<SyntaxDict> read_dict(SyntaxReader& reader, const SyntaxContext& context, std::string_view open,
                                    std::string_view close, int depth);
std::optional<SyntaxStream> read_stream(SyntaxReader& reader, const SyntaxContext& context, int depth);
// The part of a stream after its dictionary, with the reader just after the dictionary's ">>".
// Lets a caller that already holds the dictionary go on without reading it a second time.
std::optional<SyntaxStream> finish_stream(SyntaxReader& reader, SyntaxDict dict);

}  // namespace quirelet::pdf_syntax::detail
