/*
 * Tests of the public openers, whole-file helpers and temp-file functions. Most of them swap in
 * recordingOpen through RecordOpens so that each open(2) call's path, flags and permission bits
 * can be checked, and optionally faked through openBehaviour. TempDir gives each test its own
 * directory, Umask fixes the creation mask, and openDescriptors compares descriptor counts to
 * catch leaks. ioErrorOf turns an expected IOError into a value so its location, type, errno and
 * path can be checked.
 */
#include "brask/os_path.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "brask/platform_path.hpp"
#include "platform/arith_error.hpp"
#include "posix/open_call.hpp"

using namespace brask;
using platform::IOError;
using platform::IOErrorType;

namespace {

// mkdtemp creates a fresh directory under a unique name; the destructor removes it with everything
// it holds.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/brask_test.XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

int openDescriptors() {
  int n = 0;
  // Lists /proc/self/fd, which is Linux-specific. The iterator's own descriptor is in every count,
  // so two counts still compare.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

bool exists(const std::string& path) {
  struct stat st {};
  // Uses lstat, so a dangling symbolic link still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

mode_t permissions(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Only the rwx bits, without file type or special bits.
  return st.st_mode & 0777;
}

// Sets the umask for one test and puts the old one back.
struct Umask {
  mode_t old;
  // umask returns the mask it replaces, which the destructor restores.
  explicit Umask(mode_t m) : old(::umask(m)) {}
  ~Umask() { ::umask(old); }
};

// Records every open call of the library, then lets it through (or not).
struct OpenRecord {
  std::string path;
  int flags;
  mode_t mode;
};
// Globals, because the installed hook is a plain function pointer and cannot carry captured state.
std::vector<OpenRecord> recorded;
std::function<int(const char*, int, mode_t)> openBehaviour;

int recordingOpen(const char* path, int flags, mode_t mode) {
  recorded.push_back({path, flags, mode});
  // A set openBehaviour decides the result; otherwise the real open runs.
  if (openBehaviour) return openBehaviour(path, flags, mode);
  return ::open(path, flags, mode);
}

struct RecordOpens {
  posix::detail::OpenFunction old;
  RecordOpens() : old(posix::detail::exchangeOpenFunction(&recordingOpen)) { recorded.clear(); }
  ~RecordOpens() {
    posix::detail::exchangeOpenFunction(old);
    // Clearing the behaviour keeps one test's fake from reaching the next test that records.
    openBehaviour = nullptr;
  }
};

template <class F>
IOError ioErrorOf(F&& f) {
  try {
    f();
  } catch (const IOError& e) {
    return e;
  }
  ADD_FAILURE() << "no input/output error";
  return IOError::userError("none");
}

// The bits every ordinary open carries, per the expected values below.
constexpr int kBase = O_NOCTTY | O_NONBLOCK;

}  // namespace

TEST(OpenFile, PassesExactlyTheFlagsOfItsMode) {
  using Op = Handle (*)(const OsPath&, IOMode);
  struct Case {
    const char* name;
    Op op;
    IOMode mode;
    int flags;
    bool creates;
  } cases[] = {
      {"openFile", &openFile, IOMode::ReadMode, O_RDONLY | kBase, false},
      {"openFile", &openFile, IOMode::WriteMode, O_WRONLY | kBase | O_TRUNC | O_CREAT, true},
      {"openFile", &openFile, IOMode::AppendMode, O_WRONLY | kBase | O_APPEND | O_CREAT, true},
      {"openFile", &openFile, IOMode::ReadWriteMode, O_RDWR | kBase | O_CREAT, true},
      {"openBinaryFile", &openBinaryFile, IOMode::WriteMode, O_WRONLY | kBase | O_TRUNC | O_CREAT, true},
      {"openExistingFile", &openExistingFile, IOMode::ReadMode, O_RDONLY | kBase, false},
      {"openExistingFile", &openExistingFile, IOMode::WriteMode, O_WRONLY | kBase | O_TRUNC, false},
      {"openExistingFile", &openExistingFile, IOMode::AppendMode, O_WRONLY | kBase | O_APPEND, false},
      {"openExistingFile", &openExistingFile, IOMode::ReadWriteMode, O_RDWR | kBase, false},
      {"openFileWithCloseOnExec", &openFileWithCloseOnExec, IOMode::AppendMode,
       O_WRONLY | kBase | O_APPEND | O_CREAT | O_CLOEXEC, true},
      {"openExistingFileWithCloseOnExec", &openExistingFileWithCloseOnExec, IOMode::ReadWriteMode,
       O_RDWR | kBase | O_CLOEXEC, false},
      {"platform_path::openFile", &platform_path::openFile, IOMode::WriteMode,
       O_WRONLY | kBase | O_TRUNC | O_CREAT, true},
  };
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "x");
  for (const auto& c : cases) {
    RecordOpens rec;
    // Each iteration gets its own RecordOpens, so exactly one open is expected per case.
    Handle h = c.op(path, c.mode);
    ASSERT_EQ(recorded.size(), 1u) << c.name;
    EXPECT_EQ(recorded[0].path, path);
    EXPECT_EQ(recorded[0].flags, c.flags) << c.name << " mode " << int(c.mode);
    // Permission bits are passed only when the call may create.
    EXPECT_EQ(recorded[0].mode, c.creates ? 0666u : 0u) << c.name;

    // The descriptor the system gave has exactly those settings.
    int fl = ::fcntl(h.fd(), F_GETFL);
    // F_GETFL reports the access mode and status flags like O_APPEND and O_NONBLOCK, but not
    // creation flags such as O_CREAT or O_TRUNC, so only these are compared.
    EXPECT_EQ(fl & O_ACCMODE, c.flags & O_ACCMODE) << c.name;
    EXPECT_EQ(fl & (O_APPEND | O_NONBLOCK), c.flags & (O_APPEND | O_NONBLOCK)) << c.name;
    EXPECT_EQ((::fcntl(h.fd(), F_GETFD) & FD_CLOEXEC) != 0, (c.flags & O_CLOEXEC) != 0) << c.name;
    h.close();
  }
  RecordOpens rec;
  // withFile opens the same way as openFile in ReadWriteMode.
  withFile(path, IOMode::ReadWriteMode, [](Handle&) {});
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].flags, O_RDWR | kBase | O_CREAT);
}

