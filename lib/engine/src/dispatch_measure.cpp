// Measurement operations, carried out by the measurement library. A new measurement gets a fresh
// unique name and the edit's date, as every new comment does.
#include "dispatch_families.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/measure/create.hpp"
#include "quirelet/measure/viewports.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

// Wraps the library's error in the engine's measurement alternative, so that both operations below
// fail with the same kind of error and keep the library's own details.
Result measure_failure(const measure::MeasureError& error) {
  return std::unexpected(EngineError::Measure{error});
}

}  // namespace

// Picks the handler by the type held in the operation's kind. The generic handler at the end
// accepts whatever the two typed ones do not match, so an operation sent here by mistake comes
// back as an error and the document is not touched.
Result measurements(cos::CosDocument& document, const EditOperation& operation, EditContext& context) {
  return std::visit(base::Overloaded{
                        [&](const Op::AddMeasurement& op) -> Result {
                          const annot::CommentContext comment{next_annotation_identity(context).name, context.now_date};
                          const auto created = measure::create_measurement(document, op.measurement, comment);
                          if (!created) return measure_failure(created.error());
                          return {};
                        },
                        [&](const Op::SetMeasurementScale& op) -> Result {
                          // The corners go through in the order given, x0, y0, x1, y1. Nothing
                          // here sorts them.
                          const measure::ViewportRect rect{op.bounds.x0, op.bounds.y0, op.bounds.x1, op.bounds.y1};
                          const auto set = measure::set_viewport_scale(document, op.page, rect, op.name, op.scale);
                          if (!set) return measure_failure(set.error());
                          return {};
                        },
                        [](const auto&) -> Result {
                          return std::unexpected(EngineError::Measure{
                              measure::MeasureError::message("that is not a measurement operation")});
                        },
                    },
                    operation.kind);
}

}  // namespace quirelet::engine::dispatch
