/*
 * Searches the parts of a PDF that lie outside its page content for a given text, ignoring case,
 * and reports which kinds of place contain it. One Finder folds the wanted text once and runs each
 * check against the same document; the checks are independent and stop at their first match, so a
 * place is reported at most once. Values are resolved through the document before they are read,
 * and the walks over bookmarks and the name tree are bounded so that cyclic structures end.
 */
#include "quirelet/redact/text_elsewhere.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <set>

#include "quirelet/base/utf.hpp"

namespace quirelet::redact {
namespace {

// 64 << 20 is 67,108,864 bytes, the most that decoding the metadata stream is asked to produce.
constexpr std::uint64_t kDecodeLimit = 64ULL << 20;
constexpr std::size_t kMaxVisited = 100'000;
constexpr std::uint64_t kMaxNameTreeDepth = 32;

// Folds one code point to one code point, so "ÉTÉ" and "été" become equal while "ß" does not
// become "ss". The needle and the searched text must both pass through here, or they would not be
// comparable.
std::u32string folded(std::string_view text) {
  std::u32string out;
  base::for_each_code_point(text, [&](char32_t c) {
    out.push_back(static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)));
  });
  return out;
}

// Keeps a reference to the document, which must therefore outlive the Finder.
class Finder {
 public:
  Finder(const cos::CosDocument& document, std::string_view text) : document_(document), needle_(folded(text)) {}

  [[nodiscard]] bool in(std::string_view text) const { return folded(text).find(needle_) != std::u32string::npos; }

  // Accepts a direct string or a reference to one. A null pointer, as from an absent key, and a
  // value that is not a string are simply no match, so callers can pass dictionary lookups
  // straight in.
  [[nodiscard]] bool in_string(const cos::CosObject* value) const {
    const cos::ObjectRef held = value ? document_.resolve(*value) : nullptr;
    const cos::CosString* string = held ? held->as_string() : nullptr;
    return string != nullptr && in(cos::decode_text_string(*string));
  }

  [[nodiscard]] cos::ObjectRef resolve(const cos::CosObject* value) const {
    return value == nullptr ? nullptr : document_.resolve(*value);
  }

  [[nodiscard]] bool document_information() const {
    const cos::ObjectRef info = resolve(document_.trailer().get("Info"));
    const cos::CosDictionary* dict = info ? info->dictionary_of() : nullptr;
    if (dict == nullptr) return false;
    // Goes through the entries whatever their keys, so custom fields are searched as well as the
    // usual ones.
    return std::ranges::any_of(dict->entries(),
                               [&](const cos::CosDictEntry& entry) { return in_string(&entry.value); });
  }

