// The FDF file of an open document: flat field records in the catalog, one object per comment
// numbered from 2, and a cross-reference table.
#include <cstdio>
#include <map>

#include "comments.hpp"
#include "quirelet/cos/serialize.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/xfdf/writers.hpp"

namespace quirelet::xfdf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `source_id` has meaning only when `was_indirect` is set. `page_index` counts from 0.
struct FdfAnnotationEntry {
  cos::CosDictionary dictionary;
  bool was_indirect = false;
  cos::ObjectId source_id;
  std::size_t page_index = 0;
};

void append(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Goes through the object writer, so the text comes out as a PDF string object and not as raw
// bytes.
void append_text(Bytes& out, std::string_view text) {
  cos::write_object(cos::CosString::from_text(text), out);
}

// Writes one record per field with its full name in T, so no Kids are needed. Push buttons and
// signatures get no record.
void write_field_records(const cos::CosDocument& document, Bytes& out) {
  for (const forms::FormField& field : forms::collect_fields(document)) {
    if (field.kind == forms::FieldKind::PushButton || field.kind == forms::FieldKind::Signature) continue;
    append(out, "<< /T ");
    append_text(out, field.name);
    append(out, " /V ");
    if (field.kind == forms::FieldKind::CheckBox || field.kind == forms::FieldKind::Radio) {
      // The state of a check box or radio button is written as a name, not a string, and a field
      // without a value becomes Off.
      const std::string state = field.values.empty() ? "Off" : forms::name_bytes_from_text(field.values.front());
      cos::write_name(state, out);
    } else if (field.kind == forms::FieldKind::List && field.values.size() >= 2) {
      cos::CosArray values;
      for (const std::string& value : field.values) values.emplace_back(cos::CosString::from_text(value));
      cos::write_object(cos::CosObject(std::move(values)), out);
    } else {
      // A field without a value still gets a record, holding an empty string.
      append_text(out, field.values.empty() ? std::string() : field.values.front());
    }
    append(out, " >> ");
  }
}

// The order of the result, page by page and then by position in Annots, decides the object numbers
// in the FDF file.
std::vector<FdfAnnotationEntry> collect_comments(const cos::CosDocument& document) {
  std::vector<FdfAnnotationEntry> entries;
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  for (std::size_t index = 0; index < pages.size(); ++index) {
    const cos::CosObject* annots = pages[index].dict.get("Annots");
    if (annots == nullptr) continue;
    const cos::ObjectRef list = document.resolve(*annots);
    const cos::CosArray* array = list->as_array();
    if (array == nullptr) continue;
    for (const cos::CosObject& element : *array) {
      cos::ObjectRef object = std::make_shared<const cos::CosObject>(element);
      const cos::ObjectId* id = element.as_reference();
      if (id != nullptr) {
        auto loaded = document.load_object(id->number);
        // An object that can't be loaded is replaced by an empty one, which the dictionary test
        // below drops.
        object = loaded ? *loaded : std::make_shared<const cos::CosObject>();
      }
      const cos::CosDictionary* dict = object->dictionary_of();
      if (dict == nullptr) continue;
      const auto subtype = dict->get_name("Subtype");
      if (!subtype || kind_of_subtype(*subtype) == nullptr) continue;
      entries.push_back({dict->clone(), id != nullptr, id != nullptr ? *id : cos::ObjectId{}, index});
    }
  }
  return entries;
}

void edit_comment(const cos::CosDocument& document, FdfAnnotationEntry& entry,
                  const std::map<cos::ObjectId, std::uint32_t>& renumbered) {
  cos::CosDictionary& dict = entry.dictionary;
  std::optional<std::uint32_t> reply_target;
  // The reply target has to be read before IRT is removed below. It stays unset when the target is
  // not among the exported comments, and the comment then goes out without an IRT.
  if (const cos::CosObject* irt = dict.get("IRT"); irt != nullptr && irt->as_reference() != nullptr) {
    if (const auto found = renumbered.find(*irt->as_reference()); found != renumbered.end()) {
      reply_target = found->second;
    }
  }
  // The file holds only the catalog and the comments, so links to the page, popup or parent would
  // have no object to name. Appearances, attached files and sounds are left out too.
  for (const std::string_view key : {"P", "AP", "Popup", "IRT", "Parent", "FS", "Sound"}) dict.remove(key);
  // The keys are gathered first because the next loop removes entries, which must not happen while
  // iterating over them.
  std::vector<std::string> referenced;
  for (const cos::CosDictEntry& e : dict.entries())
    if (e.value.as_reference() != nullptr) referenced.push_back(e.key);
  for (const std::string& key : referenced) {
    cos::CosObject* value = dict.get_mut(key);
    if (value == nullptr || value->as_reference() == nullptr) continue;
    cos::CosObject target = document.get_object(value->as_reference()->number)->clone();
    // A stream can only exist as an indirect object, so it can't be put in place of the reference
    // and its entry is dropped.
    if (target.as_stream() != nullptr) {
      dict.remove(key);
    } else {
      *value = std::move(target);
    }
  }
  // Set after the loop above, which would have taken the new number for one of this document's
  // objects and copied that object in.
  if (reply_target) dict.set("IRT", cos::CosObject(cos::ObjectId{*reply_target, 0}));
  // The zero-based index is the form import_fdf_comments expects.
  dict.set("Page", cos::CosObject(static_cast<std::int64_t>(entry.page_index)));
}

}  // namespace

