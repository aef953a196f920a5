// The subsystems whose libraries are not part of this build yet. Each answers every operation it
// owns with its own "not available" error, so the session edit fails cleanly and nothing of the
// document changes.
#include "dispatch_families.hpp"

namespace quirelet::engine::dispatch {

Result added_items(cos::CosDocument&, const EditOperation&, EditContext&) {
  return std::unexpected(not_available<EngineError::Edit>("adding text boxes and images"));
}

}  // namespace quirelet::engine::dispatch
