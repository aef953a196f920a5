/*
 * Chooses the bytes a page is drawn from: the file's own, or a rebuilt copy when form fields or
 * comments need appearances the file does not supply. The choice is made for the whole document or
 * for one page, using tests on the syntax already parsed. Only when a test asks for it is the file
 * loaded a second time and the copy built, as that is the costly step. A file that was not parsed
 * or does not load is shown from its own bytes.
 */
#include "quirelet/engine/display_bytes.hpp"

#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {
namespace {

// 1ULL << 30 is 1,073,741,824, or one GiB, given to the loader as its limit.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

}  // namespace

// A missing catalog, form dictionary or NeedAppearances entry each counts as "no". The
// cross-reference data is read without a test, so the document must have it.
bool asks_for_field_appearances(const pdf_syntax::SyntaxDocument& parsed) {
  const auto catalog = parsed.context().resolve_dict(parsed.xref()->root_id);
  if (!catalog) return false;
  const auto form = catalog->get_dict("AcroForm");
  return form && form->get_bool("NeedAppearances").value_or(false);
}

base::SharedBytes display_bytes(const base::SharedBytes& file_bytes, const std::optional<std::string>& password) {
  // Whatever goes wrong here, the page can still be drawn as the file has it.
  auto loaded = cos::load_document(file_bytes, base::optional_byte_view(password), kDecodeLimit);
  if (!loaded) return file_bytes;
  return build_render_source(OpeningStages{}, std::optional<cos::CosDocument>(std::move(*loaded)), file_bytes);
}

// The form flag is tested first because it settles the question without walking the pages. After
// that, the first page with a comment lacking its appearance is enough to switch the whole
// document to the rebuilt bytes.
base::SharedBytes shown_bytes(const render::RenderDocument& opened, const base::SharedBytes& file_bytes,
                              const std::optional<std::string>& password) {
  if (!opened.parsed()) return file_bytes;
  const pdf_syntax::SyntaxDocument& parsed = *opened.parsed();
  if (asks_for_field_appearances(parsed)) return display_bytes(file_bytes, password);
  for (std::uint64_t index = 0; index < parsed.pages().size(); ++index) {
    if (page_lacks_comment_appearances(parsed, index)) return display_bytes(file_bytes, password);
  }
  return file_bytes;
}

bool page_holds_fields(const pdf_syntax::SyntaxDocument& parsed, std::uint64_t index) {
  const pdf_syntax::SyntaxPage* page = parsed.page_at(index);
  // A page that cannot be found counts as holding fields, which leaves the decision to the
  // document's form flag. The comment test below answers "no" for the same page.
  if (page == nullptr) return true;
  const auto annots = page->dict().get_array("Annots");
  if (!annots) return false;
  // The annotation pass stops at the first element that is no dictionary: nothing after it shows.
  auto it = annots->iter();
  while (const auto annotation = it.next_dict()) {
    const auto subtype = annotation->get_name("Subtype");
    // Any one of these signs is enough, so a field is also recognised when its annotation has no
    // Widget subtype.
    if ((subtype && *subtype == std::string_view("Widget")) || annotation->contains_key("FT") ||
        annotation->contains_key("Parent") || annotation->contains_key("Kids"))
      return true;
  }
  return false;
}

// Looks for one comment that has no normal appearance. Widgets are left to the field test, links
// and popups are passed over, and so is an annotation without a subtype.
bool page_lacks_comment_appearances(const pdf_syntax::SyntaxDocument& parsed, std::uint64_t index) {
  const pdf_syntax::SyntaxPage* page = parsed.page_at(index);
  if (page == nullptr) return false;
  const auto annots = page->dict().get_array("Annots");
  if (!annots) return false;
  auto it = annots->iter();
  while (const auto annotation = it.next_dict()) {
    const auto subtype = annotation->get_name("Subtype");
    if (!subtype) continue;
    if (*subtype == std::string_view("Widget") || *subtype == std::string_view("Link") ||
        *subtype == std::string_view("Popup"))
      continue;
    const auto appearance = annotation->get_dict("AP");
    // An appearance dictionary alone is not enough: one that holds only a rollover or pressed look
    // has no N entry and counts as lacking.
    if (!appearance || !appearance->contains_key("N")) return true;
  }
  return false;
}

base::SharedBytes shown_page_bytes(const render::RenderDocument& opened, const base::SharedBytes& file_bytes,
                                   const std::optional<std::string>& password, std::uint64_t index) {
  if (!opened.parsed()) return file_bytes;
  const pdf_syntax::SyntaxDocument& parsed = *opened.parsed();
  // Both must hold: a page without fields keeps the file's bytes even if the form flag is set,
  // unless one of its comments lacks an appearance. The page is tested first, so the form is
  // looked up only when needed.
  const bool fields = page_holds_fields(parsed, index) && asks_for_field_appearances(parsed);
  if (!fields && !page_lacks_comment_appearances(parsed, index)) return file_bytes;
  return display_bytes(file_bytes, password);
}

}  // namespace quirelet::engine
