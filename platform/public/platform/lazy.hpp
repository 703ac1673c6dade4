#pragma once
// A memoising thunk: a value computed at most once, on first demand, and shared by
// every copy. Thread-safe: concurrent forcers wait for the one computing it. A
// failure is stored and rethrown on every force; a thunk that needs its own value
// is reported as LazyCycle instead of hanging.
//
// A thunk may return another Lazy instead of a value; forcing then follows the
// chain in a loop (no nested calls) and every cell on it ends up sharing the final
// value. Releasing cells is iterative, so long chains neither overflow the stack
// when forced nor when destroyed.
//
// Forcing inside a thunk nests on the native stack. For thunks made with delayPure
// (pure functions of what they capture) the nesting is bounded: a pure thunk that
// demands a value too deep inside other forcing is abandoned, the value it wanted
// is computed from the outermost force's own work list, and the thunk runs again
// from its start. So a million nested pure thunks force in constant stack, on any
// thread, and no thread is ever started for stack.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#pragma GCC visibility push(default)
namespace platform {

// The value of a thunk was demanded while that same thunk was being computed.
class LazyCycle : public std::logic_error {
 public:
  LazyCycle() : std::logic_error("Lazy: value depends on itself") {}
};

template <class T>
class Lazy;

// What a thunk returns: its value, or another Lazy whose value it shares.
template <class T>
using LazyStep = std::variant<T, Lazy<T>>;

namespace detail {

// Cells are small and are made and freed in great numbers: they come from slabs of
// blocks of a few sizes, and each thread keeps a bounded stock of blocks of each size.
// One definition serves the whole process, whichever library's code makes or frees a
// cell, so every block goes back where it came from.
void* cellAllocate(std::size_t size);
void cellFree(void* block, std::size_t size) noexcept;
// Blocks up to this size come from the slabs; larger ones from operator new.
inline constexpr std::size_t kCellBlockMax = 240;

// The count of a pinned cell: one that lives for the rest of the run (a process-wide
// constant). Copies and releases of it leave the count alone, so threads sharing a
// constant do not contend for its cache line.
inline constexpr std::uint32_t kPinnedRefs = std::uint32_t{1} << 31;

// A cell's header is its vtable and these two counts, 16 bytes: documents and numbers
// are made of millions of cells, most of them holding a value from the start. What
// only a running cell needs (who runs it) lives in the thunk cells, and a dead cell
// waiting to be deleted is linked through the bytes of its counts.
struct LazyCellBase {
  std::atomic<std::uint32_t> refs{1};
  std::atomic<std::uint32_t> status{0};  // a LazyStatus
  LazyCellBase() = default;
  LazyCellBase(const LazyCellBase&) = delete;
  LazyCellBase& operator=(const LazyCellBase&) = delete;
  virtual ~LazyCellBase() = default;
  static void* operator new(std::size_t size) { return cellAllocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { cellFree(block, size); }
  static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
  // The global sized aligned delete is declared only with -fsized-deallocation (clang's
  // default leaves it out), so the unsized one frees the block.
  static void operator delete(void* block, std::size_t, std::align_val_t a) noexcept { ::operator delete(block, a); }
};

// Drops one reference; the last one deletes the cell. Cells freed while another is
// being deleted are queued, so freeing a long chain never recurses.
inline void lazyRelease(LazyCellBase* cell) noexcept;
inline void queueDead(LazyCellBase* cell) noexcept;
inline LazyCellBase* unqueueDead() noexcept;

// Identity of the evaluator running on this thread.
inline std::uint64_t currentEvaluator() noexcept;

// True when a pure thunk may not force a pending value here: it runs too deep
// inside other pure thunks, or the thread's stack is close to its end.
inline bool lazyMustSuspend() noexcept;

// The thunk's per-thread state is defined once, in the platform library (lazy_cells.cpp),
// whichever library's inline code reaches it: one of each per thread in the process.
// Each is constant-initialised (constinit), so reaching it needs no guard.

// Pure thunks running on this thread since the nearest force that keeps a work list.
extern thread_local constinit int pureDepth;

// The work of forcing one cell, kept while the values it waits for are computed.
struct LazyJob {
  virtual ~LazyJob() = default;
  virtual void run() = 0;  // as far as it gets; throws LazySuspend for what it needs first
};

// Thrown out of pure thunks when a value they demand must be computed first from
// the outermost force's work list. Deliberately not a std::exception: code inside
// a pure thunk lets exceptions it does not know pass.
struct LazySuspend {
  std::unique_ptr<LazyJob> needed;
};

// Runs jobs, and the jobs they need first, until the first one is done.
inline void runJobs(std::unique_ptr<LazyJob> first);

enum LazyStatus : std::uint32_t { kPending, kRunning, kDone, kFailed, kForwarded };

template <class T>
struct LazyCell : LazyCellBase {
  union {
    T value;                   // in kDone
    LazyCell* forward;         // in kForwarded: counted; a kDone cell but after a suspension
    std::exception_ptr error;  // in kFailed
  };

