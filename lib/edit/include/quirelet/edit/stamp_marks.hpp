#pragma once
// Everything the program draws onto an existing page lives in a content stream of its own whose
// dictionary carries /QZMark with a name saying which feature wrote it. The mark lets later
// edits find, replace or remove that drawing without touching the page's own content.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/edit/edit_error.hpp"

namespace quirelet::edit {

// The kinds of page stamp; each name is also the mark of its streams.
enum class StampKind : std::uint8_t { HeaderFooter = 0, Watermark = 1, Background = 2 };

[[nodiscard]] std::string_view stamp_kind_mark(StampKind kind) noexcept;

// The mark of one /Contents entry (followed when it is a reference), or none.
[[nodiscard]] std::optional<std::string> read_stream_mark(const cos::CosDocument& document,
                                                          const cos::CosObject& entry);

// A dictionary whose only entry is /QZMark with the mark as a name.
[[nodiscard]] cos::CosDictionary stamp_mark_dictionary(std::string_view mark);

// The page's /Contents as a list of entries. A direct content stream is first stored as an
// object of its own so that the list holds references only.
[[nodiscard]] std::expected<std::vector<cos::CosObject>, EditError> page_content_refs(cos::CosDocument& document,
                                                                                      cos::ObjectId page);

// Stores `content` as a compressed marked stream and adds it behind (first) or in front of
// (last) the page's content. In front, the page's own content is wrapped once between a save
// and a restore of the graphics state so that its state cannot leak into the new drawing.
[[nodiscard]] std::expected<void, EditError> add_marked_content_stream(cos::CosDocument& document, cos::ObjectId page,
                                                                       std::string_view mark,
                                                                       std::vector<std::uint8_t> content, bool behind);

// The stamp fonts, then the stream in front: for layers that other features add to a page.
[[nodiscard]] std::expected<void, EditError> add_marked_stream_to_page(cos::CosDocument& document,
                                                                       std::uint64_t page_index, std::string_view mark,
                                                                       std::vector<std::uint8_t> content);

// The stamp kinds present in the document, each once, in the order first met.
[[nodiscard]] std::vector<StampKind> find_existing_stamps(const cos::CosDocument& document);

// Takes the streams of `kind` out of the listed pages' /Contents (and the wrap pair where
// nothing marked is left in front of the page's own content). Returns how many stamp streams
// went; the objects themselves stay in the file, unreferenced.
[[nodiscard]] std::expected<std::uint64_t, EditError> remove_page_stamps(cos::CosDocument& document,
                                                                         const std::vector<std::uint64_t>& pages,
                                                                         StampKind kind);

}  // namespace quirelet::edit
