#include <vector>

#include "cos_access.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/organize/extract.hpp"

namespace quirelet::organize {

using cos::CosDictionary;
using cos::CosObject;

namespace {

constexpr std::uint8_t kMaxFormDepth = 9;
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// One XObject dictionary a content stream may draw from. A form looks a name up in its own
// resources first and then in those of whatever drew it, out to the page's, as viewers draw
// it; so a name a form's own dictionary lacks is drawn from (and kept in) an enclosing one.
struct XObjectLevel {
  CosDictionary xobjects;
  XObjectDictKey key;
};
using LevelChain = std::vector<XObjectLevel>;  // outermost first

bool has_type3_without_resources(const cos::CosDocument& doc, const CosDictionary& resources) {
  const auto fonts = detail::resolve_dictionary(doc, resources.get("Font"));
  if (!fonts) return false;
  for (const cos::CosDictEntry& entry : fonts->entries()) {
    const auto font = doc.resolve(entry.value);
    const CosDictionary* dict = font->dictionary_of();
    if (dict != nullptr && dict->get_name("Subtype") == "Type3" && !dict->contains("Resources")) return true;
  }
  return false;
}

void keep_chain_whole(XObjectUsage& usage, const LevelChain& chain) {
  for (const XObjectLevel& level : chain) usage.keep_all.insert(level.key);
}

// The innermost level that has an entry for `name`; the innermost level when none has, so that
// a name nothing defines is still recorded where the content looks first.
const XObjectLevel& level_drawing(const LevelChain& chain, std::string_view name) {
  for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
    if (level->xobjects.contains(name)) return *level;
  }
  return chain.back();
}

class UsageScan {
 public:
  explicit UsageScan(XObjectUsage& usage) : usage_(usage), doc_(usage.document) {}

  // `resources` are the content's own, none for a form that has none and draws through its
  // drawer's; `chain` holds the levels that enclose them.
  void scan(std::span<const std::uint8_t> content, const CosDictionary* resources, XObjectDictKey owner,
            std::uint8_t depth) {
    const std::size_t enclosing = chain_.size();
    if (resources != nullptr) {
      if (auto own = xobject_dictionary(doc_, *resources, owner)) {
        chain_.push_back({std::move(own->first), own->second});
      }
    }
    if (!chain_.empty()) scan_operations(content, resources, depth);
    chain_.resize(enclosing);
  }

 private:
  void scan_operations(std::span<const std::uint8_t> content, const CosDictionary* resources, std::uint8_t depth) {
    if (depth >= kMaxFormDepth || (resources != nullptr && has_type3_without_resources(doc_, *resources))) {
      keep_chain_whole(usage_, chain_);
      return;
    }
    for (const content::ContentOperation& op : content::parse_content(content)) {
      if (op.op != "Do" || op.operands.empty()) continue;
      const auto name = op.operands.front().name();
      if (!name) continue;
      const XObjectLevel& level = level_drawing(chain_, *name);
      usage_.used[level.key].emplace(*name);
      const CosObject* entry = level.xobjects.get(*name);
      const cos::ObjectId* reference = entry != nullptr ? entry->as_reference() : nullptr;
      // Copied: scanning the form grows the chain the entry lives in.
      if (reference != nullptr) scan_form(*reference, depth);
    }
  }

  void scan_form(cos::ObjectId form_id, std::uint8_t depth) {
    const auto form = doc_.get_object(form_id.number);
    const cos::CosStream* stream = form->as_stream();
    if (stream == nullptr || stream->dict.get_name("Subtype") != "Form") return;
    // Resources that are no dictionary are read as none, as viewers do: the form then draws
    // through its drawer's.
    std::optional<CosDictionary> own;
    XObjectDictKey owner{};
    if (const CosObject* value = stream->dict.get("Resources")) {
      own = detail::resolve_dictionary(doc_, value);
      const cos::ObjectId* ref = value->as_reference();
      owner = ref != nullptr ? XObjectDictKey{0, ref->number, ref->generation}
                             : XObjectDictKey{0, form_id.number, form_id.generation};
    }
    const CosDictionary* resources = own ? &*own : nullptr;
    const auto decoded = stream->decode(kDecodeLimit);
    if (decoded) {
      scan(*decoded, resources, owner, static_cast<std::uint8_t>(depth + 1));
      return;
    }
    keep_chain_whole(usage_, chain_);
    if (resources != nullptr) keep_all_xobjects(usage_, *resources, owner);
  }

  XObjectUsage& usage_;
  const cos::CosDocument& doc_;
  LevelChain chain_;
};

}  // namespace

std::optional<std::pair<CosDictionary, XObjectDictKey>> xobject_dictionary(const cos::CosDocument& doc,
                                                                           const CosDictionary& resources,
                                                                           XObjectDictKey owner) {
  const CosObject* entry = resources.get("XObject");
  if (entry == nullptr) return std::nullopt;
  XObjectDictKey key{owner.level + 1, owner.number, owner.generation};
  if (const cos::ObjectId* id = entry->as_reference()) key = {0, id->number, id->generation};
  auto dict = detail::resolve_dictionary(doc, entry);
  if (!dict) return std::nullopt;
  return std::make_pair(std::move(*dict), key);
}

void keep_all_xobjects(XObjectUsage& usage, const CosDictionary& resources, XObjectDictKey owner) {
  if (const auto found = xobject_dictionary(usage.document, resources, owner)) usage.keep_all.insert(found->second);
}

void collect_used_xobjects(XObjectUsage& usage, std::span<const std::uint8_t> content, const CosDictionary& resources,
                           XObjectDictKey owner, std::uint8_t depth) {
  UsageScan(usage).scan(content, &resources, owner, depth);
}

}  // namespace quirelet::organize
