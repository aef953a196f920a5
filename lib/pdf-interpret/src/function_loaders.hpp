#pragma once
// The per-kind readers behind PdfFunction::load; each gives the function its dictionary or
// stream describes, or none.
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_interpret {

[[nodiscard]] std::optional<PdfFunction> load_sampled_function(const pdf_syntax::SyntaxStream& stream);
[[nodiscard]] std::optional<PdfFunction> load_exponential_function(const SyntaxDict& dict);
// Sub-functions load at `depth`, sharing `guard`.
[[nodiscard]] std::optional<PdfFunction> load_stitching_function(const SyntaxDict& dict, FunctionLoadGuard& guard,
                                                                 std::uint32_t depth);
[[nodiscard]] std::optional<PdfFunction> load_postscript_function(const pdf_syntax::SyntaxStream& stream);

// The evaluations of the kinds other than the calculator's.
[[nodiscard]] std::optional<ColorComponents> evaluate_sampled(const PdfFunction& function, const Sampled& kind,
                                                              std::span<const float> inputs);
[[nodiscard]] std::optional<ColorComponents> evaluate_calculator(const PostScript& kind, std::span<const float> inputs);

}  // namespace quirelet::pdf_interpret