TEST(OpenFile, CreatesTruncatesOrRefusesAsItsModeSays) {
  TempDir dir;
  // With a 022 mask, the 0666 request ends up 0644.
  Umask mask(022);
  std::string path = dir.file("new");
  openFile(path, IOMode::WriteMode).close();
  EXPECT_EQ(permissions(path), 0644u);
  writeFile(path, "old contents");
  // Opening an existing file in WriteMode empties it.
  openFile(path, IOMode::WriteMode).close();
  EXPECT_EQ(readFilePrime(path), "");

  std::string missing = dir.file("missing");
  for (IOMode mode : {IOMode::WriteMode, IOMode::AppendMode}) {
    // Without O_CREAT a missing file fails with ENOENT and is not made.
    IOError e = ioErrorOf([&] { openExistingFile(missing, mode); });
    EXPECT_EQ(e.location(), "openExistingFile");
    EXPECT_EQ(e.errnoValue(), ENOENT);
    EXPECT_EQ(e.filePath(), missing);
    EXPECT_FALSE(exists(missing));
  }
}

TEST(OpenFile, ErrorsNameTheOperationAndThePath) {
  TempDir dir;
  std::string missing = dir.file("missing");
  // readFile reports "withFile'" and readFilePrime reports "withFile", the forms they go through.
  struct Case {
    const char* location;
    std::function<void()> call;
  } cases[] = {
      {"openFile", [&] { openFile(missing, IOMode::ReadMode); }},
      {"openBinaryFile", [&] { openBinaryFile(missing, IOMode::ReadMode); }},
      {"openFileWithCloseOnExec", [&] { openFileWithCloseOnExec(missing, IOMode::ReadMode); }},
      {"withFile", [&] { withFile(missing, IOMode::ReadMode, [](Handle&) {}); }},
      {"withBinaryFile'", [&] { withBinaryFilePrime(missing, IOMode::ReadMode, [](Handle&) {}); }},
      {"withFile'", [&] { readFile(missing); }},
      {"withFile", [&] { readFilePrime(missing); }},
      {"withFile", [&] { appendFile(dir.file("no/such/dir"), "x"); }},
  };
  for (const auto& c : cases) {
    IOError e = ioErrorOf(c.call);
    EXPECT_EQ(e.location(), c.location);
    EXPECT_EQ(e.type(), IOErrorType::NoSuchThing) << c.location;
    EXPECT_TRUE(e.filePath() == missing || e.filePath() == dir.file("no/such/dir")) << c.location;
  }
  // A directory opens but makes no handle; a NUL would cut the path short.
  IOError dirError = ioErrorOf([&] { openFile(dir.path, IOMode::ReadMode); });
  EXPECT_EQ(dirError.location(), "openFile");
  EXPECT_EQ(dirError.type(), IOErrorType::InappropriateType);
  EXPECT_EQ(dirError.filePath(), dir.path);
  writeFile(dir.file("a"), "x");
  std::string withNul = dir.file("a") + std::string(1, '\0') + "b";
  RecordOpens rec;
  IOError nul = ioErrorOf([&] { openFile(withNul, IOMode::ReadMode); });
  EXPECT_EQ(nul.location(), "openFile");
  EXPECT_EQ(nul.type(), IOErrorType::InvalidArgument);
  EXPECT_EQ(nul.filePath(), withNul);
  // Nothing is recorded, because the NUL is caught before any open.
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(readFile(dir.file("a")), "x");  // a path without NUL still reads
}

