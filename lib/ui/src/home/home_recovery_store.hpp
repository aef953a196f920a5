#pragma once
// The recovery copies of the home area are the interface library's store; start-up says where
// this run keeps them.
#include "quirelet/ui/recovery/recovery_store.hpp"

namespace quirelet::gui {

using ui::RecoveryMeta;
using ui::RecoveryStore;

}  // namespace quirelet::gui
