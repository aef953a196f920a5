/*
 * Carries out the redaction marks of a document and then checks the result. The marks and the
 * widget owners are read once; each marked page then has its content rewritten and its covered
 * annotations taken off, and the fields noted on the way are deleted. Overlays are drawn next, and
 * a count-only walk over the stored pages has to find nothing before the document is marked as
 * sanitized. Each stage stores its page in the document and the next one looks it up again, so
 * stages hand work on through the document itself.
 */
#include "quirelet/redact/apply.hpp"

#include <algorithm>
#include <set>
#include <span>

#include "field_removal.hpp"
#include "object_access.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/rewrite.hpp"
#include "quirelet/redact/structure_cleanup.hpp"

namespace quirelet::redact {
namespace {

// Applies to each decoded stream by itself, not to the page: 1 << 30 is 1,073,741,824 bytes.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// Ties a widget to its field by full name, because delete_field looks fields up by name. A field
// with three widgets gives three entries with the same name.
struct WidgetOwner {
  cos::ObjectId widget;
  std::string field;
};

// One (widget, field name) pair per widget of every field, in field and widget order.
std::vector<WidgetOwner> list_widget_fields(std::span<const forms::FormField> fields) {
  std::vector<WidgetOwner> owners;
  for (const forms::FormField& field : fields) {
    for (const forms::FieldWidget& widget : field.widgets) owners.push_back({widget.id, field.name});
  }
  return owners;
}

// Yields a separate dictionary, empty when the page has no usable Resources, so rewrite_page can
// edit it freely and store it on the page.
cos::CosDictionary page_resources(const cos::CosDocument& document, const cos::CosDictionary& page) {
  const cos::CosObject* value = page.get("Resources");
  if (value == nullptr) return {};
  return detail::dictionary_from_value(document, *value).value_or(cos::CosDictionary{});
}

// Flattens the marks without merging them: one mark with two rectangles and one with three give
// five, even where they overlap.
std::vector<Rect> page_rects(std::span<const RedactionArea> marks) {
  std::vector<Rect> rects;
  for (const RedactionArea& mark : marks) rects.insert(rects.end(), mark.rects.begin(), mark.rects.end());
  return rects;
}

// Walks the page tree afresh on each call, so the entry reflects what earlier stages stored. The
// index counts from zero and the error from one: index 5 in a five-page document reports page 6.
std::expected<pagetree::PageEntry, RedactError> page_entry(const cos::CosDocument& document, std::uint64_t index) {
  std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  if (index >= pages.size()) return std::unexpected(RedactError::unreadable_content(index + 1));
  return std::move(pages[index]);
}

std::vector<std::uint8_t> joined_parts(std::span<const std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> joined;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // The line feed keeps the last token of one stream from running into the first of the next:
    // "q" and "Q" become two operators, not "qQ". Empty parts get their separator too.
    if (k != 0) joined.push_back('\n');
    joined.insert(joined.end(), parts[k].begin(), parts[k].end());
  }
  return joined;
}

// The page as just stored is read back, so the structure tree is compared with what the saved
// file will draw.
std::expected<void, RedactError> clean_page_structure(cos::CosDocument& document, const pagetree::PageEntry& entry,
                                                      std::uint64_t index,
                                                      std::span<const std::vector<std::uint8_t>> before) {
  // The entry was taken before the rewrite and still names the old streams, so the page is fetched
  // again by its number.
  const cos::ObjectRef stored = document.get_object(entry.id.number);
  const cos::CosDictionary* stored_dict = stored ? stored->dictionary_of() : nullptr;
  auto after = read_page_contents(document, stored_dict ? *stored_dict : cos::CosDictionary{}, index);
  if (!after) return std::unexpected(after.error());
  return clean_structure_tree(document, entry.id, joined_parts(before), joined_parts(after->parts));
}

// Replaces the page's content streams with new objects, brings the XObject resources in line,
// stores the page and then cleans the structure tree. The old stream objects are not altered, so
// another page that shares one keeps its content.
std::expected<void, RedactError> rewrite_page(cos::CosDocument& document, std::uint64_t index,
                                              std::span<const Rect> rects) {
  auto entry = page_entry(document, index);
  if (!entry) return std::unexpected(entry.error());
  auto contents = read_page_contents(document, entry->dict, index);
  if (!contents) return std::unexpected(contents.error());
  cos::CosDictionary resources = page_resources(document, entry->dict);
  ContentRewriteContext context;
  context.areas.assign(rects.begin(), rects.end());
  const ContentRewriteResult result =
      rewrite_content_for_redaction(document, context, contents->parts, resources, Matrix{});
  bool replaced = false;
  for (std::size_t k = 0; k < result.streams.size(); ++k) {
    // A stream the rewriter left alone is still written again from what was read of it: bytes
    // our reading skipped (damage, a filter that only partly decoded) may be text to a more
    // lenient reader, and nothing that was not checked may stay on a redacted page.
    const std::vector<std::uint8_t> bytes =
        result.streams[k] ? *result.streams[k] : content::write_content(content::parse_content(contents->parts[k]));
    // The other keys of the old stream dictionary carry over. Length described the old encoded
    // bytes and has to go. A null entry has no dictionary to copy and gets an empty one.
    cos::CosDictionary dict;
    const cos::ObjectRef held = document.resolve(contents->entries[k]);
    if (held != nullptr && held->as_stream() != nullptr) dict = held->as_stream()->dict.clone();
    dict.remove("Length");
    dict.remove("QZAdded");
    const cos::ObjectId id =
        detail::add_object(document, cos::CosObject(cos::CosStream::new_flate(std::move(dict), bytes)));
    // Only entries changes here; parts keeps the bytes from before the rewrite, which the
    // structure cleanup needs at the end.
    contents->entries[k] = cos::CosObject(id);
    replaced = true;
  }
  const bool xobjects_changed = !result.added_xobjects.empty() || !result.retired_xobjects.empty();
  if (xobjects_changed) {
    cos::CosDictionary xobjects = detail::resource_subdictionary(document, resources, "XObject");
    // Retired names go before the new ones are entered. In the other order, a name present in both
    // lists would lose its new object.
    for (const std::string& name : result.retired_xobjects) xobjects.remove(name);
    for (const auto& [name, id] : result.added_xobjects) xobjects.set(name, cos::CosObject(id));
    resources.set("XObject", cos::CosObject(std::move(xobjects)));
  }
  // Every stream read was replaced above, so this return is reached only for a page without
  // content streams whose XObjects did not change either.
  if (!replaced && !xobjects_changed) return {};
  cos::CosObject page = *document.get_object(entry->id.number);
  cos::CosDictionary* dict = detail::dictionary_of(page);
  if (dict == nullptr) return std::unexpected(RedactError::from_cos(cos::CosError::not_dictionary(entry->id)));
  // Contents becomes an array even when the page held a single stream reference.
  dict->set("Contents", cos::CosObject(std::move(contents->entries)));
  dict->set("Resources", cos::CosObject(std::move(resources)));
  detail::set_object(document, entry->id, std::move(page));
  // The page has to be stored by now, because the cleanup reads the new content back from the
  // document.
  return clean_page_structure(document, *entry, index, contents->parts);
}

// Removes the page's marks, the annotations under the rectangles and their pop-ups, and notes
// the fields whose widgets lay there.
std::expected<void, RedactError> remove_page_annotations(cos::CosDocument& document, std::uint64_t index,
                                                         std::span<const RedactionArea> marks,
                                                         std::span<const Rect> rects,
                                                         std::span<const WidgetOwner> owners,
                                                         std::vector<std::string>& fields_to_delete) {
  auto entry = page_entry(document, index);
  if (!entry) return std::unexpected(entry.error());
  cos::CosObject page = *document.get_object(entry->id.number);
  cos::CosDictionary* dict = detail::dictionary_of(page);
  if (dict == nullptr) return std::unexpected(RedactError::from_cos(cos::CosError::not_dictionary(entry->id)));
  const cos::CosArray items = page_annotation_items(document, *dict);
  std::vector<cos::ObjectId> removal;
  for (const cos::CosObject& item : items) {
    const cos::ObjectId* ref = item.as_reference();
    if (ref == nullptr) continue;
    const cos::ObjectRef object = document.get_object(ref->number);
    const cos::CosDictionary* annot = object ? object->dictionary_of() : nullptr;
    if (annot == nullptr) continue;
    const auto subtype = annot->get_name("Subtype");
    // A pop-up is never picked by its own rectangle; the ids gathered in this loop are what
    // annotation_items_without goes by.
    if (subtype == "Popup") continue;
    if (subtype == "Redact") {
      // Only the marks being applied go. A Redact annotation outside this selection stays, even if
      // it lies under one of the rectangles.
      if (std::ranges::any_of(marks, [&](const RedactionArea& m) { return m.annotation_id == *ref; }))
        removal.push_back(*ref);
      continue;
    }
    const auto rect = rect_from_value(document, annot->get("Rect"));
    // Any overlap is enough, but it is strict: an annotation spanning x 100 to 200 stays beside an
    // area spanning 200 to 300, and goes if it reaches 201 at the same height.
    if (!rect || !std::ranges::any_of(rects, [&](const Rect& a) { return rects_overlap(*rect, a); })) continue;
    removal.push_back(*ref);
    if (subtype != "Widget") continue;
    for (const WidgetOwner& owner : owners) {
      // The list is shared by all pages, so a field with several covered widgets is noted once.
      // Deletion waits until every page is done, as it touches other pages too.
      if (owner.widget == *ref && std::ranges::find(fields_to_delete, owner.field) == fields_to_delete.end())
        fields_to_delete.push_back(owner.field);
    }
  }
  cos::CosArray kept = detail::annotation_items_without(document, items, removal);
  if (kept.empty()) {
    // An empty list is dropped with its key instead of being stored as an empty array.
    dict->remove("Annots");
  } else {
    dict->set("Annots", cos::CosObject(std::move(kept)));
  }
  detail::set_object(document, entry->id, std::move(page));
  return {};
}

bool is_overlay_stream(const cos::CosDocument& document, const cos::CosObject& entry) {
  const cos::ObjectRef held = document.resolve(entry);
  const cos::CosDictionary* dict = held ? held->dictionary_of() : nullptr;
  return dict != nullptr && dict->get_name("QZMark") == "Redaction";
}

// The decoded parts of the page's content streams, the overlays the redaction drew left out.
std::vector<std::vector<std::uint8_t>> skip_overlay_streams(const cos::CosDocument& document, PageContents contents) {
  std::vector<std::vector<std::uint8_t>> parts;
  // entries and parts run in parallel, so the dictionary at k tells whether the bytes at k belong
  // to an overlay. Glyphs in an overlay would otherwise be counted as leftovers of the page.
  for (std::size_t k = 0; k < contents.entries.size(); ++k) {
    if (!is_overlay_stream(document, contents.entries[k])) parts.push_back(std::move(contents.parts[k]));
  }
  return parts;
}

// Reads the page back from the document and walks it with a fresh context, so the count rests on
// what was stored and not on what the rewrite reported.
std::expected<std::uint64_t, RedactError> count_remaining(cos::CosDocument& document, std::uint64_t index,
                                                          std::span<const Rect> rects) {
  auto entry = page_entry(document, index);
  if (!entry) return std::unexpected(entry.error());
  auto contents = read_page_contents(document, entry->dict, index);
  if (!contents) return std::unexpected(contents.error());
  const std::vector<std::vector<std::uint8_t>> parts = skip_overlay_streams(document, std::move(*contents));
  ContentRewriteContext context;
  context.areas.assign(rects.begin(), rects.end());
  context.count_only = true;
  return rewrite_content_for_redaction(document, context, parts, page_resources(document, entry->dict), Matrix{})
      .found_count;
}

}  // namespace

