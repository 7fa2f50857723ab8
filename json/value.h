#pragma once
// Value containers shared by the records: a list that knows whether anything
// was ever put into it (an untouched list is written as null, a list made
// present but empty as []), and a type-erased holder for "any record".
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace zv::json {

class Writer;

template <class T>
class List {
 public:
  List() = default;
  List(std::initializer_list<T> init) : items_(init), present_(true) {}

  // Makes the list present (written as [] when still empty).
  List& MakePresent() {
    present_ = true;
    return *this;
  }
  void push_back(T v) {
    present_ = true;
    items_.push_back(std::move(v));
  }
  template <class... A>
  T& emplace_back(A&&... a) {
    present_ = true;
    return items_.emplace_back(std::forward<A>(a)...);
  }
  void clear() { items_.clear(); }
  // Back to the untouched (null) state.
  void Reset() {
    items_.clear();
    present_ = false;
  }
  bool present() const { return present_; }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  T& back() { return items_.back(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<T>& items() const { return items_; }
  std::vector<T>& items() { return items_; }

 private:
  std::vector<T> items_;
  bool present_ = false;
};

// Holds any record that can be written as JSON; empty means null.
class AnyData {
 public:
  AnyData() = default;
  template <class T>
  AnyData(T value)  // NOLINT: implicit on purpose, records convert to data
      : ptr_(std::make_shared<T>(std::move(value))), type_(&typeid(T)), write_(&WriteAs<T>) {}

  bool has_value() const { return ptr_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  // The record when it is of type T, else nullptr.
  template <class T>
  const T* get() const {
    return (ptr_ && *type_ == typeid(T)) ? static_cast<const T*>(ptr_.get()) : nullptr;
  }
  template <class T>
  T* get_mutable() {
    return (ptr_ && *type_ == typeid(T)) ? static_cast<T*>(const_cast<void*>(ptr_.get())) : nullptr;
  }

  void Write(Writer& w) const;

 private:
  template <class T>
  static void WriteAs(Writer& w, const void* p);

  std::shared_ptr<const void> ptr_;
  const std::type_info* type_ = nullptr;
  void (*write_)(Writer&, const void*) = nullptr;
};

}  // namespace zv::json
