// The record document-level and field scripts read about a document.
#include <utility>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/script_storage.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::engine {
namespace {

// The string entries of the trailer's /Info, which may also be written as a stream whose
// dictionary holds them; values of other kinds are left out.
std::vector<std::pair<std::string, std::string>> info_entries(const cos::CosDocument& document) {
  std::vector<std::pair<std::string, std::string>> entries;
  const cos::CosObject* info = document.trailer().get("Info");
  if (info == nullptr) return entries;
  const cos::ObjectRef resolved = document.resolve(*info);
  const cos::CosDictionary* dict = resolved ? resolved->dictionary_of() : nullptr;
  if (dict == nullptr) return entries;
  for (const cos::CosDictEntry& entry : dict->entries()) {
    const cos::ObjectRef value = document.resolve(entry.value);
    const cos::CosString* text = value ? value->as_string() : nullptr;
    if (text == nullptr) continue;
    entries.emplace_back(base::utf8_lossy(base::byte_view(entry.key)), cos::decode_text_string(*text));
  }
  return entries;
}

}  // namespace

ScriptDocumentInfo gather_script_document_info(const cos::CosDocument& document, std::string file_name) {
  ScriptDocumentInfo gathered;
  gathered.info.file_name = std::move(file_name);
  gathered.info.page_count = pagetree::flatten_page_tree(document).size();
  gathered.info.info = info_entries(document);
  gathered.info.current_page = 0;
  for (forms::DocumentScript& script : forms::list_document_scripts(document))
    gathered.document_scripts.push_back(std::move(script.source));
  gathered.document = clone_cos_document(document);
  return gathered;
}

}  // namespace quirelet::engine