TEST(WithFile, ActionErrorsPassUnchangedAndTheHandleIsClosedAsTheFormSays) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "data");
  // An action error of the library's own type, used to show it is not rewritten with this path.
  const IOError own(IOErrorType::UserError, "mine", "action failed", std::nullopt, std::nullopt);

  int fd = -1;
  IOError e = ioErrorOf([&] {
    withFile(path, IOMode::ReadMode, [&](Handle& h) {
      fd = h.fd();
      throw own;
    });
  });
  EXPECT_EQ(e.location(), "mine");
  EXPECT_EQ(e.filePath(), std::nullopt);
  // fcntl on a closed descriptor fails, showing that withFile closed it.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);

  // Other exceptions close the handle too, in every form.
  std::optional<Handle> kept;
  EXPECT_THROW(withFilePrime(path, IOMode::ReadMode,
                             [&](Handle& h) {
                               // The test relies on a copy reporting the same open state as the
                               // handle it came from.
                               kept = h;
                               throw std::runtime_error("other");
                             }),
               std::runtime_error);
  EXPECT_FALSE(kept->isOpen());

  // The primed form leaves the handle open, also after an input/output error.
  e = ioErrorOf([&] {
    withFilePrime(path, IOMode::ReadMode, [&](Handle& h) {
      kept = h;
      throw own;
    });
  });
  EXPECT_EQ(e.location(), "mine");
  EXPECT_TRUE(kept->isOpen());
  fd = kept->fd();
  kept.reset();  // the last copy gone: its owner closes it
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);

  // Returning the handle from the primed form keeps it open for later reads.
  Handle open = withFilePrime(path, IOMode::ReadMode, [](Handle& h) { return h; });
  EXPECT_TRUE(open.isOpen());
  EXPECT_EQ(open.getContents(), "data");
  // The file has no newline, so the only line is all of it.
  EXPECT_EQ(withFile(path, IOMode::ReadMode, [](Handle& h) { return h.getLine(); }), "data");
}

TEST(WithFile, BinaryFormsSwitchOffTheCoding) {
  TempDir dir;
  std::string path = dir.file("f");
  // Binary handles have no text encoding; text handles use the locale's.
  EXPECT_EQ(withBinaryFile(path, IOMode::WriteMode, [](Handle& h) { return h.encoding(); }), std::nullopt);
  EXPECT_EQ(openBinaryFile(path, IOMode::ReadMode).encoding(), std::nullopt);
  EXPECT_EQ(openFile(path, IOMode::ReadMode).encoding(), platform::TextEncoding::locale());
  withBinaryFile(path, IOMode::WriteMode, [](Handle& h) { h.putChar(0xE9); });
  // In binary mode 0xE9 goes out as that single byte, not encoded.
  EXPECT_EQ(readFile(path), "\xE9");
}

TEST(WholeFile, WritesAppendsAndReadsRawBytes) {
  TempDir dir;
  std::string path = dir.file("f");
  // The explicit length keeps the NUL; a plain literal would stop there.
  std::string bytes = std::string("a\0\xFF\n", 4);
  writeFile(path, bytes);
  appendFile(path, "b");
  appendFilePrime(path, "c");
  EXPECT_EQ(readFile(path), bytes + "bc");
  writeFilePrime(path, "new");
  EXPECT_EQ(readFilePrime(path), "new");
  EXPECT_EQ(platform_path::readFile(path), "new");
}

