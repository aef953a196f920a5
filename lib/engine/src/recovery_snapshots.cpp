/*
 * Collects snapshots of modified sessions whose revision has moved since their last one; recording
 * the revision on the way makes a second call without edits in between return nothing.
 */
#include "quirelet/engine/recovery_snapshots.hpp"

#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {

std::vector<RecoverySnapshot> Engine::take_recovery_snapshots() {
  std::vector<RecoverySnapshot> snapshots;
  for (DocumentSession& session : sessions) {
    if (!session.modified || session.revision == session.snapshot_revision) continue;
    session.snapshot_revision = session.revision;
    // Either source is enough: the inspection or the loaded document's security.
    const bool encrypted =
        session.inspection.encrypted || (session.document && session.document->security() != nullptr);
    snapshots.push_back({session.display_name, session.path, session.file_bytes, session.id, encrypted});
  }
  return snapshots;
}

}  // namespace quirelet::engine
