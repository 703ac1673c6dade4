#pragma once
// Shared ownership with the count inside the object: one allocation per shared
// object, and no control block type per stored type.
#include <atomic>
#include <concepts>
#include <utility>

namespace quenlo::detail {

// The base of every object handed around by Rc. Programs and key maps are shared
// between threads that read lines at the same time, so the count is atomic.
class Counted {
 public:
  Counted() = default;
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  virtual ~Counted() = default;

  // Always inline, also in code built for size: a call costs more than the count.
  [[gnu::always_inline]] void retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  // True when the last reference went.
  [[gnu::always_inline]] bool release() const noexcept { return refs_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  bool unique() const noexcept { return refs_.load(std::memory_order_acquire) == 1; }

 private:
  mutable std::atomic<long> refs_{0};
};

// A shared reference to an immutable T (a subclass of Counted).
template <class T>
class Rc {
 public:
  Rc() = default;
  // Takes a newly made object (or one already shared).
  explicit Rc(const T* p) noexcept : p_(p) {
    if (p_) p_->retain();
  }
  Rc(const Rc& other) noexcept : Rc(other.p_) {}
  Rc(Rc&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
    requires std::convertible_to<const U*, const T*>
  Rc(Rc<U> other) noexcept : p_(other.detach()) {}  // NOLINT: implicit like pointers
  Rc& operator=(Rc other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Rc() { reset(); }

  void reset() noexcept {
    if (const T* p = std::exchange(p_, nullptr); p && p->release()) delete p;
  }
  const T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool unique() const noexcept { return p_ && p_->unique(); }

  // Gives up the reference without releasing it (for conversions between Rc types).
  const T* detach() noexcept { return std::exchange(p_, nullptr); }

 private:
  const T* p_ = nullptr;
};

template <class T, class... Args>
Rc<T> makeRc(Args&&... args) {
  return Rc<T>(new T(std::forward<Args>(args)...));
}

}  // namespace quenlo::detail