  template <class... Args>
  explicit LazyCell(std::in_place_t, Args&&... args) {
    ::new (static_cast<void*>(&value)) T(std::forward<Args>(args)...);
    status.store(kDone, std::memory_order_relaxed);
  }
  ~LazyCell() override {
    switch (status.load(std::memory_order_relaxed)) {
      [[likely]] case kDone: value.~T(); break;
      case kForwarded: lazyRelease(forward); break;
      case kFailed: error.~exception_ptr(); break;
      default: break;
    }
  }
  virtual LazyStep<T> run() { throw std::logic_error("Lazy: no thunk"); }
  virtual void dropThunk() noexcept {}
  virtual bool pure() const noexcept { return false; }
  // The evaluator running the cell, while it is kRunning. Only thunk cells are ever
  // pending, so only they can be claimed and run.
  virtual std::atomic<std::uint64_t>* runner() const noexcept { return nullptr; }

 protected:
  LazyCell() {}  // pending: for thunk cells
};

// The thunk lives in the storage its value takes later when it fits there (it is
// dropped before the value, forward or failure is stored), so a deferred cell is
// hardly larger than an evaluated one.
template <class T, class F, bool Pure>
struct LazyThunkCell final : LazyCell<T> {
  static constexpr std::size_t kSlotSize = std::max({sizeof(T), sizeof(void*), sizeof(std::exception_ptr)});
  static constexpr bool kInSlot = sizeof(F) <= kSlotSize && alignof(F) <= alignof(LazyCell<T>);
  struct NoSlot {};
  struct OwnSlot {
    alignas(F) unsigned char bytes[sizeof(F)];
  };
  [[no_unique_address]] std::conditional_t<kInSlot, NoSlot, OwnSlot> own;
  bool hasFn = true;  // until it has run
  mutable std::atomic<std::uint64_t> owner{0};  // the evaluator running it

  explicit LazyThunkCell(F f) { ::new (slot()) F(std::move(f)); }
  ~LazyThunkCell() override { dropThunk(); }
  void* slot() {
    if constexpr (kInSlot)
      return static_cast<void*>(&this->value);
    else
      return static_cast<void*>(own.bytes);
  }
  F& fn() { return *std::launder(static_cast<F*>(slot())); }
  LazyStep<T> run() override {
    using R = std::decay_t<std::invoke_result_t<F&>>;
    if constexpr (std::is_same_v<R, LazyStep<T>>)
      return fn()();
    else if constexpr (std::is_base_of_v<Lazy<T>, R>)
      return LazyStep<T>(std::in_place_index<1>, fn()());
    else
      return LazyStep<T>(std::in_place_index<0>, fn()());
  }
  void dropThunk() noexcept override {
    if (hasFn) {
      hasFn = false;
      fn().~F();
    }
  }
  bool pure() const noexcept override { return Pure; }
  std::atomic<std::uint64_t>* runner() const noexcept override { return &owner; }
};

}  // namespace detail

template <class T>
class Lazy {
  using Cell = detail::LazyCell<T>;

