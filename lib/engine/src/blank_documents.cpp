// New documents of empty pages.
#include "quirelet/create/new_document.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::engine {

// The page count comes before the size here but after it in new_blank_document(). A size or count
// refused there comes back as an edit error carrying its description, and nothing is saved.
std::expected<base::SharedBytes, EngineError> create_blank_document(const std::function<std::uint64_t()>& clock,
                                                                    std::uint64_t count, double width, double height) {
  auto document = create::new_blank_document(width, height, count);
  if (!document) return std::unexpected(EngineError::Edit{edit::EditError::message(document.error().describe())});
  return save_new_document(clock, *document);
}

}  // namespace quirelet::engine
