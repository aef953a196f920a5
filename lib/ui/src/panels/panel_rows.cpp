/*
 * Turns search matches, signature reports and form field records into the order and wording of
 * list rows. No state is kept between calls. The two ordering functions return pointers into the
 * caller's spans, so those records must outlive the returned lists. For fields,
 * fields_in_tab_order reduces the form model to one tab position per name and leaves the
 * comparison to field_tab_order_less, while listed_field_value looks up the same model by name to
 * choose between a mask and the text cut by short_field_value.
 */
#include "panels/panel_rows.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "quirelet/base/utf.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::uint64_t kSnippetContext = 36;

// Every run of white space as one space, trimmed at both ends.
std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool pending_space = false;
  base::for_each_code_point(text, [&](char32_t c) {
    if (base::is_unicode_white_space(c)) {
      // A space is only noted here and written when a further visible character arrives, so
      // trailing white space never reaches the output; with nothing written yet it is not even
      // noted. " a \n b " becomes "a b".
      pending_space = !out.empty();
      return;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    base::append_utf8(out, c);
  });
  return out;
}

}  // namespace

SearchSnippet search_snippet(const render::PageText& text, std::uint64_t first, std::uint64_t end) {
  const std::uint64_t size = text.size();
  // The end is clamped to the text first and the start to that end, so a range past the text or a
  // reversed one becomes an empty match.
  end = std::min(end, size);
  first = std::min(first, end);
  // The positions are unsigned, so at most `first` itself is subtracted: a match at 100 starts its
  // context at 64, one at 10 starts it at 0 instead of wrapping round.
  const std::uint64_t from = first - std::min(first, kSnippetContext);
  const std::uint64_t to = std::min(size, end + kSnippetContext);
  // Collapsing trims each part at both ends, so the spaces that separate the match from its
  // context are put back here.
  return {"…" + collapse_white_space(render::selected_text(text, from, first)) + " ",
          collapse_white_space(render::selected_text(text, first, end)),
          " " + collapse_white_space(render::selected_text(text, end, to)) + "…"};
}

std::string search_summary(std::string_view query, std::size_t results, std::uint64_t searched,
                           std::uint64_t page_count) {
  if (base::trim_unicode_white_space(query).empty()) return {};
  const std::string s = std::to_string(searched);
  const std::string p = std::to_string(page_count);
  // While pages remain, zero results is not yet an answer, so only the progress is shown. Once
  // every page is searched, zero goes through the plural text below.
  if (results == 0 && searched < page_count) {
    return ui::fill_placeholders(ui::tr("Searching… {s} of {p} pages"), {{"s", s}, {"p", p}});
  }
  // The count goes through the plural rules rather than two fixed texts: Russian or Czech need a
  // third form for counts such as 2 or 5, which "1 instance" / "{n} instances" cannot give.
  std::string line = ui::plural(ui::current_language(), results, "{n} instance", "{n} instances");
  if (searched < page_count) {
    line += ui::fill_placeholders(ui::tr(" (searching… {s} of {p} pages)"), {{"s", s}, {"p", p}});
  }
  return line;
}

std::vector<const sign::SignatureReport*> ordered_signatures(std::span<const sign::SignatureReport> reports) {
  std::vector<const sign::SignatureReport*> out;
  for (const auto& r : reports) out.push_back(&r);
  std::ranges::stable_sort(out, [](const sign::SignatureReport* a, const sign::SignatureReport* b) {
    // When just one of the two is signed, that one comes first. Signed 3, unsigned 0, signed 1 is
    // listed as signed 1, signed 3, unsigned 0.
    if (a->is_signed != b->is_signed) return a->is_signed;
    return a->revision < b->revision;
  });
  return out;
}

std::string signature_title(const sign::SignatureReport& report) {
  if (!report.is_signed) return "Unsigned signature field: " + report.field_name;
  const std::string signer = report.signer_name.value_or("an unknown signer");
  return "Rev. " + std::to_string(report.revision) + ": " + (report.certified ? "Certified" : "Signed") + " by " +
         signer;
}

SignatureLook signature_look(const sign::SignatureReport& report) {
  // Decided before the status is looked at, so an unsigned field is Empty whatever its status
  // says.
  if (!report.is_signed) return SignatureLook::Empty;
  switch (report.status) {
    case sign::SignatureStatus::Valid: return SignatureLook::Valid;
    case sign::SignatureStatus::Invalid: return SignatureLook::Invalid;
    default: return SignatureLook::Problems;
  }
}