 public:
  // An already evaluated value.
  Lazy(const T& value) : cell_(new Cell(std::in_place, value)) {}         // NOLINT: implicit on purpose
  Lazy(T&& value) : cell_(new Cell(std::in_place, std::move(value))) {}  // NOLINT: implicit on purpose
  // A value made in its cell from args.
  template <class... Args>
  explicit Lazy(std::in_place_t, Args&&... args) : cell_(new Cell(std::in_place, std::forward<Args>(args)...)) {}

  // A deferred computation: f() returns a T, a Lazy<T> or a LazyStep<T>. f runs at
  // most once.
  template <class F>
  static Lazy delay(F f) {
    return Lazy(new detail::LazyThunkCell<T, std::decay_t<F>, false>(std::move(f)));
  }
  // The same for an f that is a pure function of what it captured. When it demands,
  // deep inside other forcing, a value not yet known, f may be stopped there and run
  // again from its start once that value is known; its result is still computed
  // and stored once. Its own code lets exceptions it does not know pass.
  template <class F>
  static Lazy delayPure(F f) {
    return Lazy(new detail::LazyThunkCell<T, std::decay_t<F>, true>(std::move(f)));
  }

  Lazy(const Lazy& o) noexcept : cell_(o.cell_) { addRef(cell_); }
  Lazy(Lazy&& o) noexcept : cell_(std::exchange(o.cell_, nullptr)) {}
  Lazy& operator=(const Lazy& o) noexcept {
    Lazy(o).swap(*this);
    return *this;
  }
  Lazy& operator=(Lazy&& o) noexcept {
    Lazy(std::move(o)).swap(*this);
    return *this;
  }
  ~Lazy() {
    if (cell_) detail::lazyRelease(cell_);
  }
  void swap(Lazy& o) noexcept { std::swap(cell_, o.cell_); }

  // The value, computed now if it was not yet; rethrows a stored failure.
  const T& force() const {
    if (const Cell* done = settled(cell_)) return done->value;
    return forceSlow(cell_);
  }
  const T& operator*() const { return force(); }
  const T* operator->() const { return &force(); }

  // Makes this cell live for the rest of the run, for a constant shared process-wide:
  // copying and releasing it then cost no atomic update. Call it before the handle is
  // shared.
  void pin() noexcept { cell_->refs.store(detail::kPinnedRefs, std::memory_order_relaxed); }

  // True once the value is known (a failure does not count).
  bool isEvaluated() const { return settled(cell_) != nullptr; }
  // The value when it is known already, else null; computes nothing.
  const T* ifEvaluated() const {
    const Cell* c = settled(cell_);
    return c ? &c->value : nullptr;
  }
  // Asks the processor to bring the cell into its caches, ahead of a read soon.
  [[gnu::always_inline]] void prefetch() const noexcept { __builtin_prefetch(cell_); }
  // True when both handles share one cell.
  bool sameCell(const Lazy& o) const { return cell_ == o.cell_; }
  // Identity of the shared cell, for walks that visit each cell once.
  const void* identity() const { return cell_; }

