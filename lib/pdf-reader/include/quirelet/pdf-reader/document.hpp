#pragma once
// One loaded file: its objects by id, trailer and cross-reference data. Filled once by
// loading, then only read; references handed out borrow from the document.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "quirelet/pdf-reader/crypt_context.hpp"
#include "quirelet/pdf-reader/object.hpp"
#include "quirelet/pdf-reader/pages.hpp"
#include "quirelet/pdf-reader/xref.hpp"

namespace quirelet::pdf_reader {

// A dereferenced value: the last id followed (none when the start was not a reference) and
// the final object, which is never a Reference.
struct Dereferenced {
  std::optional<ObjectId> id;
  const TolerantObject* object = nullptr;
};

inline constexpr std::size_t kMaxReferenceHops = 128;

struct TolerantDocument {
  // How the file was encrypted: a copy of the context that decrypted it; absent for a plain file.
  std::optional<TolerantCryptContext> encryption_state;
  std::string version = "1.4";
  Bytes binary_marker{0xBB, 0xAD, 0xC0, 0xDE};
  TolerantDictionary trailer;
  TolerantXref xref;
  std::map<ObjectId, TolerantObject> objects;
  // Offset of the first cross-reference section read; bounds the extent of objects before
  // it. 0 means no bound.
  std::size_t xref_position = 0;
  std::uint32_t max_id = 0;

  // Follows up to 128 references in a row; the 129th fails with ReferenceLimit, a missing
  // target with ObjectNotFound for the id looked up.
  [[nodiscard]] std::expected<Dereferenced, TolerantError> dereference(const TolerantObject& object) const;
  // The dictionary of a Dictionary object reached from `id`; never a stream's dictionary.
  [[nodiscard]] std::expected<const TolerantDictionary*, TolerantError> get_dictionary(ObjectId id) const;
  // The object stored under `id`, not dereferenced; ObjectNotFound when absent.
  [[nodiscard]] std::expected<const TolerantObject*, TolerantError> get_object(ObjectId id) const;
  // The object stored under `id` after following references from it, for in-place changes.
  [[nodiscard]] std::expected<TolerantObject*, TolerantError> resolve_mut(ObjectId id);
  // The dictionary named by the trailer's Encrypt reference.
  [[nodiscard]] std::expected<const TolerantDictionary*, TolerantError> encryption_dictionary() const;

  // Pages, resources and fonts (pages.hpp). Only the resources walk reports errors: a repeated
  // ancestor (ReferenceCycle), more than 100 ancestors (RecursionLimit) or an unreadable Parent.
  // The catalog is the dictionary the trailer's Root names, nowhere else.
  [[nodiscard]] std::expected<const TolerantDictionary*, TolerantError> catalog() const;
  [[nodiscard]] PageTreeIter page_iter() const;
  // The Kids array of a page-tree node (references followed), or none.
  [[nodiscard]] std::optional<std::span<const TolerantObject>> page_kids(ObjectId node) const;
  // Consecutive from 1; a page listed twice by the tree stands under two numbers.
  [[nodiscard]] PageMap get_pages() const;
  [[nodiscard]] std::expected<PageResources, TolerantError> get_page_resources(ObjectId page) const;
  [[nodiscard]] std::expected<void, TolerantError> collect_inherited_resources(const TolerantDictionary& node,
                                                                               std::vector<ObjectId>& referenced,
                                                                               std::set<ObjectId>& visited) const;
  // The page's own fonts win over inherited ones, a nearer ancestor over a farther one.
  [[nodiscard]] std::expected<FontMap, TolerantError> get_page_fonts(ObjectId page) const;
  // Adds the fonts of one resources dictionary; a name already in `fonts` is kept.
  void collect_fonts(const TolerantDictionary& resources, FontMap& fonts) const;
};

// `dictionary.get(key)` followed by `document.dereference`; the same as the member
// `TolerantDictionary::get_deref`.
[[nodiscard]] std::expected<const TolerantObject*, TolerantError> get_deref(const TolerantDictionary& dictionary,
                                                                            std::string_view key,
                                                                            const TolerantDocument& document);

}  // namespace quirelet::pdf_reader
