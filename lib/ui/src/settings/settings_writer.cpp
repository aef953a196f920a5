/*
 * Turns the settings and the author's name into one JSON object, returned as compact text under
 * the keys that SettingsReader::restore looks up. SettingsWriter::text fills the record, and the
 * helpers before it build the nested values. Some state is deliberately left out: identities that
 * live in a system store, and the last session when reopening is off. A key or value shape changed
 * here must change in the reader too, or the setting is no longer restored.
 */
#include <cmath>

#include "quirelet/base/base64.hpp"
#include "quirelet/ui/settings/settings_io.hpp"
#include "settings/nested_readers.hpp"

namespace quirelet::ui {
namespace {

constexpr std::string_view kDefaultDateFormat = "m/d/yyyy";

// Widened to 64 bits, so 0.1f is written as 0.10000000149011612; not finite: null.
Json float_value(float number) {
  if (!std::isfinite(number)) return nullptr;
  return static_cast<double>(number);
}

// Strokes nest three deep: list, stroke, point. One stroke through (1, 2) and (3, 4.5) becomes
// [[[1.0,2.0],[3.0,4.5]]].
Json strokes_value(const std::vector<SignatureStroke>& strokes) {
  Json value = Json::array();
  for (const auto& stroke : strokes) {
    Json points = Json::array();
    for (const auto& point : stroke) points.push_back(Json::array({float_value(point[0]), float_value(point[1])}));
    value.push_back(std::move(points));
  }
  return value;
}

// Gives an object whose single key names the kind, for example {"Typed":"Ann"}, so the reader can
// tell which form the value has.
Json signature_mark_value(const SignatureMark& mark) {
  return std::visit(
      [](const auto& data) -> Json {
        using Kind = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<Kind, SignatureMarkKind::Drawn>) {
          return Json{{"Drawn", strokes_value(data.strokes)}};
        } else if constexpr (std::is_same_v<Kind, SignatureMarkKind::Typed>) {
          return Json{{"Typed", data.text}};
        } else {
          // This branch takes every kind not named above and expects it to hold an image, so a new
          // kind needs a branch of its own. The PNG bytes go in as base64 because JSON strings
          // cannot hold arbitrary bytes.
          return Json{{"Image", base::base64_encode(data.image.png.span())}};
        }
      },
      mark);
}

Json last_session_value(const LastSession& session) {
  Json files = Json::array();
  for (const auto& file : session.files) {
    // Files past the limit are dropped from the end; the first kMaxSessionFiles keep their order.
    if (files.size() == kMaxSessionFiles) break;
    files.push_back({{"page", file.page}, {"path", file.path}});
  }
  return {{"active", session.active ? Json(*session.active) : Json(nullptr)}, {"files", std::move(files)}};
}

Json combine_columns_value(const CombineColumnLayout& layout) {
  Json order = Json::array();
  for (const CombineColumn column : layout.order) order.push_back(combine_column_name(column));
  // Null records that no widths are set, which differs from an empty array.
  Json widths = nullptr;
  if (layout.widths) {
    widths = Json::array();
    for (const float width : *layout.widths) widths.push_back(float_value(width));
  }
  return {{"order", std::move(order)}, {"widths", std::move(widths)}};
}

Json actions_value(const std::vector<ActionPreset>& actions) {
  Json value = Json::array();
  for (const auto& action : actions) {
    Json steps = Json::array();
    for (const auto& step : action.steps) {
      // Each step is written as a pair of id and text. A kind that takes no text gets an empty
      // string, so text left over in such a step is not saved.
      const std::string argument = engine::action_step_takes_text(step.kind) ? step.text : std::string();
      steps.push_back(Json::array({engine::action_step_id(step.kind), argument}));
    }
    value.push_back({{"description", action.description}, {"name", action.name}, {"steps", std::move(steps)}});
  }
  return value;
}

// Identities of a system store are found there again at each start; only file identities are
// written.
bool stored_in_system(const DigitalIdEntry& entry) {
  return entry.path.starts_with("windows:") || entry.path.starts_with("keychain:");
}

}  // namespace

