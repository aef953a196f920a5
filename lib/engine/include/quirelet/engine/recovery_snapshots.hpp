#pragma once
// What the recovery writer keeps of unsaved documents: the current bytes of every document that
// changed since it last asked.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::engine {

struct RecoverySnapshot {
  std::string display_name;
  std::optional<std::filesystem::path> path;
  base::SharedBytes bytes;
  std::uint64_t document_id = 0;
  bool encrypted = false;
};

}  // namespace quirelet::engine
