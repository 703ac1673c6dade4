#pragma once
// Small helpers shared by the document tests: short names and a structural view of
// reduced documents.
#include <pthread.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "pretty/annotated.hpp"

namespace pretty_test {

using namespace pretty::annotated;
using D = Doc<int>;

inline D t(const std::string& s) { return text<int>(s); }

// A nest of nothing, which the combinators never make: only built by hand.
inline D nestOfNothing(std::int64_t k) { return D(Nest<int>{k, D()}); }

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

// The cells a document reaches, counted without forcing any: what holding it keeps. A
// deferred cell counts once; what it will lead to is not seen until it is forced.
inline std::size_t cellsReached(const D& root) {
  std::vector<const D*> todo{&root};
  std::unordered_set<const void*> seen;
  auto all = [&](DocList<int> list) {
    for (; !list.empty(); list.pop_front()) todo.push_back(&list.front());
  };
  while (!todo.empty()) {
    const D* d = todo.back();
    todo.pop_back();
    if (!seen.insert(d->identity()).second) continue;
    const DocNode<int>* n = d->ifEvaluated();
    if (!n) continue;
    if (const auto* l = std::get_if<NilAbove<int>>(n)) {
      todo.insert(todo.end(), {&l->doc, &l->source});
    } else if (const auto* p = std::get_if<TextBeside<int>>(n)) {
      todo.insert(todo.end(), {&p->doc, &p->source});
    } else if (const auto* k = std::get_if<Nest<int>>(n)) {
      todo.insert(todo.end(), {&k->doc, &k->source});
    } else if (const auto* u = std::get_if<Union<int>>(n)) {
      todo.insert(todo.end(), {&u->first, &u->second});
    } else if (const auto* b = std::get_if<Beside<int>>(n)) {
      todo.insert(todo.end(), {&b->left, &b->right});
      all(b->list);
    } else if (const auto* a = std::get_if<Above<int>>(n)) {
      todo.insert(todo.end(), {&a->upper, &a->lower});
      all(a->list);
    } else if (const auto* h = std::get_if<SepHead<int>>(n)) {
      todo.push_back(&h->head);
      all(h->rest);
    }
  }
  return seen.size();
}

// The document that applying level(d, i) for i = 0, 1, ..., depth - 1 makes of the text x:
// the shape nested depth deep, level 0 innermost.
inline D nested(const std::function<D(const D&, int)>& level, int depth) {
  D d = t("x");
  for (int i = 0; i < depth; ++i) d = level(d, i);
  return d;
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
