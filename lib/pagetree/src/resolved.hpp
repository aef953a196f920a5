#pragma once
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::pagetree {

// A value with one level of indirection taken away: a Reference is loaded from the document (by
// number; a missing object reads as Null), any other value is looked at where it lies, so a
// direct array or dictionary is never copied just to be read. Holds the loaded handle so the
// view stays valid while this lives.
class Resolved {
 public:
  Resolved(const cos::CosDocument& doc, const cos::CosObject& value) {
    if (const cos::ObjectId* id = value.as_reference()) {
      loaded_ = doc.get_object(id->number);
      value_ = loaded_.get();
    } else {
      value_ = &value;
    }
  }
  Resolved(const Resolved&) = delete;
  Resolved& operator=(const Resolved&) = delete;

  const cos::CosObject& operator*() const noexcept { return *value_; }
  const cos::CosObject* operator->() const noexcept { return value_; }

 private:
  cos::ObjectRef loaded_;
  const cos::CosObject* value_ = nullptr;
};

}  // namespace quirelet::pagetree