  // The value, to move parts out of, when it is known and this handle holds the only
  // reference to its cell; else null. No other handle can see the value then. Moving
  // out of it is for a handle about to be reassigned or destroyed: one that lives on
  // would show what is left.
  T* unsharedValue() noexcept {
    Cell* c = cell_;
    if (c->status.load(std::memory_order_acquire) != detail::kDone) return nullptr;
    if (c->refs.load(std::memory_order_acquire) != 1) return nullptr;
    return &c->value;
  }
  // For walks that let go of each cell as they pass it. A cell the handle holds alone
  // is deleted here, without the bookkeeping of a release that may free a long chain:
  // its value holds what it leads to, and that is released the usual way.
  // - drop: the handle lets go of its cell and is left with none, fit only to be
  //   assigned or destroyed (as a handle moved from).
  // - replaceUnshared: for a handle whose unsharedValue() is not null (and stays so,
  //   no copy of the handle being made since), which takes next's cell in place.
  void drop() noexcept {
    Cell* c = std::exchange(cell_, nullptr);
    if (c && c->refs.load(std::memory_order_acquire) == 1)
      delete c;
    else if (c)
      detail::lazyRelease(c);
  }
  void replaceUnshared(Lazy&& next) noexcept { delete std::exchange(cell_, std::exchange(next.cell_, nullptr)); }

 private:
  explicit Lazy(Cell* c) : cell_(c) {}

  static const Cell* settled(const Cell* c) {
    for (;;) {
      auto st = c->status.load(std::memory_order_acquire);
      if (st == detail::kDone) return c;
      if (st != detail::kForwarded) return nullptr;
      c = c->forward;
    }
  }

  // The claimed cells of one force; most chains are short and need no allocation.
  class Chain {
   public:
    void push(Cell* c) {
      if (size_ < kInline)
        inline_[size_++] = c;
      else
        more_.push_back(c);
    }
    template <class F>
    void forEachLatestFirst(F f) {
      for (auto it = more_.rbegin(); it != more_.rend(); ++it) f(*it);
      for (std::size_t i = size_; i-- > 0;) f(inline_[i]);
    }
    void clear() {
      size_ = 0;
      more_.clear();
    }

   private:
    static constexpr std::size_t kInline = 8;
    Cell* inline_[kInline];
    std::size_t size_ = 0;
    std::vector<Cell*> more_;
  };

  static const T& forceSlow(Cell* start) {
    if (detail::pureDepth > 0) {
      // Inside a pure thunk: force here while the nesting is shallow, else stop the
      // thunks up to the outermost force, which computes this value first.
      if (detail::lazyMustSuspend() && mustBeComputed(start))
        throw detail::LazySuspend{std::make_unique<Job>(start)};
      Attempt attempt(start, true);
      attempt.advance();
      return attempt.finish();
    }
    Attempt attempt(start, false);
    for (;;) {
      std::unique_ptr<detail::LazyJob> needed;
      try {
        attempt.advance();
        break;
      } catch (detail::LazySuspend& s) {
        needed = std::move(s.needed);
      }
      detail::runJobs(std::move(needed));
    }
    return attempt.finish();
  }

  // True when forcing c would run a thunk or wait for another evaluator; a stored
  // failure or a cycle back to this evaluator is settled at once.
  static bool mustBeComputed(const Cell* c) {
    for (;;) {
      auto st = c->status.load(std::memory_order_acquire);
      if (st == detail::kForwarded) {
        c = c->forward;
        continue;
      }
      if (st == detail::kPending) return true;
      return st == detail::kRunning && c->runner()->load(std::memory_order_acquire) != detail::currentEvaluator();
    }
  }

  // The progress of one force: the cell being computed and the cells claimed before
  // it whose thunks handed on another Lazy (they wait for the final value, each
  // holding the next one alive through its not yet published forward).
  struct Attempt {
    Chain chain;
    Cell* cur;
    Cell* result = nullptr;
    std::exception_ptr failure;
    bool resuming = false;  // cur is claimed already; its thunk was stopped
    bool nested;            // inside a pure thunk: a suspension abandons this attempt

