#pragma once
// Storing an edited datasets packet in the document: read, edited by the data writer, encoded
// back in its own encoding and stored as a new (or the previously written) stream object.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/data_writer.hpp"
#include "quirelet/xfa/error.hpp"
#include "quirelet/xfa/packets.hpp"

namespace quirelet::xfa {

struct XfaDatasetsWriteResult {
  XfaNotices notices;
  std::optional<cos::ObjectId> written_object;
};

// `store_option` is the datasets stream the caller's earlier calls wrote last.
[[nodiscard]] std::expected<XfaDatasetsWriteResult, XfaError> store_xfa_datasets(
    cos::CosDocument& document, const std::vector<XfaDataBatch>& batches, std::optional<cos::ObjectId> store_option);
[[nodiscard]] std::expected<XfaDatasetsWriteResult, XfaError> store_data_changes(
    cos::CosDocument& document, const std::vector<XfaDataChange>& changes, std::optional<cos::ObjectId> store_option);
// The batches a run of script changes becomes, in order, duplicates folded.
[[nodiscard]] std::vector<XfaDataBatch> data_change_batches(const std::vector<XfaDataChange>& changes);

[[nodiscard]] std::optional<DecodedXfaText> read_datasets_packet(const cos::CosDocument& document,
                                                                 const cos::CosObject& packet, XfaNotices& notices);
[[nodiscard]] cos::ObjectId store_datasets_stream(cos::CosDocument& document, const cos::CosObject& packet,
                                                  std::optional<cos::ObjectId> store_option,
                                                  const std::vector<std::uint8_t>& bytes);
[[nodiscard]] std::optional<std::size_t> find_datasets_packet(const cos::CosArray& elements);
[[nodiscard]] std::optional<std::size_t> find_postamble_index(const cos::CosArray& elements);
[[nodiscard]] std::expected<void, cos::CosError> set_catalog_acroform(cos::CosDocument& document, std::uint32_t number,
                                                                      std::uint16_t generation,
                                                                      cos::CosDictionary acroform);

}  // namespace quirelet::xfa
