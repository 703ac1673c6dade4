#pragma once
// A mutable cell shared by everyone who holds a copy of the Ref.
#include <memory>
#include <utility>

namespace quenlo {

template <class T>
class Ref {
 public:
  explicit Ref(T value) : cell_(std::make_shared<T>(std::move(value))) {}
  T read() const { return *cell_; }
  void write(T value) const { *cell_ = std::move(value); }
  friend bool operator==(const Ref& a, const Ref& b) { return a.cell_ == b.cell_; }

 private:
  std::shared_ptr<T> cell_;
};

}  // namespace quenlo