    Attempt(Cell* start, bool insidePure) : cur(start), nested(insidePure) {}
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    // Runs thunks until the value or a failure is known. A pure thunk that must
    // wait throws LazySuspend out of here: nested, the attempt is abandoned on the
    // way; outermost, its cell stays claimed and the attempt resumes later.
    void advance() {
      const std::uint64_t me = detail::currentEvaluator();
      for (;;) {
        if (!resuming) {
          auto st = cur->status.load(std::memory_order_acquire);
          if (st == detail::kDone) {
            result = cur;
            return;
          }
          if (st == detail::kForwarded) {
            cur = cur->forward;
            continue;
          }
          if (st == detail::kFailed) {
            failure = cur->error;
            return;
          }
          if (st == detail::kRunning) {
            if (cur->runner()->load(std::memory_order_acquire) == me) {
              failure = std::make_exception_ptr(LazyCycle());
              return;
            }
            cur->status.wait(detail::kRunning, std::memory_order_acquire);
            continue;
          }
          std::uint32_t expected = detail::kPending;
          if (!cur->status.compare_exchange_strong(expected, detail::kRunning, std::memory_order_acq_rel))
            continue;
          cur->runner()->store(me, std::memory_order_release);
        }
        resuming = false;
        try {
          LazyStep<T> step = runThunk(cur);
          cur->dropThunk();
          if (step.index() == 0) {
            ::new (static_cast<void*>(&cur->value)) T(std::move(std::get<0>(step)));
            cur->status.store(detail::kDone, std::memory_order_release);
            cur->status.notify_all();
            result = cur;
            return;
          }
          chain.push(cur);
          cur->forward = std::exchange(std::get<1>(step).cell_, nullptr);
          cur = cur->forward;
        } catch (const detail::LazySuspend&) {
          resuming = true;
          if (nested) abandon();
          throw;
        } catch (...) {
          cur->dropThunk();
          failure = std::current_exception();
          publish(cur, nullptr, failure);
          return;
        }
      }
    }

    // Publishes the outcome to the claimed cells; the value, or the failure rethrown.
    const T& finish() {
      // Latest first: publishing a cell may free the one it held.
      chain.forEachLatestFirst([&](Cell* c) {
        Cell* next = c->forward;
        publish(c, result, failure);
        detail::lazyRelease(next);
      });
      chain.clear();
      if (!result) std::rethrow_exception(failure);
      return result->value;
    }

    // Gives up after a suspension: the stopped thunk's cell is pending again and the
    // claimed cells forward to it, so whoever forces them next carries on.
    void abandon() noexcept {
      chain.forEachLatestFirst([](Cell* c) {
        c->status.store(detail::kForwarded, std::memory_order_release);
        c->status.notify_all();
      });
      chain.clear();
      if (resuming) {
        resuming = false;
        cur->runner()->store(0, std::memory_order_relaxed);
        cur->status.store(detail::kPending, std::memory_order_release);
        cur->status.notify_all();
      }
    }
  };

  // Forcing one cell from the outermost force's work list; the cell is kept alive.
  struct Job final : detail::LazyJob {
    Lazy keep;
    Attempt attempt;
    explicit Job(Cell* c) : keep(Lazy::retain(c)), attempt(c, false) {}
    void run() override {
      attempt.advance();
      try {
        attempt.finish();
      } catch (...) {  // the failure is stored; whoever needs the value rethrows it
      }
    }
  };

  static LazyStep<T> runThunk(Cell* c) {
    struct Depth {
      int saved;
      explicit Depth(int d) : saved(std::exchange(detail::pureDepth, d)) {}
      ~Depth() { detail::pureDepth = saved; }
    };
    // Forcing inside a thunk that must not run twice starts afresh, with its own list.
    Depth depth(c->pure() ? detail::pureDepth + 1 : 0);
    return c->run();
  }

  static void addRef(Cell* c) noexcept {
    if (c->refs.load(std::memory_order_relaxed) < detail::kPinnedRefs) c->refs.fetch_add(1, std::memory_order_relaxed);
  }

  static Lazy retain(Cell* c) {
    addRef(c);
    return Lazy(c);
  }

  // Publishes the outcome of a cell we claimed: the final value's cell, or the failure.
  static void publish(Cell* c, Cell* result, const std::exception_ptr& failure) {
    if (result) {
      addRef(result);
      c->forward = result;
      c->status.store(detail::kForwarded, std::memory_order_release);
    } else {
      ::new (static_cast<void*>(&c->error)) std::exception_ptr(failure);
      c->status.store(detail::kFailed, std::memory_order_release);
    }
    c->status.notify_all();
  }