  [[nodiscard]] bool xmp(const cos::CosDictionary& catalog) const {
    const cos::ObjectRef metadata = resolve(catalog.get("Metadata"));
    const cos::CosStream* stream = metadata ? metadata->as_stream() : nullptr;
    if (stream == nullptr) return false;
    const auto bytes = stream->decode(kDecodeLimit);
    // The packet is searched as raw text, markup included, without parsing the XML.
    return bytes && in(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  }

  // Titles of every item, walked by First and Next; each object is read once, so a cycle ends.
  [[nodiscard]] bool bookmarks(const cos::CosDictionary& catalog) const {
    const cos::ObjectRef outlines = resolve(catalog.get("Outlines"));
    const cos::CosDictionary* root = outlines ? outlines->dictionary_of() : nullptr;
    if (root == nullptr) return false;
    std::vector<const cos::CosObject*> pending{root->get("First")};
    // The pending pointers point into the dictionaries of items already read; keeping those items
    // here keeps the pointers valid until they are popped.
    std::vector<cos::ObjectRef> held;
    std::set<std::uint64_t> seen;
    while (!pending.empty() && seen.size() < kMaxVisited) {
      const cos::CosObject* value = pending.back();
      pending.pop_back();
      if (value == nullptr || value->as_reference() == nullptr) continue;
      if (!seen.insert(value->as_reference()->number).second) continue;
      cos::ObjectRef item = document_.get_object(value->as_reference()->number);
      const cos::CosDictionary* dict = item ? item->dictionary_of() : nullptr;
      if (dict == nullptr) continue;
      if (in_string(dict->get("Title"))) return true;
      // First is pushed last and so popped first: an item's children are read before its next
      // sibling.
      pending.push_back(dict->get("Next"));
      pending.push_back(dict->get("First"));
      held.push_back(std::move(item));
    }
    return false;
  }

  // The keys of the embedded-files name tree and the names and descriptions of the file
  // specifications it holds.
  [[nodiscard]] bool attachment_names(const cos::CosDictionary& catalog) const {
    const cos::ObjectRef names = resolve(catalog.get("Names"));
    const cos::CosDictionary* names_dict = names ? names->dictionary_of() : nullptr;
    const cos::ObjectRef tree = names_dict ? resolve(names_dict->get("EmbeddedFiles")) : nullptr;
    const cos::CosDictionary* node = tree ? tree->dictionary_of() : nullptr;
    std::size_t visited = 0;
    return node != nullptr && in_name_tree(*node, 0, visited);
  }

 private:
  // The depth limit ends a cycle through Kids, with the root at depth 0. The visited count is
  // shared by the whole search, because a tree within the depth limit can still branch enormously.
  [[nodiscard]] bool in_name_tree(const cos::CosDictionary& node, std::uint64_t depth, std::size_t& visited) const {
    if (depth > kMaxNameTreeDepth || ++visited > kMaxVisited) return false;
    const cos::ObjectRef pairs = resolve(node.get("Names"));
    if (const cos::CosArray* items = pairs ? pairs->as_array() : nullptr) {
      for (std::size_t k = 0; k < items->size(); ++k) {
        // Names alternates keys and values: in [(a.txt) 5 0 R (b.txt) 6 0 R] the even positions
        // are keys and the odd ones file specifications.
        if (k % 2 == 0) {
          if (in_string(&(*items)[k])) return true;
          continue;
        }
        const cos::ObjectRef file_spec = resolve(&(*items)[k]);
        const cos::CosDictionary* dict = file_spec ? file_spec->dictionary_of() : nullptr;
        if (dict != nullptr &&
            (in_string(dict->get("UF")) || in_string(dict->get("F")) || in_string(dict->get("Desc"))))
          return true;
      }
    }
    const cos::ObjectRef kids = resolve(node.get("Kids"));
    if (const cos::CosArray* list = kids ? kids->as_array() : nullptr) {
      for (const cos::CosObject& kid : *list) {
        const cos::ObjectRef child = resolve(&kid);
        const cos::CosDictionary* dict = child ? child->dictionary_of() : nullptr;
        if (dict != nullptr && in_name_tree(*dict, depth + 1, visited)) return true;
      }
    }
    return false;
  }

  const cos::CosDocument& document_;
  std::u32string needle_;
};

}  // namespace

std::vector<TextElsewhere> find_text_outside_pages(const cos::CosDocument& document, std::string_view text) {
  std::vector<TextElsewhere> found;
  const Finder finder(document, text);
  // An empty needle would be found in every string, so it returns with no places before any check
  // runs.
  if (text.empty()) return found;
  const auto catalog_entry = document_catalog(document);
  // Without a catalog an empty dictionary stands in and the catalog checks find nothing; document
  // information hangs off the trailer and is still searched.
  const cos::CosDictionary catalog = catalog_entry ? catalog_entry->second.clone() : cos::CosDictionary{};
  if (finder.document_information()) found.push_back({HiddenInfoCategory::Metadata, "document information"});
  if (finder.xmp(catalog)) found.push_back({HiddenInfoCategory::Metadata, "XMP metadata"});
  if (finder.bookmarks(catalog)) found.push_back({HiddenInfoCategory::Bookmarks, "bookmarks"});
  if (finder.attachment_names(catalog)) found.push_back({HiddenInfoCategory::Attachments, "attachment names"});
  return found;
}

}  // namespace quirelet::redact
