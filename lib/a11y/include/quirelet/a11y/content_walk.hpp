#pragma once
// The marked-content walk: what each checked page paints outside tagged or artifact marked
// content, which fonts it selects, and whether any text or image is painted, read from the
// content operations (nothing is rendered) and the form XObjects the content paints.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <unordered_set>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"

namespace quirelet::a11y {

struct ContentSurvey {
  // Painting operations outside qualifying marked content, by page index; only counts above 0.
  std::map<std::uint64_t, std::uint64_t> untagged_items;
  // The font objects selected by Tf, by page index.
  std::map<std::uint64_t, std::set<cos::ObjectId>> fonts_used;
  bool has_text = false;
  bool has_image = false;
};

struct WalkContext {
  const cos::CosDocument& doc;
  ContentSurvey& survey;
  // The forms being walked right now, page content down to the current form.
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> forms_on_path;
  std::uint64_t page_index = 0;
  // Forms entered so far on this page. Forms that paint other forms many times multiply; the
  // walk stops entering forms past kMaxFormWalksPerPage so no page can take unbounded time.
  std::uint64_t forms_walked = 0;
};

inline constexpr unsigned kMaxFormDepth = 11;
inline constexpr std::uint64_t kMaxFormWalksPerPage = 100'000;

// Walks one content stream. `marked` is true when everything it paints already lies in
// qualifying marked content; `depth` counts the forms between the page content and this stream.
void walk_marked_content(WalkContext& context, std::span<const std::uint8_t> content,
                         const cos::CosDictionary& resources, bool marked, unsigned depth);

// A copy of the dictionary under `key` in the resources (a reference followed, a stream's
// dictionary taken); empty when missing or of another kind.
[[nodiscard]] cos::CosDictionary resource_subdictionary(const cos::CosDictionary& resources,
                                                        const cos::CosDocument& doc, std::string_view key);

}  // namespace quirelet::a11y
