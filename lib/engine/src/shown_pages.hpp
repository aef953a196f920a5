#pragma once
// The pages a document is edited and saved with are the pages its file shows: the renderer's
// reading of the bytes is what the window, `info` and every page number mean.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::engine {

// The pages the renderer lists for `bytes` (0 when it cannot open them); it finds pages by a
// scan of the file where the tree cannot be read.
[[nodiscard]] std::uint64_t rendered_pages(const base::SharedBytes& bytes, const std::optional<std::string>& password);

// "1 page", "2 pages".
[[nodiscard]] std::string pages_text(std::uint64_t count);

// What becomes of a signed document's tree: an open document keeps the pages as they were
// signed (an update leaves them so anyway), a source of pages copied elsewhere is read as any.
enum class SignedTree : std::uint8_t { Kept, Repaired };

// Gives the pages written inside /Kids numbers of their own and makes a tree that other readers
// would read otherwise sound, so that the object layer holds the `shown` pages the file shows, in
// the same order. Fails with the reason, for the user, when the object layer still finds another
// number of pages; a signed tree that is kept never fails.
[[nodiscard]] std::expected<void, std::string> take_shown_pages(cos::CosDocument& document, std::uint64_t shown,
                                                                SignedTree signed_tree = SignedTree::Kept);

}  // namespace quirelet::engine
