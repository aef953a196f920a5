#pragma once
// What the rows of the side panels say: search result snippets and the summary line, signature
// rows in their order with their titles, form fields in tab order with their value and hover
// texts. Plain functions of the document's records, so the panels only draw.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/forms/field_model.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/sign/signature_report.hpp"

namespace quirelet::gui {

// A result's text: up to 36 characters before and after the match, white space collapsed.
struct SearchSnippet {
  std::string before;  // "…" + text + " "
  std::string match;
  std::string after;  // " " + text + "…"
};
[[nodiscard]] SearchSnippet search_snippet(const render::PageText& text, std::uint64_t first, std::uint64_t end);

// The Search panel's summary line for a document of `page_count` pages.
[[nodiscard]] std::string search_summary(std::string_view query, std::size_t results, std::uint64_t searched,
                                         std::uint64_t page_count);

// The signature reports in the order the panel lists them: signed ones first, each group by
// ascending revision.
[[nodiscard]] std::vector<const sign::SignatureReport*> ordered_signatures(
    std::span<const sign::SignatureReport> reports);
// "Rev. {revision}: {word} by {signer}" or "Unsigned signature field: {name}".
[[nodiscard]] std::string signature_title(const sign::SignatureReport& report);

enum class SignatureLook : std::uint8_t { Valid, Problems, Invalid, Empty };
[[nodiscard]] SignatureLook signature_look(const sign::SignatureReport& report);

// Whether field `a`, at tab position `a_position`, is listed before `b`: unplaced fields first,
// then by page, then by tab position.
[[nodiscard]] bool field_tab_order_less(const render::FieldSummary& a, std::uint64_t a_position,
                                        const render::FieldSummary& b, std::uint64_t b_position);

// The fields in the order the Fields panel lists them: unplaced first, then by page, then by
// their widgets' smallest tab position; equal fields keep the inspection's order.
[[nodiscard]] std::vector<const render::FieldSummary*> fields_in_tab_order(std::span<const render::FieldSummary> fields,
                                                                           std::span<const forms::FormField> model);
// The value as a row shows it: at most 18 characters, longer ones cut to 17 and "…".
[[nodiscard]] std::string short_field_value(std::string_view value);
// The value a field's row shows: shortened, and for a password field a fixed mask, never the
// secret itself.
[[nodiscard]] std::string listed_field_value(const render::FieldSummary& field,
                                             std::span<const forms::FormField> model);
// "{kind} field", " — " and the alternate name, and the line about JavaScript actions.
[[nodiscard]] std::string field_hover_text(const render::FieldSummary& field);
[[nodiscard]] std::string_view field_kind_name(std::optional<render::FieldKind> kind);

}  // namespace quirelet::gui
