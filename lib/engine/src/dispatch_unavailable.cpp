// The subsystems whose libraries are not part of this build yet. Each answers every operation it
// owns with its own "not available" error, so the session edit fails cleanly and nothing of the
// document changes.
#include "dispatch_families.hpp"

namespace quirelet::engine::dispatch {

// Placing a picture as a stamp needs the organiser's page import and the image embedding.
Result stamps_as_comments(cos::CosDocument&, const EditOperation&, EditContext&) {
  return std::unexpected(not_available<EngineError::Edit>("placing picture stamps"));
}

Result form_scripts(cos::CosDocument&, const EditOperation&, EditContext&) {
  return std::unexpected(not_available<EngineError::Script>("running form scripts"));
}

}  // namespace quirelet::engine::dispatch
