// Pools of 1 to n threads measured in rounds, for figures of how work scales on a shared host.
//
// On such a host the speed of one thread drifts by a third within minutes, and a lone busy
// thread is now and then given a much faster core than eight busy ones ever are together. So the
// pools are not measured one after the other: each round runs every pool once, in rising then
// falling order, and a pool's figure is taken from its median round, not its fastest, which
// would pit one thread's luckiest run against eight threads' luckiest.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quirelet::bench {

// Every round's result of `measure(pool)` for each pool, in the order of the rounds.
template <typename Measure>
auto pool_rounds(std::span<const std::uint32_t> pools, int rounds, Measure&& measure) {
  std::map<std::uint32_t, std::vector<decltype(measure(pools.front()))>> results;
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::uint32_t> order(pools.begin(), pools.end());
    if (round % 2 == 1) std::reverse(order.begin(), order.end());
    for (const std::uint32_t pool : order) results[pool].push_back(measure(pool));
  }
  return results;
}

// A benchmark that runs once, its body doing its own rounds, reported in seconds of wall time.
template <typename Body>
void register_once(const std::string& name, Body&& body) {
  benchmark::RegisterBenchmark(name.c_str(), std::forward<Body>(body))
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kSecond);
}

}  // namespace quirelet::bench
