#pragma once
// Checks shared by the writer's tests: qpdf as an independent reader of the bytes we write, and
// a value-by-value comparison of everything two documents reach from their trailers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "quirelet/cos/document.hpp"

namespace quirelet::cos::save_check {

struct QpdfReport {
  int exit_code = -1;  // 0 clean, 2 errors, 3 warnings only, 124 timed out
  std::string output;
};

// Runs "qpdf --check" on `bytes` written to a temporary file of its own.
inline QpdfReport qpdf_check(std::span<const std::uint8_t> bytes, const std::string& password = {}) {
  QpdfReport report;
  std::string path = (std::filesystem::temp_directory_path() / "quirelet-save-XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    report.output = "cannot create a temporary file";
    return report;
  }
  ::close(fd);
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A bound on time, so one pathological file cannot stall a whole test run.
  std::string command = "timeout 300 qpdf --check";
  if (!password.empty()) command += " --password='" + password + "'";
  command += " '" + path + "' 2>&1";
  const testing::ProgramResult run = testing::run_shell(command);
  report.exit_code = run.exit_code;
  report.output = run.output;
  std::filesystem::remove(path);
  // Messages name the file; "FILE" instead lets reports of two files be compared.
  for (std::size_t at = report.output.find(path); at != std::string::npos; at = report.output.find(path, at)) {
    report.output.replace(at, path.size(), "FILE");
  }
  return report;
}

// Where two documents differ when both are walked from the same trailer keys, or "" when every
// reachable value is equal. References are followed on both sides in step, so renumbering does
// not count; a reference to nothing equals null; strings compare by their bytes and
// numbers by their value; /Length is not compared (it may be indirect
// on one side); stream data is compared decoded, and raw when neither side can decode it.
class ReachableComparison {
 public:
  ReachableComparison(const CosDocument& a, const CosDocument& b) : a_(a), b_(b) {}

  std::string run(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      const CosObject* left = a_.trailer().get(key);
      const CosObject* right = b_.trailer().get(key);
      const CosObject null;
      compare(left ? *left : null, right ? *right : null, std::string("trailer /") + key);
    }
    while (difference_.empty() && !pending_.empty()) {
      const auto [left, right, path] = pending_.front();
      pending_.pop_front();
      compare(*a_.get_object(left.number), *b_.get_object(right.number), path);
    }
    return difference_;
  }

 private:
  struct Pending {
    ObjectId left, right;
    std::string path;
  };

  // A reference to an object that does not load reads as null, as a reader sees it.
  static bool is_null_like(const CosDocument& document, const CosObject& object) {
    if (object.is_null()) return true;
    const ObjectId* id = object.as_reference();
    return id != nullptr && document.get_object(id->number)->is_null();
  }

  void differ(const std::string& path, const std::string& what) {
    if (difference_.empty()) difference_ = path + ": " + what;
  }

  // The writer writes a real that a float holds exactly as the float's shortest text, which reads
  // back as the same float (not always as the same double).
  static bool same_single_precision(double left, double right) {
    const auto in_range = [](double value) { return std::fabs(value) <= std::numeric_limits<float>::max(); };
    if (!in_range(left) || !in_range(right)) return false;
    const float single = static_cast<float>(left);
    const bool one_is_exact =
        static_cast<double>(single) == left || static_cast<double>(static_cast<float>(right)) == right;
    return one_is_exact && static_cast<float>(right) == single;
  }

  void compare(const CosObject& left, const CosObject& right, const std::string& path) {
    if (!difference_.empty()) return;
    const ObjectId* left_id = left.as_reference();
    const ObjectId* right_id = right.as_reference();
    if (left_id && right_id) {
      if (seen_.insert({left_id->number, right_id->number}).second) pending_.push_back({*left_id, *right_id, path});
      return;
    }
    if (left_id || right_id) {
      if (is_null_like(a_, left) && is_null_like(b_, right)) return;
      if (left_id) return compare(*a_.get_object(left_id->number), right, path);
      return compare(left, *b_.get_object(right_id->number), path);
    }
    // An integral Real is written without a point and reads back as an Integer of equal value.
    const auto left_number = left.as_number();
    const auto right_number = right.as_number();
    if (left_number && right_number) {
      if (*left_number != *right_number && !same_single_precision(*left_number, *right_number)) {
        differ(path, "numbers differ");
      }
      return;
    }
    if (left.kind() != right.kind()) return differ(path, "kinds differ");
    switch (left.kind()) {
      case CosKind::Array: {
        const CosArray& l = *left.as_array();
        const CosArray& r = *right.as_array();
        if (l.size() != r.size()) return differ(path, "array lengths differ");
        for (std::size_t i = 0; i < l.size(); ++i) compare(l[i], r[i], path + "[" + std::to_string(i) + "]");
        return;
      }
      case CosKind::Dictionary: return compare_dictionaries(*left.as_dictionary(), *right.as_dictionary(), path);
      case CosKind::Stream: {
        const CosStream& l = *left.as_stream();
        const CosStream& r = *right.as_stream();
        compare_dictionaries(l.dict, r.dict, path);
        auto left_data = l.decode(a_.decode_limit());
        auto right_data = r.decode(b_.decode_limit());
        if (left_data.has_value() != right_data.has_value()) return differ(path, "only one stream decodes");
        if (left_data ? *left_data != *right_data : !std::ranges::equal(l.raw(), r.raw())) {
          return differ(path, "stream data differs");
        }
        return;
      }
      case CosKind::String:
        // The form a string was read in only steers how it is written again.
        if (left.as_string()->bytes != right.as_string()->bytes) differ(path, "strings differ");
        return;
      default:
        if (left != right) differ(path, "values differ");
        return;
    }
  }

  void compare_dictionaries(const CosDictionary& left, const CosDictionary& right, const std::string& path) {
    const auto without_length = [](const CosDictionary& dict) {
      std::vector<const CosDictEntry*> entries;
      for (const CosDictEntry& entry : dict.entries()) {
        if (entry.key != "Length") entries.push_back(&entry);
      }
      return entries;
    };
    const auto l = without_length(left);
    const auto r = without_length(right);
    if (l.size() != r.size()) return differ(path, "dictionary sizes differ");
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i]->key != r[i]->key) return differ(path, "keys differ: " + l[i]->key + " / " + r[i]->key);
      compare(l[i]->value, r[i]->value, path + "/" + l[i]->key);
    }
  }

  const CosDocument& a_;
  const CosDocument& b_;
  std::deque<Pending> pending_;
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen_;
  std::string difference_;
};

inline std::string compare_reachable(const CosDocument& a, const CosDocument& b,
                                     std::initializer_list<const char*> keys = {"Root", "Info"}) {
  return ReachableComparison(a, b).run(keys);
}

}  // namespace quirelet::cos::save_check
