// A round trip through the input worker with an action that returns at once, side by
// side with the plainest hand-off between two threads: a request sent through one
// std::promise and its answer back through another. The program ends with the ratio
// (worker time / hand-off time).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "quenlo/worker.hpp"
#include "ratio_reporter.hpp"

namespace {

void BM_QueryInputRoundTrip(benchmark::State& state) {
  const quenlo::InputState input = quenlo::initializeInput(quenlo::defaultSettings());
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = quenlo::queryInput(input, [n](quenlo::InputT&) { return n + 1; }));
  quenlo::closeInput(input);
}
BENCHMARK(BM_QueryInputRoundTrip)->UseRealTime();

// One request: where to answer, and where the next request will come from. It lives
// in the sender's frame until answered; the receiver takes `next` before answering.
struct Message {
  std::promise<int>* reply = nullptr;
  std::future<Message*> next;
};

void BM_PromiseRoundTrip(benchmark::State& state) {
  std::promise<Message*> current;
  std::thread server([first = current.get_future()]() mutable {
    std::future<Message*> incoming = std::move(first);
    while (Message* m = incoming.get()) {
      std::future<Message*> next = std::move(m->next);
      m->reply->set_value(1);
      incoming = std::move(next);
    }
  });
  for (auto _ : state) {
    std::promise<Message*> next;
    std::promise<int> reply;
    std::future<int> answer = reply.get_future();
    Message request{&reply, next.get_future()};
    current.set_value(&request);
    benchmark::DoNotOptimize(answer.get());
    current = std::move(next);
  }
  current.set_value(nullptr);
  server.join();
}
BENCHMARK(BM_PromiseRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Plain input, so that the worker never sets up a terminal.
  const int devNull = ::open("/dev/null", O_RDONLY);
  if (devNull >= 0) ::dup2(devNull, 0);
  return bench::runWithRatios(argc, argv, "ratios (same run):",
                              {{"queryInput round trip / promise hand-off", "BM_QueryInputRoundTrip/real_time",
                                "BM_PromiseRoundTrip/real_time"}});
}