std::string SettingsWriter::text() const {
  const GuiSettings& s = settings;
  // Because the keys are sorted, the order of the assignments below does not affect the output:
  // "actions" is set late yet comes out first.
  Json record = Json::object();  // keys kept in byte order
  record["trusted"] = s.trusted_certificates;
  Json recent = Json::array();
  for (const auto& file : s.recent) {
    recent.push_back({{"name", file.name}, {"pages", file.pages}, {"path", file.path}, {"size", file.size}});
  }
  record["recent"] = std::move(recent);
  record["reopen_last_session"] = s.reopen_last_session;
  // With reopening off, the paths of the last session are not written, even if the settings still
  // hold them; the null reads back as an empty session.
  record["last_session"] = s.reopen_last_session ? last_session_value(s.last_session) : Json(nullptr);
  record["pinned_folders"] = s.pinned_folders;
  record["theme"] = theme_name(s.theme);
  record["default_mode"] = workspace_mode_name(s.default_mode);
  record["default_layout"] = page_layout_name(s.default_layout);
  record["default_zoom"] = format_default_zoom(s.default_zoom);
  record["highlight_fields"] = s.highlight_fields;
  record["language"] = s.language;
  record["flatten_fill_sign"] = s.flatten_fill_sign;
  // The engine keeps no pattern for the default one; the record still writes every key, so the
  // default is written as its own pattern, which reads back as no pattern again.
  record["date_format"] = s.date_format ? *s.date_format : std::string(kDefaultDateFormat);
  // Null stands for no language chosen; the reader accepts only a string here, so it leaves the
  // setting alone.
  record["date_language"] = s.date_language ? Json(*s.date_language) : Json(nullptr);
  record["author"] = std::string(author);
  // All three keys start as null and at most one is filled, according to the signature's kind.
  // That matters on reading, where a later key overrides an earlier one: a leftover text would
  // replace a drawing.
  record["signature"] = nullptr;
  record["signature_text"] = nullptr;
  record["signature_image"] = nullptr;
  if (s.signature) {
    if (const auto* drawn = std::get_if<SignatureMarkKind::Drawn>(&*s.signature))
      record["signature"] = strokes_value(drawn->strokes);
    if (const auto* typed = std::get_if<SignatureMarkKind::Typed>(&*s.signature))
      record["signature_text"] = typed->text;
    if (std::holds_alternative<SignatureMarkKind::Image>(*s.signature))
      record["signature_image"] = signature_mark_value(*s.signature);
  }
  // Initials have one key for all kinds, so they need the form that names the kind; a drawn or
  // typed signature is told apart by its key and stored bare.
  record["initials"] = s.initials ? signature_mark_value(*s.initials) : Json(nullptr);
  Json ids = Json::array();
  for (const auto& id : s.digital_ids) {
    if (stored_in_system(id)) continue;
    ids.push_back(
        {{"email", id.email}, {"expires", id.expires}, {"issuer", id.issuer}, {"name", id.name}, {"path", id.path}});
  }
  record["digital_ids"] = std::move(ids);
  // Only where the store is: the password that opens its files is never written.
  if (!s.certificate_store.empty()) record["certificate_store"] = s.certificate_store;
  Json stamps = Json::array();
  for (const auto& stamp : s.custom_stamps) {
    stamps.push_back({{"category", stamp.category},
                      {"data", base::base64_encode(stamp.data.span())},
                      {"file", stamp.file},
                      {"name", stamp.name},
                      {"page", stamp.page}});
  }
  record["custom_stamps"] = std::move(stamps);
  // Stored the other way round from the field, as the reader expects: javascript_disabled true is
  // written as false.
  record["javascript"] = !s.javascript_disabled;
  record["actions"] = actions_value(s.actions);
  record["combine_columns"] = combine_columns_value(s.combine_columns);
  record["comments_panel_closed"] = s.comments_panel_closed;
  // Texts come from the record itself and were valid UTF-8 when read; anything else a
  // caller put in is written with replacement characters rather than failing the save.
  return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quirelet::ui