TEST(OpenFile, NoDescriptorLeaks) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "data");
  int before = openDescriptors();
  for (int i = 0; i < 20; ++i) {
    // A dropped handle must still release its descriptor.
    openFile(path, IOMode::ReadMode);  // dropped at once
    { Handle h = openExistingFileWithCloseOnExec(path, IOMode::AppendMode); }
    readFile(path);
    withFilePrime(path, IOMode::ReadMode, [](Handle&) {});
    EXPECT_THROW(withFile(path, IOMode::ReadMode, [](Handle&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_THROW(openFile(dir.file("missing"), IOMode::ReadMode), IOError);
    // Failing opens, including the directory one that fails after open, must close what they
    // opened; the binary temp handle below is dropped without close.
    EXPECT_THROW(openFile(dir.path, IOMode::ReadMode), IOError);
    openTempFile(dir.path, "t.tmp").second.close();
    openBinaryTempFile(dir.path, "t.tmp");
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST(TempFile, NamesHaveTheProcessCounterAndTimeBetweenPrefixAndExtension) {
  TempDir dir;
  char pid[32];
  std::snprintf(pid, sizeof pid, "%x", unsigned(::getpid()));
  struct Case {
    const char* templ;
    std::string prefix, extension;
  } cases[] = {
      {"foo.txt", "foo", ".txt"},
      {"data", "data", ""},
      {"archive.tar.gz", "archive.tar", ".gz"},
      {".hidden", "", ".hidden"},
  };
  for (const auto& c : cases) {
    // Read before the call, since the counter value this name takes is the current one.
    std::int64_t counter = posix::tempCounter.load();
    auto [path, h] = openTempFile(dir.path, c.templ);
    std::string name = path.substr(dir.path.size() + 1);
    char head[64];
    // The pid and counter appear in hex with no leading zeros, as appendHex writes them.
    std::snprintf(head, sizeof head, "%s-%llx-", pid, static_cast<unsigned long long>(counter));
    std::string expectedHead = c.prefix + head;
    ASSERT_EQ(name.substr(0, expectedHead.size()), expectedHead) << name;
    ASSERT_GT(name.size(), expectedHead.size() + c.extension.size()) << name;
    std::string time = name.substr(expectedHead.size(), name.size() - expectedHead.size() - c.extension.size());
    EXPECT_EQ(time.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    // The ticks part has no leading zero unless it is zero itself.
    EXPECT_TRUE(time == "0" || time[0] != '0') << name;
    EXPECT_EQ(name.substr(name.size() - c.extension.size()), c.extension) << name;
    EXPECT_EQ(path, dir.path + "/" + name);
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(h.mode(), IOMode::ReadWriteMode);
  }
  // Joining: a directory ending in '/' is joined directly, the empty one means here.
  auto [slashed, h1] = openTempFile(dir.path + "/", "x");
  EXPECT_EQ(slashed.rfind(dir.path + "/x", 0), 0u);
  EXPECT_EQ(slashed.find("//"), std::string::npos);
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  // The current directory is switched to dir.path so the bare name lands there.
  auto [bare, h2] = openTempFile("", "here.txt");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(bare.find('/'), std::string::npos);
  EXPECT_TRUE(exists(dir.file(bare)));
}

TEST(TempFile, CreatesExclusivelyWithItsPermissionBits) {
  TempDir dir;
  Umask mask(022);
  RecordOpens rec;
  auto [p1, h1] = openTempFile(dir.path, "a");
  auto [p2, h2] = openTempFileWithDefaultPermissions(dir.path, "a");
  auto [p3, h3] = openBinaryTempFileWithDefaultPermissions(dir.path, "a");
  ASSERT_EQ(recorded.size(), 3u);
  // Temp files use their own fixed flag set, not the defaults of openFile.
  for (const auto& r : recorded) EXPECT_EQ(r.flags, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_NONBLOCK);
  EXPECT_EQ(recorded[0].mode, 0600u);
  EXPECT_EQ(recorded[1].mode, 0666u);
  // 0600 has no bits the 022 mask removes, while 0666 becomes 0644.
  EXPECT_EQ(permissions(p1), 0600u);
  EXPECT_EQ(permissions(p2), 0644u);
  EXPECT_EQ(h1.encoding(), platform::TextEncoding::locale());
  EXPECT_EQ(h3.encoding(), std::nullopt);
  // Temp descriptors stay open across exec.
  EXPECT_EQ(::fcntl(h1.fd(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(TempFile, ATakenNameIsSkippedWithALaterCounter) {
  TempDir dir;
  RecordOpens rec;
  int refusals = 2;
  // The fake fails without creating anything, so the refused names never exist.
  openBehaviour = [&](const char* path, int flags, mode_t mode) {
    if (refusals-- > 0) {
      errno = EEXIST;
      return -1;
    }
    return ::open(path, flags, mode);
  };
  auto [path, h] = openTempFile(dir.path, "t");
  ASSERT_EQ(recorded.size(), 3u);
  // The counter moved on between tries, so the name changed.
  EXPECT_NE(recorded[0].path, recorded[2].path);
  EXPECT_EQ(recorded[2].path, path);
  EXPECT_TRUE(exists(path));
  EXPECT_FALSE(exists(recorded[0].path));
}

TEST(OpenFile, InterruptedOpensAreRepeated) {
  TempDir dir;
  RecordOpens rec;
  int interruptions = 2;
  openBehaviour = [&](const char* path, int flags, mode_t mode) {
    if (interruptions-- > 0) {
      errno = EINTR;
      return -1;
    }
    return ::open(path, flags, mode);
  };
  writeFile(dir.file("f"), "x");
  // Two interruptions and one success make three calls for one writeFile.
  EXPECT_EQ(recorded.size(), 3u);
  interruptions = 1;
  auto [path, h] = openTempFile(dir.path, "t");
  EXPECT_EQ(recorded.size(), 5u);
  EXPECT_EQ(recorded[3].path, recorded[4].path);  // the same name again, not a new one
}

TEST(TempFile, FailuresReportTheDirectoryAndLeaveNothingBehind) {
  TempDir dir;
  IOError e = ioErrorOf([&] { openTempFile(dir.path, "a/b"); });
  EXPECT_EQ(e.type(), IOErrorType::UserError);
  // The separator check has no location and no path, unlike the checks after it.
  EXPECT_EQ(e.location(), "");
  EXPECT_EQ(e.description(), "openTempFile': Template string must not contain path separator characters: a/b");
  EXPECT_EQ(e.filePath(), std::nullopt);
  EXPECT_EQ(e.errnoValue(), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));

  std::string missing = dir.file("missing");
  e = ioErrorOf([&] { openBinaryTempFileWithDefaultPermissions(missing, "t"); });
  EXPECT_EQ(e.location(), "openBinaryTempFileWithDefaultPermissions");
  EXPECT_EQ(e.errnoValue(), ENOENT);
  EXPECT_EQ(e.filePath(), missing);

  e = ioErrorOf([&] { openTempFile(dir.path + "/\xE9t\xE9", "t"); });
  EXPECT_EQ(e.filePath(), dir.path + "/\u00e9t\u00e9");  // not UTF-8: read as Latin-1

  // A NUL in the template is refused before any open is tried.
  e = ioErrorOf([&] { openTempFile(dir.path, std::string("t\0x", 3)); });
  EXPECT_EQ(e.location(), "openTempFile");
  EXPECT_EQ(e.type(), IOErrorType::InvalidArgument);

  // The file was created but no handle could be made of its descriptor: the file
  // is removed and the descriptor closed.
  int before = openDescriptors();
  {
    RecordOpens rec;
    // The real file is created and its descriptor closed. The directory descriptor returned makes
    // fdToHandle_ fail, and that failure must close the descriptor and unlink the file.
    openBehaviour = [&](const char* path, int flags, mode_t mode) {
      int fd = ::open(path, flags, mode);
      ::close(fd);
      return ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    };
    e = ioErrorOf([&] { openTempFile(dir.path, "gone.txt"); });
    EXPECT_EQ(e.type(), IOErrorType::InappropriateType);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  EXPECT_EQ(openDescriptors(), before);
}

TEST(TempFile, ThreadsGetDistinctFiles) {
  TempDir dir;
  // 3200 names in all; each must be distinct and a file of its own.
  constexpr int kThreads = 16, kEach = 200;
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each handle is dropped right after its name is taken.
      for (int i = 0; i < kEach; ++i) names[t].push_back(openTempFile(dir.path, "x.tmp").first);
    });
  for (auto& th : threads) th.join();
  std::set<std::string> all;
  for (const auto& v : names) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), std::size_t(kThreads * kEach));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), kThreads * kEach);
}

TEST(TempName, TimeIsCountedInClockTicks) {
  timespec resolution{};
  ::clock_getres(CLOCK_PROCESS_CPUTIME_ID, &resolution);
  // The tick arithmetic below assumes a resolution under one second.
  ASSERT_EQ(resolution.tv_sec, 0);
  ASSERT_GT(resolution.tv_nsec, 0);
  // 3 seconds and 7 ticks plus a part of a tick: the part is truncated away.
  long ticksPerSecond = 1000000000L / resolution.tv_nsec;
  timespec cpu{3, 7 * resolution.tv_nsec + resolution.tv_nsec / 2};
  EXPECT_EQ(karnix::integerToInt(posix::cpuTimeTicks(cpu)), 3 * ticksPerSecond + 7);
  // Valid UTF-8 stays as is; bytes that are not UTF-8 are taken one by one.
  EXPECT_EQ(posix::lenientDecode("ok \xC3\xA9"), "ok \u00e9");
  EXPECT_EQ(posix::lenientDecode("\xE9t\xE9"), "\u00e9t\u00e9");
}
