#include "platform/cell_slab.hpp"

#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <new>

namespace platform::detail {

struct SlabSegment {
  SlabSegment* prev;  // in the owner's list of open segments
  SlabSegment* next;
  bool listed;
  void* freed;        // blocks given back, linked through their first word
  char* untouched;    // blocks from here to end were never handed out
  char* end;
  std::size_t bytes;  // mapped
  std::size_t used;   // blocks handed out and not given back

  static SlabSegment* of(const void* block) {
    return reinterpret_cast<SlabSegment*>(reinterpret_cast<std::uintptr_t>(block) & ~(CellSlab::kSegmentAlign - 1));
  }
  bool exhausted() const { return freed == nullptr && untouched == end; }
};

namespace {

// Blocks start after the header, at a multiple of 16.
constexpr std::size_t kHeaderBytes = (sizeof(SlabSegment) + 15) & ~std::size_t{15};

std::uint64_t nowMillis() noexcept {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000 + static_cast<std::uint64_t>(t.tv_nsec) / 1000000;
}

void* link(void* block) { return *static_cast<void**>(block); }
void setLink(void* block, void* next) { *static_cast<void**>(block) = next; }

// bytes of fresh memory whose start is aligned to kSegmentAlign: the mapping is made
// larger by the alignment and trimmed on both sides.
char* mapAligned(std::size_t bytes) {
  const std::size_t span = bytes + CellSlab::kSegmentAlign;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (base + CellSlab::kSegmentAlign - 1) & ~(CellSlab::kSegmentAlign - 1);
  if (start > base) munmap(raw, start - base);
  if (const std::size_t tail = base + span - (start + bytes); tail > 0)
    munmap(reinterpret_cast<void*>(start + bytes), tail);
  return reinterpret_cast<char*>(start);
}

}  // namespace

std::size_t CellSlab::take(void** out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    Stock stock{};
    try {
      stock = takeStock(out + got, n - got);
    } catch (const std::bad_alloc&) {
      if (got == 0) throw;
      break;
    }
    got += stock.listed;
    for (std::size_t i = 0; i < stock.inRun; ++i) out[got++] = stock.run + i * blockSize_;
  }
  return got;
}

CellSlab::Stock CellSlab::takeStock(void** out, std::size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  SlabSegment* seg = open_;
  if (!seg) {
    seg = newSegment();
    if (!seg) throw std::bad_alloc();
  }
  Stock got{};
  if (seg->freed) {
    for (; got.listed < n && seg->freed; ++got.listed) {
      out[got.listed] = seg->freed;
      seg->freed = link(seg->freed);
    }
  } else {  // an open segment without freed blocks has untouched ones
    got.run = seg->untouched;
    got.inRun = std::min(n, static_cast<std::size_t>(seg->end - seg->untouched) / blockSize_);
    seg->untouched += got.inRun * blockSize_;
  }
  const std::size_t taken = got.listed + got.inRun;
  seg->used += taken;
  if (seg->exhausted()) unlistOpen(seg);
  counts_.blocksInUse += taken;
  return got;
}

void CellSlab::give(void* const* blocks, std::size_t n) noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  counts_.blocksInUse -= n;
  for (std::size_t i = 0; i < n; ++i) giveOne(blocks[i]);
}

void CellSlab::giveList(void* first, std::size_t n) noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  counts_.blocksInUse -= n;
  for (void* b = first; b != nullptr;) {
    void* next = link(b);
    giveOne(b);
    b = next;
  }
}

void CellSlab::giveOne(void* block) noexcept {
  SlabSegment* seg = SlabSegment::of(block);
  setLink(block, seg->freed);
  seg->freed = block;
  if (!seg->listed) listOpen(seg);
  if (--seg->used == 0) retire(seg);
}

// A spare segment, else a dormant one, else a fresh one as large as all the slab's
// segments together (64 KB at first, the alignment at most); listed as open. Null when
// the system has no memory.
SlabSegment* CellSlab::newSegment() {
  unmapStale();
  SlabSegment* seg = spares_;
  if (seg) {
    spares_ = seg->next;
    spareBytes_ -= seg->bytes;
  } else if (dormantCount_ > 0) {  // the one put to sleep last, the likeliest to keep its pages
    seg = ::new (dormant_[--dormantCount_].seg) SlabSegment{};
    seg->bytes = kSegmentAlign;
    counts_.dormantBytes -= kSegmentAlign;
  } else {
    const std::size_t bytes = std::clamp(counts_.mappedBytes, kFirstSegment, kSegmentAlign);
    char* start = mapAligned(bytes);
    if (!start) return nullptr;
    // Only whole aligned segments can be backed by huge pages; the advice is a hint.
    if (bytes == kSegmentAlign) madvise(start, bytes, MADV_HUGEPAGE);
    seg = ::new (start) SlabSegment{};
    seg->bytes = bytes;
    ++counts_.segments;
    ++counts_.mapsMade;
    counts_.mappedBytes += bytes;
  }
  char* start = reinterpret_cast<char*>(seg);
  seg->freed = nullptr;
  seg->used = 0;
  seg->untouched = start + kHeaderBytes;
  seg->end = seg->untouched + (seg->bytes - kHeaderBytes) / blockSize_ * blockSize_;
  listOpen(seg);
  return seg;
}

