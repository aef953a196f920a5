#pragma once
// How a render worker gets the document it runs jobs on: the shared parse while it is trusted,
// made by the first worker that asks, else a parse of its own.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/render/render_pool.hpp"
#include "wake_channel.hpp"

namespace quirelet::render {

// Never fails: a failed parse, a retirement before any parse finished, or the service going
// away while this worker waits gives a document of kind 0 without a parse. The result always
// carries a fresh render cache.
[[nodiscard]] WorkerDocument obtain_worker_document(const base::SharedBytes& bytes,
                                                    std::span<const std::uint8_t> password, RenderPoolShared& pool,
                                                    WakeChannel& wake, std::size_t index);

}  // namespace quirelet::render
