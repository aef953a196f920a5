// The record document-level and field scripts read about a document.
#include <utility>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/script_storage.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::engine {
// Resolves each value first, as it may be an indirect reference. Values that are not strings, such
// as the name under /Trapped, are left out rather than given as empty text; the rest keep the
// dictionary's order.
std::vector<std::pair<std::string, std::string>> script_info_entries(const cos::CosDocument& document,
                                                                     const cos::CosDictionary& info) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const cos::CosDictEntry& entry : info.entries()) {
    const cos::ObjectRef value = document.resolve(entry.value);
    const cos::CosString* text = value ? value->as_string() : nullptr;
    if (text == nullptr) continue;
    // Keys are raw bytes that need not be valid UTF-8, hence the lossy conversion; values go
    // through the PDF text string decoding.
    entries.emplace_back(base::utf8_lossy(base::byte_view(entry.key)), cos::decode_text_string(*text));
  }
  return entries;
}

namespace {

// The trailer's /Info, which may also be written as a stream whose dictionary holds the entries.
std::vector<std::pair<std::string, std::string>> trailer_info_entries(const cos::CosDocument& document) {
  const cos::CosObject* info = document.trailer().get("Info");
  // A missing or unusable /Info gives an empty list, not an error.
  if (info == nullptr) return {};
  const cos::ObjectRef resolved = document.resolve(*info);
  const cos::CosDictionary* dict = resolved ? resolved->dictionary_of() : nullptr;
  if (dict == nullptr) return {};
  return script_info_entries(document, *dict);
}

}  // namespace

ScriptDocumentInfo gather_script_document_info(const cos::CosDocument& document, std::string file_name) {
  ScriptDocumentInfo gathered;
  gathered.info.file_name = std::move(file_name);
  // Counts the pages found by flattening the tree instead of reading a stored count.
  gathered.info.page_count = pagetree::flatten_page_tree(document).size();
  gathered.info.info = trailer_info_entries(document);
  gathered.info.current_page = 0;
  for (forms::DocumentScript& script : forms::list_document_scripts(document))
    gathered.document_scripts.push_back(std::move(script.source));
  // The result carries its own clone, so it does not depend on the caller's document staying
  // unchanged.
  gathered.document = clone_cos_document(document);
  return gathered;
}

}  // namespace quirelet::engine