// Puts seg first in the list of open segments.
void CellSlab::listOpen(SlabSegment* seg) noexcept {
  seg->listed = true;
  seg->prev = nullptr;
  seg->next = open_;
  if (open_) open_->prev = seg;
  open_ = seg;
}

// Takes seg out of the list of open segments.
void CellSlab::unlistOpen(SlabSegment* seg) noexcept {
  if (seg->prev)
    seg->prev->next = seg->next;
  else
    open_ = seg->next;
  if (seg->next) seg->next->prev = seg->prev;
  seg->listed = false;
}

// Takes an empty segment out of the open list and keeps it as a spare; while the spares
// are more than kSpareBytes, the smallest goes back to the system: put to sleep, or
// unmapped.
void CellSlab::retire(SlabSegment* seg) noexcept {
  unmapStale();
  unlistOpen(seg);
  seg->next = spares_;
  spares_ = seg;
  spareBytes_ += seg->bytes;
  while (spareBytes_ > kSpareBytes) {
    SlabSegment** smallest = &spares_;
    for (SlabSegment** at = &spares_; *at; at = &(*at)->next)
      if ((*at)->bytes < (*smallest)->bytes) smallest = at;
    SlabSegment* gone = *smallest;
    *smallest = gone->next;
    spareBytes_ -= gone->bytes;
    if (!putToSleep(gone)) unmap(gone, gone->bytes);
  }
}

void CellSlab::unmap(SlabSegment* seg, std::size_t bytes) noexcept {
  --counts_.segments;
  counts_.mappedBytes -= bytes;
  munmap(seg, bytes);
}

// Hands a whole empty segment's pages back to the kernel, keeping it mapped as a dormant
// segment; false when it is not whole, the dormant ones are at the limit, or the kernel
// refuses (then it is unmapped).
bool CellSlab::putToSleep(SlabSegment* seg) noexcept {
#ifdef MADV_FREE
  const std::size_t bytes = seg->bytes;  // read before the pages may go
  if (bytes != kSegmentAlign || dormantCount_ >= dormantLimit_) return false;
  if (madvise(seg, bytes, MADV_FREE) != 0) return false;
  dormant_[dormantCount_++] = {seg, nowMillis()};
  counts_.dormantBytes += bytes;
  return true;
#else
  (void)seg;
  return false;
#endif
}

// Unmaps the dormant segments that have slept dormantMillis_ or longer: the first ones.
void CellSlab::unmapStale() noexcept {
  if (dormantCount_ == 0) return;
  const std::uint64_t now = nowMillis();
  std::size_t stale = 0;
  while (stale < dormantCount_ && now - dormant_[stale].since >= dormantMillis_) {
    unmap(dormant_[stale].seg, kSegmentAlign);
    counts_.dormantBytes -= kSegmentAlign;
    ++stale;
  }
  std::copy(dormant_ + stale, dormant_ + dormantCount_, dormant_);
  dormantCount_ -= stale;
}

CellSlab::Counts CellSlab::counts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counts_;
}

void* CellCache::refill(CellSlabs& slabs, std::size_t c) {
  if (closed) {
    void* one;
    slabs[c].take(&one, 1);
    return one;
  }
  void* got[kBatch];
  const CellSlab::Stock stock = slabs[c].takeStock(got, kBatch);
  if (stock.run) {
    const std::size_t size = slabs[c].blockSize();
    runNext[c] = stock.run + size;
    runEnd[c] = stock.run + stock.inRun * size;
    return stock.run;
  }
  for (std::size_t i = 1; i < stock.listed; ++i) keep(got[i], c);
  return got[0];
}

void CellCache::spill(CellSlabs& slabs, void* block, std::size_t c) noexcept {
  if (!closed) giveBack(slabs, c, kBatch);
  if (closed) {
    slabs[c].give(&block, 1);
    return;
  }
  keep(block, c);
}

void CellCache::giveBack(CellSlabs& slabs, std::size_t c, std::size_t n) noexcept {
  n = std::min<std::size_t>(n, counts[c]);
  if (n == 0) return;
  // The list runs from the block freed last; the ones to give are its tail, handed
  // over as they are linked.
  Block** cut = &heads[c];
  for (std::size_t keep = counts[c] - n; keep > 0; --keep) cut = &(*cut)->next;
  Block* given = *cut;
  *cut = nullptr;
  counts[c] -= static_cast<std::uint32_t>(n);
  slabs[c].giveList(given, n);
}

void CellCache::close(CellSlabs& slabs) noexcept {
  closed = true;
  for (std::size_t c = 0; c < CellSlabs::kClasses; ++c) {
    // The run's blocks not handed out go back with the freed ones: the slab counted
    // them as handed out when the run was taken.
    for (char* b = runNext[c]; b != runEnd[c]; b += slabs[c].blockSize()) keep(b, c);
    runNext[c] = runEnd[c] = nullptr;
    giveBack(slabs, c, counts[c]);
  }
}

}  // namespace platform::detail
