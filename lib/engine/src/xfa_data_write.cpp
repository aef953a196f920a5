#include "xfa_data_write.hpp"

#include "quirelet/base/exception_text.hpp"
#include "quirelet/xfa/acroform_fields.hpp"
#include "quirelet/xfa/field_data.hpp"

namespace quirelet::engine {

std::expected<std::vector<std::string>, std::string> write_xfa_field_values(cos::CosDocument& document,
                                                                            XfaDataState& xfa_state) {
  std::optional<cos::ObjectId> store;
  if (xfa_state) store = cos::ObjectId{xfa_state->first, static_cast<std::uint16_t>(xfa_state->second)};
  auto written = xfa::write_field_values_to_xfa_data(document, xfa::read_xfa_field_states(document), store);
  if (!written) return std::unexpected(written.error().fmt());
  if (written->written_object) {
    xfa_state = std::pair{written->written_object->number, std::uint32_t{written->written_object->generation}};
  }
  return std::move(written->notices);
}

XfaDataWriteOutcome guard_xfa_data_write(cos::CosDocument& document, XfaDataState& xfa_state) {
  try {
    auto written = write_xfa_field_values(document, xfa_state);
    if (!written) return XfaDataWriteFailed{std::move(written.error())};
    return XfaDataWritten{std::move(*written)};
  } catch (...) {
    return XfaDataWriteCrashed{base::current_exception_text()};
  }
}

std::expected<std::vector<std::string>, EngineError> write_back_xfa_data(cos::CosDocument& document,
                                                                         XfaDataState& xfa_state) {
  XfaDataWriteOutcome outcome = guard_xfa_data_write(document, xfa_state);
  if (auto* written = std::get_if<XfaDataWritten>(&outcome)) return std::move(written->notices);
  if (auto* failed = std::get_if<XfaDataWriteFailed>(&outcome)) {
    return std::unexpected(EngineError::WriteFailed{std::move(failed->text)});
  }
  return std::unexpected(
      EngineError::WriteFailed{xfa_write_panic_error(std::get<XfaDataWriteCrashed>(outcome).message)});
}

}  // namespace quirelet::engine