// Fills entries and parts with matching indexes, which the callers rely on. A page without
// Contents gives two empty lists; one stream that cannot be decoded fails the whole page.
std::expected<PageContents, RedactError> read_page_contents(const cos::CosDocument& document,
                                                            const cos::CosDictionary& page, std::uint64_t page_index) {
  PageContents out;
  const cos::CosObject* value = page.get("Contents");
  if (value == nullptr) return out;
  const cos::ObjectRef held = document.resolve(*value);
  if (held != nullptr && held->as_array() != nullptr) {
    out.entries = *held->as_array();
  } else {
    out.entries.push_back(*value);
  }
  for (const cos::CosObject& entry : out.entries) {
    const cos::ObjectRef object = document.resolve(entry);
    if (object == nullptr || object->is_null()) {
      // A missing stream still takes a slot, so that later parts keep the index of their entry.
      out.parts.emplace_back();
      continue;
    }
    const cos::CosStream* stream = object->as_stream();
    if (stream == nullptr) return std::unexpected(RedactError::unreadable_content(page_index + 1));
    auto decoded = stream->decode(kDecodeLimit);
    if (!decoded) return std::unexpected(RedactError::unreadable_content(page_index + 1));
    out.parts.push_back(std::move(*decoded));
  }
  return out;
}

