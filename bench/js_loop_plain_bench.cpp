// The loop of js_loop_bench in Duktape as packaged: no loop counter, no call-depth, time or
// memory hooks. Only for comparison with the host's own build.
#include <benchmark/benchmark.h>

#include "duktape.h"

namespace {

void BM_LoopWithoutLimitHooks(benchmark::State& state) {
  for (auto _ : state) {
    duk_context* ctx = duk_create_heap_default();
    duk_eval_string(ctx, "var n = 0; for (var i = 0; i < 10000000; i++) { n += i; } n");
    if (duk_get_number(ctx, -1) != 49999995000000.0) state.SkipWithError("the loop did not finish");
    duk_destroy_heap(ctx);
  }
}
BENCHMARK(BM_LoopWithoutLimitHooks)->Unit(benchmark::kMillisecond);

}  // namespace