std::vector<std::uint8_t> FdfExport(const cos::CosDocument& document, bool include_comments, bool include_fields,
                                    std::string_view document_name) {
  Bytes body;
  append(body, "<< /FDF << ");
  if (include_fields) {
    append(body, "/Fields [");
    write_field_records(document, body);
    append(body, "] ");
  }
  std::vector<FdfAnnotationEntry> comments;
  if (include_comments) {
    comments = collect_comments(document);
    std::map<cos::ObjectId, std::uint32_t> renumbered;
    // The bound keeps i + 2 within 32 bits: the last index allowed, 4294967293, gives 4294967295.
    // For a comment listed twice, emplace keeps the first number.
    for (std::size_t i = 0; i < comments.size() && i < 4294967294U; ++i) {
      if (comments[i].was_indirect) renumbered.emplace(comments[i].source_id, static_cast<std::uint32_t>(i + 2));
    }
    // Editing starts only when the map is complete, because a reply may point to a later comment.
    for (FdfAnnotationEntry& entry : comments) edit_comment(document, entry, renumbered);
    append(body, "/Annots [");
    // Object 1 is the catalog, so the first comment is 2 0 R; the loop that writes the objects
    // uses the same i + 2.
    for (std::size_t i = 0; i < comments.size(); ++i) append(body, std::to_string(i + 2) + " 0 R ");
    append(body, "] ");
  }
  append(body, "/F ");
  append_text(body, document_name);
  append(body, " >> >>");

  Bytes out;
  // The four bytes above 127 in the second line mark the file as binary, by PDF convention.
  append(out, "%FDF-1.2\n%\xE2\xE3\xCF\xD3\n");
  // Each offset is the length of the output just before its object is written. The header takes 15
  // bytes, so object 1 starts at 15.
  std::vector<std::size_t> offsets{out.size()};
  append(out, "1 0 obj\n");
  out.insert(out.end(), body.begin(), body.end());
  append(out, "\nendobj\n");
  for (std::size_t i = 0; i < comments.size(); ++i) {
    offsets.push_back(out.size());
    append(out, std::to_string(i + 2) + " 0 obj\n");
    cos::write_object(cos::CosObject(std::move(comments[i].dictionary)), out);
    append(out, "\nendobj\n");
  }
  // Taken before the keyword is written, since startxref must give the position of "xref" itself.
  const std::size_t xref = out.size();
  // The count includes the free entry 0: two comments make three offsets and the line "0 4".
  append(out, "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
  for (const std::size_t offset : offsets) {
    char line[32];
    // A cross-reference entry must be exactly 20 bytes: ten digits, a space, five digits, a space,
    // "n", a space and the line feed.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    append(out, line);
  }
  append(out, "trailer\n<< /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  return out;
}

}  // namespace quirelet::xfdf