bool field_tab_order_less(const render::FieldSummary& a, std::uint64_t a_position, const render::FieldSummary& b,
                          std::uint64_t b_position) {
  // After this test both fields have a page or neither has, so the dereferences below, reached
  // only when the pages differ, always find a value.
  if (a.page_index.has_value() != b.page_index.has_value()) return !a.page_index.has_value();
  if (a.page_index != b.page_index) return *a.page_index < *b.page_index;
  return a_position < b_position;
}

std::vector<const render::FieldSummary*> fields_in_tab_order(std::span<const render::FieldSummary> fields,
                                                             std::span<const forms::FormField> model) {
  std::map<std::string_view, std::uint64_t> positions;
  for (const forms::FormField& field : model) {
    std::uint64_t least = forms::kNoTabIndex;
    for (const auto& widget : field.widgets) least = std::min(least, widget.tab_index);
    // Several model entries may share a name; they merge into the smallest position. Entries with
    // widgets at 7 and 3, and at 5, give 3. The keys view the model's own names, which stay in
    // place during this call.
    auto [at, inserted] = positions.emplace(field.name, least);
    if (!inserted) at->second = std::min(at->second, least);
  }
  const auto position = [&](const render::FieldSummary& f) {
    const auto at = positions.find(f.name);
    return at == positions.end() ? forms::kNoTabIndex : at->second;
  };
  std::vector<const render::FieldSummary*> out;
  for (const auto& f : fields) out.push_back(&f);
  std::ranges::stable_sort(out, [&](const render::FieldSummary* a, const render::FieldSummary* b) {
    return field_tab_order_less(*a, position(*a), *b, position(*b));
  });
  return out;
}

std::string short_field_value(std::string_view text) {
  // The row holds one line: a multi-line text's line breaks (CR LF, CR or LF) read as spaces, or
  // its second line would run below the row.
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is dropped and its LF becomes the space, so the pair gives one space
    // and not two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    value += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
  }
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character, so its
    // offset is a place where the text can be cut without splitting one.
    if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  if (starts.size() <= 18) return value;
  // starts[17] is the offset of the 18th character, so 17 are kept and the ellipsis makes 18. A
  // value of exactly 18 was returned whole above.
  return value.substr(0, starts[17]) + "…";
}

std::string listed_field_value(const render::FieldSummary& field, std::span<const forms::FormField> model) {
  constexpr std::uint32_t kPasswordFlag = 0x2000;  // the text field's Password bit of /Ff
  if (!field.value) return {};
  // The page draws a password field's text as bullets; a list that named the secret in the clear
  // would give away what the page hides. The mask has a fixed length so that it does not tell the
  // secret's length either.
  const bool password = std::ranges::any_of(model, [&](const forms::FormField& f) {
    return f.name == field.name && f.kind == forms::FieldKind::Text && (f.flags & kPasswordFlag) != 0;
  });
  // An empty password stays empty, so the row still tells a filled field from a blank one.
  if (password) return field.value->empty() ? std::string() : std::string("••••••••");
  return short_field_value(*field.value);
}

std::string_view field_kind_name(std::optional<render::FieldKind> kind) {
  static constexpr std::string_view kNames[] = {"Text",  "CheckBox", "Radio",    "PushButton",
                                                "Combo", "List",     "Signature"};
  // The enumerator's number is the index, so the names must stay in the order of
  // render::FieldKind, and a new kind needs an entry here or the read runs past the array. A field
  // without a kind reads as Text.
  return kNames[static_cast<std::size_t>(kind.value_or(render::FieldKind::Text))];
}

std::string field_hover_text(const render::FieldSummary& field) {
  // The kind's name is translated by itself before it is filled in. The tooltip is appended
  // afterwards, so braces in it are not taken for placeholders.
  std::string text = ui::fill_placeholders(ui::tr("{kind} field"), {{"kind", ui::tr(field_kind_name(field.kind))}});
  if (field.tooltip) text += " — " + *field.tooltip;
  if (field.has_actions) text += "\n" + std::string(ui::tr("Has JavaScript actions (run in M6)"));
  return text;
}

}  // namespace quirelet::gui
