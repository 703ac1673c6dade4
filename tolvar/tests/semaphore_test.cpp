/*
 * Tests the named semaphore operations against the system: counting, release of non-positive and
 * overflowing counts, exclusive create and plain open, owner-only permissions, the range of the
 * initial count, the errors for refused or odd names, destroy as against closing, and exact
 * unlinking of non-ASCII names. Helpers capture a thrown IOError, probe a name by opening it, and
 * read /dev/shm and /proc/self/maps, so several tests rely on Linux's layout of named semaphores.
 * Every name comes from a NameGuard, so it is unlinked even when a test fails.
 */
#include "tolvar/semaphore.hpp"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "semaphore_names.hpp"

using namespace tolvar;
using platform::IOError;
using platform::IOErrorType;
using tolvar_test::NameGuard;

namespace {

// Runs f, which must throw an IOError, and returns that error.
template <class F>
IOError ioErrorOf(F&& f) {
  try {
    f();
  } catch (const IOError& e) {
    return e;
  }
  ADD_FAILURE() << "no IOError thrown";
  // The placeholder only satisfies the return type once the failure is recorded.
  return IOError::userError("none");
}

bool nameExists(const std::string& name) {
  try {
    // Opening never creates, so success means the name exists; the handle it returns is dropped at
    // once.
    openSemaphore(SemaphoreName(name));
    return true;
  } catch (const IOError& e) {
    // Any failure other than ENOENT is reported as a test failure, yet still counts as absent.
    EXPECT_EQ(e.errnoValue(), ENOENT) << e.what();
    return false;
  }
}

// Whether this process maps the semaphore's file (matched by inode: a created
// semaphore is mapped under the temporary name it was made under).
bool mappedInThisProcess(const std::string& name) {
  struct stat st {};
  if (::stat(("/dev/shm/sem." + name).c_str(), &st) != 0) return false;
  std::ifstream maps("/proc/self/maps");
  std::string range, perms, offset, device;
  unsigned long inode = 0;
  std::string rest;
  // Each maps line holds range, permissions, offset, device and inode, then an optional path;
  // getline consumes the rest of the line so the next read starts on the next record.
  while (maps >> range >> perms >> offset >> device >> inode) {
    std::getline(maps, rest);
    // Matching by inode finds the mapping whatever name it was made under; the 's' flag keeps only
    // shared mappings.
    if (inode == st.st_ino && perms.find('s') != std::string::npos) return true;
  }
  return false;
}

// Sets the file-creation mask for one test and puts the old one back.
struct Umask {
  mode_t old;
  // umask returns the previous mask, which the destructor puts back.
  explicit Umask(mode_t m) : old(::umask(m)) {}
  ~Umask() { ::umask(old); }
};

TEST(Semaphore, CountsUnitsTakenAndGivenBack) {
  NameGuard names;
  Semaphore s = createSemaphore(SemaphoreName(names.make()), 2);
  EXPECT_EQ(getSemaphoreValue(s), 2);
  // From a count of 2, the blocking wait takes one unit and the try takes the other; the next try
  // then fails instead of blocking.
  waitOnSemaphore(s);
  EXPECT_TRUE(tryWaitOnSemaphore(s));
  EXPECT_FALSE(tryWaitOnSemaphore(s));
  EXPECT_EQ(getSemaphoreValue(s), 0);

  // Another handle on the same name sees the same count.
  Semaphore other = openSemaphore(s.semaphoreName());
  releaseSemaphore(other, 1);
  EXPECT_EQ(getSemaphoreValue(s), 1);
}

TEST(Semaphore, ReleasePostsOnlyPositiveCounts) {
  const struct {
    std::int64_t n;
    std::int64_t added;
  } cases[] = {{0, 0}, {-1, 0}, {std::numeric_limits<std::int64_t>::min(), 0}, {1, 1}, {3, 3}};
  NameGuard names;
  Semaphore s = createSemaphore(SemaphoreName(names.make()), 5);
  for (const auto& c : cases) {
    const std::int64_t before = getSemaphoreValue(s);
    releaseSemaphore(s, c.n);
    EXPECT_EQ(getSemaphoreValue(s) - before, c.added) << "n = " << c.n;
  }
}

TEST(Semaphore, ReleaseStopsAtTheFirstFailedPost) {
  NameGuard names;
  const std::string name = names.make();
  // Starting one below the maximum, the first of three posts reaches SEM_VALUE_MAX and the second
  // fails with EOVERFLOW.
  Semaphore s = createSemaphore(SemaphoreName(name), SEM_VALUE_MAX - 1);
  IOError e = ioErrorOf([&] { releaseSemaphore(s, 3); });
  EXPECT_EQ(e.errnoValue(), EOVERFLOW);
  EXPECT_EQ(e.location(), "sem_post");
  EXPECT_EQ(e.filePath(), name);
  // The one post that fitted stays made.
  EXPECT_EQ(getSemaphoreValue(s), SEM_VALUE_MAX);
}

TEST(Semaphore, CreationIsExclusiveAndOpeningNeverCreates) {
  NameGuard names;
  const std::string name = names.make();

  // A name never created fails to open with ENOENT, typed NoSuchThing, and the error records
  // sem_open and the name.
  IOError missing = ioErrorOf([&] { openSemaphore(SemaphoreName(name)); });
  EXPECT_EQ(missing.type(), IOErrorType::NoSuchThing);
  EXPECT_EQ(missing.errnoValue(), ENOENT);
  EXPECT_EQ(missing.location(), "sem_open");
  EXPECT_EQ(missing.filePath(), name);

  Semaphore s = createSemaphore(SemaphoreName(name), 1);
  // A second create on a taken name fails as AlreadyExists and leaves the existing count at 1
  // rather than 7.
  IOError exists = ioErrorOf([&] { createSemaphore(SemaphoreName(name), 7); });
  EXPECT_EQ(exists.type(), IOErrorType::AlreadyExists);
  EXPECT_EQ(exists.errnoValue(), EEXIST);
  EXPECT_EQ(exists.filePath(), name);
  EXPECT_EQ(getSemaphoreValue(s), 1) << "the failed create must not touch the count";
}

TEST(Semaphore, CreatesForTheOwnerOnly) {
  // A zero mask lets the creation mode reach the file unchanged, so the 0600 seen on disk is the
  // mode that was asked for.
  Umask noMask(0);
  NameGuard names;
  const std::string name = names.make();
  Semaphore s = createSemaphore(SemaphoreName(name), 0);
  struct stat st {};
  ASSERT_EQ(::stat(("/dev/shm/sem." + name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Semaphore, InitialCountOutsideTheSystemRangeIsRefused) {
  // -1 lies below the range and SEM_VALUE_MAX + 1 just above it; 2^32 + 1 would become 1 if cut to
  // 32 bits; the int64 minimum is the extreme.
  const std::int64_t cases[] = {-1, std::int64_t{SEM_VALUE_MAX} + 1, (std::int64_t{1} << 32) + 1,
                                std::numeric_limits<std::int64_t>::min()};
  NameGuard names;
  const std::string name = names.make();
  for (std::int64_t count : cases) {
    IOError e = ioErrorOf([&] { createSemaphore(SemaphoreName(name), count); });
    EXPECT_EQ(e.type(), IOErrorType::InvalidArgument) << count;
    // The message must carry the refused count in decimal.
    EXPECT_NE(std::string(e.what()).find(std::to_string(count)), std::string::npos) << e.what();
    EXPECT_FALSE(nameExists(name)) << count;
  }
  // The maximum itself is accepted, so the upper bound is inclusive.
  EXPECT_EQ(getSemaphoreValue(createSemaphore(SemaphoreName(name), SEM_VALUE_MAX)), SEM_VALUE_MAX);
}

// The number of times `part` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Searching again from at + 1 counts overlapping occurrences too.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool holdsControlBytes(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

TEST(Semaphore, RefusedNamesGiveAClearErrorNamingTheSemaphore) {
  // Each name as the error's message shows it: once, with control bytes escaped, and cut
  // when it is longer than any file name. The error's path is the name as given.
  struct Case {
    std::string name;
    std::string shown;
  };
  // The 300-byte name is cut to its first 32 bytes plus its length, and the NUL shows as \0. The
  // 1000 escape bytes are cut to 32 before escaping, so the shown form is 32 copies of \x1b
  // followed by the length.
  const Case cases[] = {
      {"", ""},
      {"a/b", "a/b"},
      {std::string(300, 'x'), std::string(32, 'x') + "... (300 bytes)"},
      {std::string("a\0b", 3), "a\\0b"},
      {std::string(1000, '\x1b'), [] {
         std::string escaped;
         for (int i = 0; i < 32; ++i) escaped += "\\x1b";
         return escaped + "... (1000 bytes)";
       }()},
  };
  NameGuard names;
  Semaphore real = createSemaphore(SemaphoreName(names.make()), 0);
  for (const Case& c : cases) {
    const std::string& name = c.name;
    const std::string& shown = c.shown;
    // A handle under a refused name, to reach the unlink call too.
    Semaphore misnamed(SemaphoreName(name), real.semaphore());
    for (IOError e : {ioErrorOf([&] { createSemaphore(SemaphoreName(name), 0); }),
                      ioErrorOf([&] { openSemaphore(SemaphoreName(name)); }),
                      ioErrorOf([&] { destroySemaphore(misnamed); })}) {
      const std::string message = e.what();
      EXPECT_EQ(e.filePath(), name) << message;
      // The empty name has no shown form to count, so only the remaining checks apply to it.
      if (!shown.empty()) {
        EXPECT_EQ(occurrences(message, shown), 1u) << message;
      }
      EXPECT_FALSE(holdsControlBytes(message)) << message;
      // Staying under 300 bytes even for the 1000-byte name shows the cut applies in every
      // message.
      EXPECT_LT(message.size(), 300u) << message;
    }
    for (IOError e : {ioErrorOf([&] { createSemaphore(SemaphoreName(name), 0); }),
                      ioErrorOf([&] { openSemaphore(SemaphoreName(name)); })}) {
      // Only create and open are checked for InvalidArgument and for the wording about the
      // semaphore name.
      EXPECT_EQ(e.type(), IOErrorType::InvalidArgument) << e.what();
      EXPECT_NE(std::string(e.what()).find("semaphore name"), std::string::npos) << e.what();
    }
  }
  // A null handle is refused when the Semaphore is built.
  EXPECT_THROW(Semaphore(SemaphoreName("x"), nullptr), std::invalid_argument);
}

TEST(Semaphore, ControlBytesOfAValidNameAreEscapedInTheMessageOnly) {
  NameGuard names;
  // The tag is ESC [2J BEL, five bytes that end the name.
  const std::string name = names.add(tolvar_test::uniqueName("\x1b[2J\a"));
  // The shown form swaps those five bytes for their escapes: ESC as \x1b, BEL as \x07, and the
  // printable [2J unchanged.
  const std::string shown = name.substr(0, name.size() - 5) + "\\x1b[2J\\x07";
  // A full count, so that a post on the misnamed handle fails too.
  const Semaphore real = createSemaphore(SemaphoreName(names.make()), SEM_VALUE_MAX);
  const Semaphore misnamed(SemaphoreName(name), real.semaphore());
  const IOError missing = ioErrorOf([&] { openSemaphore(SemaphoreName(name)); });
  const IOError unlinked = ioErrorOf([&] { destroySemaphore(misnamed); });
  const IOError full = ioErrorOf([&] { releaseSemaphore(misnamed, 1); });
  EXPECT_EQ(missing.type(), IOErrorType::NoSuchThing) << missing.what();
  EXPECT_EQ(unlinked.type(), IOErrorType::NoSuchThing) << unlinked.what();
  EXPECT_EQ(full.errnoValue(), EOVERFLOW) << full.what();
  for (const IOError& e : {missing, unlinked, full}) {
    const std::string message = e.what();
    EXPECT_EQ(e.filePath(), name) << message;
    // Each message begins with the escaped name and ': ', whichever call failed.
    EXPECT_EQ(message.rfind(shown + ": ", 0), 0u) << message;
    EXPECT_FALSE(holdsControlBytes(message)) << message;
  }
}

TEST(Semaphore, DestroyRemovesTheNameButLeavesHandlesUsable) {
  NameGuard names;
  const std::string name = names.make();
  Semaphore s = createSemaphore(SemaphoreName(name), 1);
  Semaphore second = openSemaphore(SemaphoreName(name));
  // Destroy removes only the name; s and second still refer to the one semaphore.
  destroySemaphore(s);

  EXPECT_FALSE(nameExists(name));
  releaseSemaphore(second, 2);
  // The count is 1 + 2 = 3 before the try and 2 after it.
  EXPECT_TRUE(tryWaitOnSemaphore(s));
  EXPECT_EQ(getSemaphoreValue(s), 2);

  // A second destroy finds the name gone and reports sem_unlink's ENOENT.
  IOError again = ioErrorOf([&] { destroySemaphore(s); });
  EXPECT_EQ(again.errnoValue(), ENOENT);
  EXPECT_EQ(again.location(), "sem_unlink");
  EXPECT_EQ(again.filePath(), name);

  // The name is free again, for a new semaphore apart from the old one.
  Semaphore fresh = createSemaphore(SemaphoreName(name), 0);
  EXPECT_EQ(getSemaphoreValue(fresh), 0);
  EXPECT_EQ(getSemaphoreValue(s), 2);
}

TEST(Semaphore, DestroyUnlinksExactlyTheNonAsciiNameThatWasOpened) {
  // U+0141 has 0x41 ('A') as its low byte: cutting characters to 8 bits would
  // unlink the ASCII twin instead.
  NameGuard names;
  const std::string base = names.make("x");
  const std::string wide = names.add(base + "\u0141\u00e9");
  const std::string narrow = names.add(base + "A\xe9");
  Semaphore w = createSemaphore(SemaphoreName(wide), 0);
  Semaphore n = createSemaphore(SemaphoreName(narrow), 0);

  destroySemaphore(w);
  EXPECT_FALSE(nameExists(wide));
  // The twin survives, so the unlink used the name's bytes exactly as opened.
  EXPECT_TRUE(nameExists(narrow));
  destroySemaphore(n);
  EXPECT_FALSE(nameExists(narrow));
}

TEST(Semaphore, HandleIsClosedWhenTheLastCopyGoes) {
  NameGuard names;
  const std::string name = names.make();
  std::optional<Semaphore> first = createSemaphore(SemaphoreName(name), 0);
  // The copy shares the handle, so the mapping outlives first and goes only when copy is reset
  // too.
  std::optional<Semaphore> copy = first;
  ASSERT_TRUE(mappedInThisProcess(name));
  first.reset();
  EXPECT_TRUE(mappedInThisProcess(name));
  copy.reset();
  EXPECT_FALSE(mappedInThisProcess(name));
  EXPECT_TRUE(nameExists(name)) << "closing must not remove the name";
}

}  // namespace
