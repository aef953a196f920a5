// The names of the built-in function library and the entries that run them.
#include <algorithm>
#include <array>
#include <string_view>

#include "library/entries.hpp"
#include "quirelet/js/formcalc.hpp"

namespace quirelet::js {
namespace {

struct BuiltinRow {
  std::string_view name;  // lower case
  FormCalcBuiltin run;
};

// Shorter names first, then by name, so that a lookup compares lengths before any character.
constexpr bool row_before(std::string_view a, std::string_view b) noexcept {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The network functions get, post and put are refused before the table is asked, because their
// message names them as the script wrote them.
constexpr std::array<BuiltinRow, 62> kBuiltins{{
    {"at", formcalc::call_at},
    {"fv", formcalc::call_fv},
    {"pv", formcalc::call_pv},
    {"abs", formcalc::call_abs},
    {"apr", formcalc::call_apr},
    {"avg", formcalc::call_avg},
    {"len", formcalc::call_len},
    {"max", formcalc::call_max},
    {"min", formcalc::call_min},
    {"mod", formcalc::call_mod},
    {"npv", formcalc::call_npv},
    {"pmt", formcalc::call_pmt},
    {"ref", formcalc::call_ref},
    {"str", formcalc::call_str},
    {"sum", formcalc::call_sum},
    {"ceil", formcalc::call_ceil},
    {"date", formcalc::call_date},
    {"eval", formcalc::call_eval},
    {"ipmt", formcalc::call_ipmt},
    {"left", formcalc::call_left},
    {"ppmt", formcalc::call_ppmt},
    {"rate", formcalc::call_rate},
    {"term", formcalc::call_term},
    {"time", formcalc::call_time},
    {"uuid", formcalc::call_uuid},
    {"count", formcalc::call_count},
    {"cterm", formcalc::call_cterm},
    {"floor", formcalc::call_floor},
    {"lower", formcalc::call_lower},
    {"ltrim", formcalc::call_ltrim},
    {"oneof", formcalc::call_oneof},
    {"parse", formcalc::call_parse},
    {"right", formcalc::call_right},
    {"round", formcalc::call_round},
    {"rtrim", formcalc::call_rtrim},
    {"space", formcalc::call_space},
    {"stuff", formcalc::call_stuff},
    {"upper", formcalc::call_upper},
    {"choose", formcalc::call_choose},
    {"concat", formcalc::call_concat},
    {"decode", formcalc::call_decode},
    {"encode", formcalc::call_encode},
    {"exists", formcalc::call_exists},
    {"format", formcalc::call_format},
    {"substr", formcalc::call_substr},
    {"within", formcalc::call_within},
    {"datefmt", formcalc::call_datefmt},
    {"replace", formcalc::call_replace},
    {"timefmt", formcalc::call_timefmt},
    {"wordnum", formcalc::call_wordnum},
    {"date2num", formcalc::call_date2num},
    {"hasvalue", formcalc::call_hasvalue},
    {"num2date", formcalc::call_num2date},
    {"num2time", formcalc::call_num2time},
    {"time2num", formcalc::call_time2num},
    {"unittype", formcalc::call_unittype},
    {"unitvalue", formcalc::call_unitvalue},
    {"num2gmtime", formcalc::call_num2time},
    {"isodate2num", formcalc::call_isodate2num},
    {"isotime2num", formcalc::call_time2num},
    {"localdatefmt", formcalc::call_datefmt},
    {"localtimefmt", formcalc::call_timefmt},
}};

static_assert(std::is_sorted(kBuiltins.begin(), kBuiltins.end(),
                             [](const BuiltinRow& a, const BuiltinRow& b) { return row_before(a.name, b.name); }));

}  // namespace

FormCalcBuiltin find_formcalc_builtin(std::string_view lower_name) noexcept {
  if (lower_name.size() < 2 || lower_name.size() > 12) return nullptr;
  const auto* row =
      std::lower_bound(kBuiltins.begin(), kBuiltins.end(), lower_name,
                       [](const BuiltinRow& r, std::string_view name) { return row_before(r.name, name); });
  return row != kBuiltins.end() && row->name == lower_name ? row->run : nullptr;
}

}  // namespace quirelet::js
