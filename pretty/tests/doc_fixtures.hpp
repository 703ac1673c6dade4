#pragma once
// Small helpers shared by the document tests: short names and a structural view of
// reduced documents.
#include <pthread.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "pretty/annotated.hpp"

namespace pretty_test {

using namespace pretty::annotated;
using D = Doc<int>;

inline D t(const std::string& s) { return text<int>(s); }

// Structure of a (small) document in constructor syntax, forcing what it shows.
inline std::string dump(const D& d) {
  const DocNode<int>& n = d.node();
  switch (n.index()) {
    case 0: return "Empty";
    case 1: return "NilAbove (" + dump(std::get<1>(n).doc) + ")";
    case 2: return "TextBeside " + showsPrec(11, std::get<2>(n).details) + " (" + dump(std::get<2>(n).doc) + ")";
    case 3: return "Nest " + std::to_string(std::get<3>(n).amount) + " (" + dump(std::get<3>(n).doc) + ")";
    case 4: return "Union (" + dump(std::get<4>(n).first) + ") (" + dump(std::get<4>(n).second) + ")";
    case 5: return "NoDoc";
    case 6: return "Beside";
    default: return "Above";
  }
}

inline std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no failure)";
}

inline std::string renderWith(Mode mode, std::int64_t lineLength, float ribbons, const D& d) {
  return renderStyle(Style{mode, lineLength, ribbons}, d);
}

// Runs f on a thread whose whole stack is 256 KB, as thread pools often give.
inline void onSmallStack(const std::function<void()>& f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 << 10);
  pthread_t thread;
  auto* work = new std::function<void()>(f);
  auto body = [](void* arg) -> void* {
    std::unique_ptr<std::function<void()>> own(static_cast<std::function<void()>*>(arg));
    (*own)();
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, work) != 0) {
    delete work;
    throw std::runtime_error("no thread");
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

}  // namespace pretty_test
