// What a save stamps on the document it writes: the modification date and the file identifier.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <limits>
#include <memory>

#include "quirelet/cos/writer.hpp"
#include "save_internal.hpp"

namespace quirelet::cos {
namespace {

// Supplies three independent pieces of save metadata. format_pdf_date turns a count of seconds
// since 1970 into a UTC date string, going through civil_from_days for the calendar part.
// set_info_entry takes a date string already made by its caller and stores it under /ModDate,
// through the document's own change calls. ensure_file_id hashes a seed and a sample of the bytes,
// then spreads the 64-bit result over a 16-byte identifier for the trailer.
constexpr std::uint64_t kFnvOffsetBasis = 0xCBF29CE484222325;
constexpr std::uint64_t kFnvPrime = 0x100000001B3;
constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
constexpr std::size_t kSampledBlocks = 4096;
constexpr std::size_t kHashedTail = 64;

// Writes exactly eight bytes, most significant first, so `out` must have room for them.
void put_big_endian(std::uint64_t value, std::uint8_t* out) {
  for (int i = 7; i >= 0; --i) {
    *out++ = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// Sampling keeps the cost fixed for large files; the tail covers the trailer, where two
// revisions of one file differ.
std::uint64_t file_hash(std::uint64_t seed, std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = seed ^ kFnvOffsetBasis;
  const auto mix = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= kFnvPrime;
  };
  // At least 1, or an input under 4096 bytes would give a step of 0 and a loop that never ends.
  // 10,000 bytes give a step of 2 and 5,000 samples.
  const std::size_t step = std::max<std::size_t>(1, bytes.size() / kSampledBlocks);
  for (std::size_t i = 0; i < bytes.size(); i += step) mix(bytes[i]);
  const std::size_t tail = std::min(kHashedTail, bytes.size());
  for (std::size_t i = 0; i < tail; ++i) mix(bytes[bytes.size() - 1 - i]);
  return hash;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (eras of 400 years, March-based years so
// that the leap day comes last).
CivilDate civil_from_days(std::int64_t days) {
  // Moves day 0 to 0000-03-01. For 1970-01-01 the shifted count is 719468: era 4, day of era
  // 135080, year of era 369, day of year 306, month index 10, which gives January 1 of 369 + 1600
  // + 1 = 1970.
  const std::int64_t shifted = days + 719468;
  // Subtracting 146096 first makes the division round down for negative counts, so day_of_era
  // stays within 0 to 146096.
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const auto day_of_era = static_cast<std::uint64_t>(shifted - era * 146097);
  const std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::uint64_t month_index = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(month_index < 10 ? month_index + 3 : month_index - 9);
  // January and February close a March-based year, so they belong to the next calendar year.
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

}  // namespace

std::string format_pdf_date(std::int64_t seconds) {
  constexpr std::int64_t kSecondsPerDay = 86400;
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t second_of_day = seconds % kSecondsPerDay;
  // Division truncates toward zero, so times before 1970 leave a negative remainder. For -1 it
  // becomes 86399 and the day -1: D:19691231235959Z.
  if (second_of_day < 0) {
    second_of_day += kSecondsPerDay;
    --days;
  }
  const CivilDate date = civil_from_days(days);
  std::array<char, 48> buffer{};
  const int length = std::snprintf(
      buffer.data(), buffer.size(), "D:%04lld%02u%02u%02lld%02lld%02lldZ", static_cast<long long>(date.year),
      date.month, date.day, static_cast<long long>(second_of_day / 3600),
      static_cast<long long>(second_of_day / 60 % 60), static_cast<long long>(second_of_day % 60));
  // snprintf returns a negative length on failure, which becomes an empty string here.
  return std::string(buffer.data(), static_cast<std::size_t>(std::max(length, 0)));
}

void ensure_file_id(CosDictionary& trailer, std::uint64_t seed, std::span<const std::uint8_t> bytes) {
  if (const CosObject* id = trailer.get("ID")) {
    if (const CosArray* array = id->as_array(); array != nullptr && array->size() == 2) return;
  }
  const std::uint64_t hash = file_hash(seed, bytes);
  Bytes identifier(16);
  put_big_endian(hash, identifier.data());
  put_big_endian(std::rotl(hash, 29) * kGoldenRatio, identifier.data() + 8);
  CosArray pair;
  // The first string copies the identifier and the second takes it over; the move has to come
  // last.
  pair.emplace_back(CosString{identifier, true});
  pair.emplace_back(CosString{std::move(identifier), true});
  trailer.set("ID", CosObject(std::move(pair)));
}

void set_info_entry(CosDocument& document, const SaveOptions& options) {
  if (!options.modification_date) return;
  const std::string& date = *options.modification_date;
  CosObject mod_date(CosString{Bytes(date.begin(), date.end()), false});

  const CosObject* info = document.trailer().get("Info");
  if (info == nullptr || info->as_reference() == nullptr) {
    // A dictionary written directly in the trailer moves into an object of its own with all its
    // entries, so the date never costs the title, author or anything else it holds.
    CosDictionary dict;
    if (info != nullptr) {
      if (const CosDictionary* direct = info->as_dictionary()) dict = direct->clone();
    }
    dict.set("ModDate", std::move(mod_date));
    // The object is added first because the trailer entry needs its number.
    const std::uint32_t number = document.add_object(std::move(dict));
    document.set_trailer_entry("Info", CosObject(ObjectId{number, 0}));
    return;
  }
  const ObjectId id = *info->as_reference();
  // The date goes into a clone stored under the same id, so the trailer's reference stays as it
  // is.
  CosObject updated = document.get_object(id.number)->clone();
  if (CosDictionary* dict = updated.as_dictionary()) {
    dict->set("ModDate", std::move(mod_date));
  } else if (CosStream* stream = updated.as_stream()) {
    stream->dict.set("ModDate", std::move(mod_date));
  } else {
    return;
  }
  document.set_object(id, std::move(updated));
}

}  // namespace quirelet::cos
