// Laying a form out again after its scripts changed its data, presence or access: the fields
// the earlier layout generated give way to the new ones.
#include "cos_access.hpp"
#include "layout_notes.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/layout.hpp"
#include "quirelet/xfa/layout_driver.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/pdf_writer.hpp"

namespace quirelet::xfa {

namespace {

// Whether the element refers to a field that an earlier layout generated.
bool is_generated_field(const cos::CosDocument& document, const cos::CosObject& element) {
  // An element written directly into the array has no object number to look up, so it counts as
  // not generated and is kept.
  const cos::ObjectId* ref = element.as_reference();
  if (ref == nullptr) return false;
  const cos::ObjectRef field = document.get_object(ref->number);
  const cos::CosDictionary* dict = field ? field->dictionary_of() : nullptr;
  // The QZSom key is the mark that tells a generated field from one the form already had; a
  // reference that leads to no dictionary is kept too.
  return dict != nullptr && dict->contains("QZSom");
}

// Only the top level of Fields is looked at: generated fields hang there, never below.
std::expected<void, XfaError> remove_generated_fields(cos::CosDocument& document, cos::ObjectId root) {
  auto form = find_acroform(document);
  if (!form) return {};
  const detail::Held old_fields = detail::resolve_entry(document, form->dictionary, "Fields");
  cos::CosArray kept;
  if (const cos::CosArray* fields = old_fields->as_array()) {
    for (const cos::CosObject& element : *fields) {
      if (!is_generated_field(document, element)) kept.push_back(element);
    }
  }
  // Fields is written back even when the old entry was no array; it then becomes an empty one.
  form->dictionary.set("Fields", cos::CosObject(std::move(kept)));
  // An indirect form dictionary is stored again under its own id, so references to it still hold;
  // a direct one has to be put back through the catalog.
  if (form->indirect) {
    document.set_object(form->id, cos::CosObject(std::move(form->dictionary)));
    return {};
  }
  return store_acroform_in_catalog(document, root, std::move(form->dictionary));
}

}  // namespace

// The new layout is computed in full before the document is touched, so a layout that fails or
// yields no pages leaves the old fields in place.
std::expected<XfaLayoutOutcome, XfaError> relayout_xfa_form(cos::CosDocument& document,
                                                            const XfaTemplate& xfa_template) {
  auto packets = read_xfa_packets(document);
  if (!packets) return std::unexpected(std::move(packets.error()));
  if (!*packets) return std::unexpected(XfaError::NotXfa{});
  const std::string& text = (*packets)->xml;
  // A form without datasets is still laid out; the layout then gets a null data pointer.
  const std::optional<XfaDataTree> data = parse_xfa_datasets(text);
  const XfaTemplate overridden = template_with_overrides(xfa_template, read_xfa_overrides(document));
  auto laid_out = layout_template_pages(overridden, data ? &*data : nullptr);
  if (!laid_out) return std::unexpected(std::move(laid_out.error()));
  if (laid_out->pages.empty()) return std::unexpected(XfaError::Template{"the template laid out to no pages"});
  const auto root = document.trailer().get_reference("Root");
  if (!root) return std::unexpected(XfaError::NotXfa{});
  // Removal has to come before writing, because the fields that the writer adds would otherwise
  // join the old ones in Fields.
  if (auto removed = remove_generated_fields(document, *root); !removed) return std::unexpected(removed.error());
  auto summary = XfaWritePdf(document, laid_out->pages);
  if (!summary) return std::unexpected(std::move(summary.error()));
  std::vector<std::string> notes = std::move(laid_out->notes);
  // Layout notes come first and writer warnings after them, and neighbours that repeat are dropped
  // across the joined list.
  notes.insert(notes.end(), summary->warnings.begin(), summary->warnings.end());
  return XfaLayoutOutcome{without_repeated_neighbours(std::move(notes)), summary->pages, summary->fields, text.size()};
}

}  // namespace quirelet::xfa