std::expected<void, RedactError> apply_redactions(cos::CosDocument& document,
                                                  const std::optional<std::vector<std::uint64_t>>& pages) {
  // Kept in memory for the whole run: the mark annotations leave the pages in the first loop, yet
  // the overlay and the count still need their rectangles.
  std::vector<RedactionArea> marks = read_redaction_areas(document);
  if (pages) {
    // Page indexes count from zero. No list means all pages, while an empty list selects nothing
    // and ends in the no-marks error.
    std::erase_if(marks,
                  [&](const RedactionArea& m) { return std::ranges::find(*pages, m.page_index) == pages->end(); });
  }
  if (marks.empty()) return std::unexpected(RedactError::no_marks());
  // A set visits each page once and in ascending order, however many marks it carries.
  std::set<std::uint64_t> page_set;
  for (const RedactionArea& mark : marks) page_set.insert(mark.page_index);
  const std::vector<WidgetOwner> owners = list_widget_fields(forms::collect_fields(document));
  const auto marks_of = [&](std::uint64_t page) {
    std::vector<RedactionArea> selected;
    for (const RedactionArea& mark : marks) {
      if (mark.page_index == page) selected.push_back(mark);
    }
    return selected;
  };
  std::vector<std::string> fields_to_delete;
  for (const std::uint64_t page : page_set) {
    const std::vector<RedactionArea> selected = marks_of(page);
    const std::vector<Rect> rects = page_rects(selected);
    // An error at any stage returns at once, with the changes made so far still in the document.
    if (auto done = rewrite_page(document, page, rects); !done) return done;
    if (auto done = remove_page_annotations(document, page, selected, rects, owners, fields_to_delete); !done)
      return done;
  }
  for (const std::string& name : fields_to_delete) {
    if (auto done = detail::delete_field(document, name); !done) return done;
  }
  // Overlays come after all rewriting, since a rewrite would treat them as page content under the
  // areas.
  for (const std::uint64_t page : page_set) {
    const std::vector<RedactionArea> selected = marks_of(page);
    if (auto done = draw_redaction_overlay(document, page, selected); !done) return done;
  }
  std::uint64_t total = 0;
  for (const std::uint64_t page : page_set) {
    const auto found = count_remaining(document, page, page_rects(marks_of(page)));
    if (!found) return std::unexpected(found.error());
    // Pages are added up before judging: two finds on one page and three on another report five.
    total += *found;
  }
  if (total != 0) return std::unexpected(RedactError::not_verified(total));
  document.mark_content_sanitized();
  return {};
}

}  // namespace quirelet::redact
