#pragma once
// The PDF/X identity of a source document (output intents, version, conformance, trapping and
// whether it had XMP metadata) and its carrying-over into a new document.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/copy.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

struct OutputIntentKey {
  cos::Bytes subtype;
  cos::Bytes condition_identifier;
  // The decoded destination profile, or its stored bytes when it does not decode.
  cos::Bytes profile;
  friend bool operator==(const OutputIntentKey&, const OutputIntentKey&) = default;
};

struct DocumentLevelData {
  std::vector<OutputIntentKey> output_intent_keys;
  std::optional<std::string> pdfx_version;
  std::optional<std::string> pdfx_conformance;
  // The catalog's /OutputIntents exactly as stored; not compared.
  std::optional<cos::CosObject> output_intents;
  // "True", "False" or "Unknown".
  std::optional<std::string> trapped;
  // Not compared.
  bool had_metadata = false;

  // Equal identities: the keys, version, conformance and trapping state.
  friend bool operator==(const DocumentLevelData& a, const DocumentLevelData& b) {
    return a.output_intent_keys == b.output_intent_keys && a.pdfx_version == b.pdfx_version &&
           a.pdfx_conformance == b.pdfx_conformance && a.trapped == b.trapped;
  }
};

// Never fails: what cannot be read counts as absent.
[[nodiscard]] DocumentLevelData read_document_level_data(const cos::CosDocument& source);

// The information text under `key` when it is not blank (trimmed), else the XMP property.
[[nodiscard]] std::optional<std::string> read_pdfx_text(const cos::CosDocument& source,
                                                        const std::optional<std::string>& xmp, std::string_view key,
                                                        std::string_view property);

// Writes the record into `target`: output intents (objects the page copy already copied, listed
// in `object_map`, are referenced rather than copied again), then with a PDF/X version the
// information entries and, when the source had metadata, a fresh XMP packet.
[[nodiscard]] std::expected<void, OrganizeError> apply_document_level_data(cos::CosDocument& target,
                                                                           const cos::CosDocument& source,
                                                                           DocumentLevelData data, IdMap object_map);

}  // namespace quirelet::organize
