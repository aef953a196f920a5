// The structure clean-up compares a page's marked content before and after the rewrite, then
// walks the structure tree once for the page to find the elements that refer to what changed.
#include "quirelet/redact/structure_cleanup.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "object_access.hpp"
#include "quirelet/content/content.hpp"

namespace quirelet::redact {
namespace {

// The MCIDs of the page whose marked content was rewritten or dropped, and the subset of them
// that paints nothing any more.
using ChangedMcids = std::set<std::int64_t>;
using EmptiedMcids = std::set<std::int64_t>;

// Caps how many distinct references the tree walk opens, so a huge or hostile-shaped tree cannot
// keep it running or let the visited set grow into endless reads.
constexpr std::size_t kMaxVisited = 2'000'000;

// An empty string draws no glyph, so `() Tj` must not count as painting.
bool shows_string(const cos::CosObject& value) {
  const cos::CosString* string = value.as_string();
  return string != nullptr && !string->bytes.empty();
}

// Decides from the operator and its operands alone. The string is the last operand of all three
// simple show operators, including the one that takes two spacing numbers before it, hence back().
// A TJ array needs at least one non-empty string: `[(A) -250] TJ` paints, while `[-250] TJ` only
// moves the text position and does not.
bool paints(const content::ContentOperation& op) {
  static constexpr std::array<std::string_view, 12> kPainting = {"B",  "F",  "S",  "b",  "f",  "s",
                                                                 "B*", "b*", "f*", "BI", "Do", "sh"};
  if (op.inline_image || std::ranges::find(kPainting, op.op) != kPainting.end()) return true;
  if (op.op == "Tj" || op.op == "'" || op.op == "\"") return !op.operands.empty() && shows_string(op.operands.back());
  if (op.op == "TJ") {
    const cos::CosArray* items = op.operands.empty() ? nullptr : op.operands[0].as_array();
    return items != nullptr && std::ranges::any_of(*items, shows_string);
  }
  return false;
}

std::optional<std::int64_t> mcid_of(const cos::CosObject& value) {
  // integer_value takes Integers and finite integral Reals, saturating.
  return value.integer_value();
}

// An object's own Pg wins over the page passed down from its ancestors; with neither, the page
// stays unknown and matches nothing.
std::optional<cos::ObjectId> page_of(const cos::CosDictionary& dict, const std::optional<cos::ObjectId>& inherited) {
  if (const auto pg = dict.get_reference("Pg")) return pg;
  return inherited;
}

// One element due for cleaning. The dictionary is a clone taken during the walk, so its K stays
// readable while document objects are replaced, and page is the one its integer kids are to be
// read against.
struct Recorded {
  cos::ObjectId id;
  cos::CosDictionary dict;
  std::optional<cos::ObjectId> page;
};

// K may hold one kid or an array of them; both come back as a list so that callers need a single
// loop. No K gives an empty list.
std::vector<cos::CosObject> kids_of(const cos::CosDictionary& dict) {
  const cos::CosObject* k = dict.get("K");
  if (k == nullptr) return {};
  if (const cos::CosArray* items = k->as_array()) return *items;
  return {*k};
}

// The structure elements with a kid that names a changed MCID on `page`, in the order met.
std::vector<Recorded> elements_to_clean(const cos::CosDocument& document, const cos::CosObject& top,
                                        const cos::ObjectId& page, const ChangedMcids& changed) {
  std::vector<Recorded> recorded;
  // Each pending value travels with the page inherited from its parent, because a bare integer kid
  // means nothing without it. An explicit stack keeps deep trees from exhausting the call stack.
  std::vector<std::pair<cos::CosObject, std::optional<cos::ObjectId>>> stack{{top, std::nullopt}};
  std::set<cos::ObjectId> visited;
  while (!stack.empty()) {
    // The entry is moved into locals before the pop, since the pushes below may reallocate the
    // stack.
    auto [value, inherited] = std::move(stack.back());
    stack.pop_back();
    if (const cos::CosArray* items = value.as_array()) {
      for (const cos::CosObject& item : *items) stack.emplace_back(item, inherited);
      continue;
    }
    const cos::ObjectId* ref = value.as_reference();
    // An object reached twice, through a cycle or a shared kid, is opened once. Integer MCIDs and
    // inline MCR dictionaries also drop out here; they were already tested together with their
    // parent.
    if (ref == nullptr || !visited.insert(*ref).second || visited.size() > kMaxVisited) continue;
    const cos::ObjectRef object = document.get_object(ref->number);
    const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
    // The S entry is what marks a structure element; a dictionary without it is neither recorded
    // nor descended into.
    if (dict == nullptr || !dict->contains("S")) continue;
    const std::optional<cos::ObjectId> own_page = page_of(*dict, inherited);
    const std::vector<cos::CosObject> kids = kids_of(*dict);
    if (std::ranges::any_of(kids, [&](const cos::CosObject& kid) {
          const auto mcid = kid_mcid_on_page(kid, own_page, page);
          return mcid && changed.contains(*mcid);
        }))
      recorded.push_back({*ref, dict->clone(), own_page});
    for (const cos::CosObject& kid : kids) stack.emplace_back(kid, own_page);
  }
  return recorded;
}

}  // namespace

// Maps each MCID to the operations inside its sequences. Nested sequences both receive an inner
// operation, and a repeated MCID appends to the same entry. The BDC, BMC and EMC markers
// themselves are left out of the bytes, so only enclosed operations can make two entries differ.
std::map<std::int64_t, MarkedContentEntry> collect_marked_content(std::span<const std::uint8_t> content) {
  std::map<std::int64_t, MarkedContentEntry> map;
  std::vector<std::optional<std::int64_t>> open;
  for (const content::ContentOperation& op : content::parse_content(content)) {
    if (op.op == "BDC") {
      std::optional<std::int64_t> mcid;
      const cos::CosDictionary* properties = op.operands.size() >= 2 ? op.operands[1].as_dictionary() : nullptr;
      if (const cos::CosObject* value = properties ? properties->get("MCID") : nullptr) mcid = mcid_of(*value);
      // The entry is created at the opening marker, so a sequence that encloses nothing is still
      // present, with no bytes and not painting, and is told apart from one that was dropped.
      if (mcid) map.try_emplace(*mcid);
      open.push_back(mcid);
      continue;
    }
    if (op.op == "BMC") {
      // An unnumbered sequence still takes a slot, otherwise its EMC would close the numbered
      // sequence around it.
      open.emplace_back();
      continue;
    }
    if (op.op == "EMC") {
      // A stray EMC with nothing open is ignored.
      if (!open.empty()) open.pop_back();
      continue;
    }
    if (std::ranges::none_of(open, [](const auto& mcid) { return mcid.has_value(); })) continue;
    // Both streams go through the same writer, so entries are compared as written operations and
    // not as source bytes.
    std::vector<std::uint8_t> written;
    op.write(written);
    const bool painting = paints(op);
    for (const auto& mcid : open) {
      if (!mcid) continue;
      MarkedContentEntry& entry = map[*mcid];
      entry.bytes.insert(entry.bytes.end(), written.begin(), written.end());
      entry.paints = entry.paints || painting;
    }
  }
  return map;
}

// Gives the MCID only when the kid is marked content on the wanted page. An integer 3 yields 3 if
// the inherited page matches; an MCR dictionary may override that page with its own Pg. Other
// kinds of kid and other pages both yield nullopt, which callers take to mean "leave it alone".
std::optional<std::int64_t> kid_mcid_on_page(const cos::CosObject& kid,
                                             const std::optional<cos::ObjectId>& inherited_page,
                                             const cos::ObjectId& page) {
  if (const std::int64_t* value = kid.as_integer()) {
    if (inherited_page && *inherited_page == page) return *value;
    return std::nullopt;
  }
  const cos::CosDictionary* dict = kid.as_dictionary();
  if (dict == nullptr || dict->get_name("Type") != "MCR") return std::nullopt;
  const std::optional<cos::ObjectId> own_page = page_of(*dict, inherited_page);
  if (!own_page || *own_page != page) return std::nullopt;
  const cos::CosObject* mcid = dict->get("MCID");
  return mcid ? mcid_of(*mcid) : std::nullopt;
}

// Works out which MCIDs changed, collects the elements naming them, then edits those elements. The
// walk finishes before the first object is stored, so the tree is never modified while it is being
// read.
std::expected<void, RedactError> clean_structure_tree(cos::CosDocument& document, cos::ObjectId page,
                                                      std::span<const std::uint8_t> before,
                                                      std::span<const std::uint8_t> after) {
  const auto before_map = collect_marked_content(before);
  const auto after_map = collect_marked_content(after);
  ChangedMcids changed;
  EmptiedMcids emptied;
  // If MCIDs 0 and 1 both painted before, and afterwards 0 holds only a TJ adjustment and 1 is
  // gone, both sets become {0, 1}. An MCID that never painted can be emptied without being
  // changed; its kid then goes only if another MCID of the same element changed.
  for (const auto& [mcid, entry] : before_map) {
    const auto found = after_map.find(mcid);
    if (found == after_map.end()) {
      changed.insert(mcid);
      emptied.insert(mcid);
      continue;
    }
    if (found->second.bytes != entry.bytes) changed.insert(mcid);
    if (!found->second.paints) emptied.insert(mcid);
  }
  if (changed.empty()) return {};
  const cos::CosObject* root_value = document.trailer().get("Root");
  // A missing link on the way from Root to the tree's K means there are no elements to clean,
  // which counts as success.
  if (root_value == nullptr || root_value->as_reference() == nullptr) return {};
  const cos::ObjectRef root = document.get_object(root_value->as_reference()->number);
  const cos::CosDictionary* catalog = root ? root->dictionary_of() : nullptr;
  const cos::CosObject* tree_value = catalog ? catalog->get("StructTreeRoot") : nullptr;
  const cos::ObjectRef tree = tree_value ? document.resolve(*tree_value) : nullptr;
  const cos::CosDictionary* tree_dict = tree ? tree->dictionary_of() : nullptr;
  const cos::CosObject* top = tree_dict ? tree_dict->get("K") : nullptr;
  if (top == nullptr) return {};
  const std::vector<Recorded> recorded = elements_to_clean(document, *top, page, changed);
  const auto keeps = [&](const cos::CosObject& kid, const std::optional<cos::ObjectId>& element_page) {
    const auto mcid = kid_mcid_on_page(kid, element_page, page);
    return !mcid || !emptied.contains(*mcid);
  };
  for (const Recorded& element : recorded) {
    cos::CosObject object = *document.get_object(element.id.number);
    cos::CosDictionary* dict = detail::dictionary_of(object);
    if (dict == nullptr) return std::unexpected(RedactError::from_cos(cos::CosError::not_dictionary(element.id)));
    // These entries spell out an element's text in words of their own, so they go as soon as one
    // of its MCIDs changed, even if that content still paints.
    std::erase_if(dict->entries(),
                  [](const cos::CosDictEntry& e) { return e.key == "Alt" || e.key == "ActualText" || e.key == "E"; });
    // Kids are filtered from the recorded clone: K [0 1 2] with 1 emptied becomes [0 2]. An array
    // that loses all its kids stays as an empty array, while a single emptied kid takes the whole
    // K entry with it.
    if (const cos::CosObject* k = element.dict.get("K")) {
      if (const cos::CosArray* items = k->as_array()) {
        cos::CosArray kept;
        for (const cos::CosObject& item : *items) {
          if (keeps(item, element.page)) kept.push_back(item);
        }
        dict->set("K", cos::CosObject(std::move(kept)));
      } else if (!keeps(*k, element.page)) {
        std::erase_if(dict->entries(), [](const cos::CosDictEntry& e) { return e.key == "K"; });
      }
    }
    detail::set_object(document, element.id, std::move(object));
  }
  return {};
}

}  // namespace quirelet::redact