  Cell* cell_;
};

namespace detail {


// Released cells waiting to be deleted; linked through the cells themselves so that
// the queue needs no storage of its own (it is used during exit as well).
extern thread_local constinit LazyCellBase* deadHead;
extern thread_local constinit bool draining;

// Evaluator identity: the thread's own id (0 until first asked for).
extern thread_local constinit std::uint64_t evaluator;

// The lowest usable address of this thread's stack, found on first use (0 until then).
extern thread_local constinit std::uintptr_t stackLow;

// Nesting of pure thunks allowed on the native stack, and stack kept free below a
// forcing frame: a suspension unwinds them and restarts from the outermost force.
constexpr int kMaxPureDepth = 4096;
constexpr std::uintptr_t kStackMargin = std::uintptr_t{64} << 10;

inline std::uintptr_t findStackLow() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 1;
  void* addr = nullptr;
  std::size_t size = 0;
  std::size_t guard = 0;
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_getguardsize(&attr, &guard);
  pthread_attr_destroy(&attr);
  return reinterpret_cast<std::uintptr_t>(addr) + guard;
}

inline void lazyRelease(LazyCellBase* cell) noexcept {
  // The last reference cannot be copied concurrently: no atomic update is needed.
  const std::uint32_t refs = cell->refs.load(std::memory_order_acquire);
  if (refs >= kPinnedRefs) return;
  if (refs != 1 && cell->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (draining) {
    queueDead(cell);
    return;
  }
  draining = true;
  delete cell;
  while (deadHead) delete unqueueDead();
  draining = false;
}

// Nothing reads a dead cell's count again, and only its destructor reads its status:
// while the cell waits in the queue, its count holds the low half of the link to the
// next dead cell, and its status the high half above the status's own 3 bits (user
// addresses stay far below 2^61).
inline void queueDead(LazyCellBase* cell) noexcept {
  const auto next = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(deadHead));
  const std::uint32_t status = cell->status.load(std::memory_order_relaxed);
  cell->refs.store(static_cast<std::uint32_t>(next), std::memory_order_relaxed);
  cell->status.store(static_cast<std::uint32_t>(next >> 32) << 3 | status, std::memory_order_relaxed);
  deadHead = cell;
}
inline LazyCellBase* unqueueDead() noexcept {
  LazyCellBase* cell = deadHead;
  const std::uint32_t high = cell->status.load(std::memory_order_relaxed);
  const std::uint64_t next = static_cast<std::uint64_t>(high >> 3) << 32 | cell->refs.load(std::memory_order_relaxed);
  deadHead = reinterpret_cast<LazyCellBase*>(static_cast<std::uintptr_t>(next));
  cell->status.store(high & 7, std::memory_order_relaxed);
  return cell;
}

inline std::uint64_t currentEvaluator() noexcept {
  if (evaluator == 0) evaluator = static_cast<std::uint64_t>(pthread_self());
  return evaluator;
}

inline bool lazyMustSuspend() noexcept {
  if (pureDepth >= kMaxPureDepth) return true;
  if (stackLow == 0) stackLow = findStackLow();
  auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return here < stackLow + kStackMargin;
}

inline void runJobs(std::unique_ptr<LazyJob> first) {
  std::vector<std::unique_ptr<LazyJob>> jobs;
  jobs.push_back(std::move(first));
  while (!jobs.empty()) {
    std::unique_ptr<LazyJob> needed;
    try {
      jobs.back()->run();
      jobs.pop_back();
      continue;
    } catch (LazySuspend& s) {
      needed = std::move(s.needed);
    }
    jobs.push_back(std::move(needed));
  }
}

}  // namespace detail

}  // namespace platform
#pragma GCC visibility pop
