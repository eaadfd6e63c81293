#pragma once
// One place that picks the coroutine header: <coroutine> on the desktop, the
// experimental one on toolchains that only have that (clang 14's libc++).
#if __has_include(<coroutine>) && !defined(GS_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::coro
#endif

// Symmetric transfer (an await_suspend that returns the coroutine to run next)
// compiles to a tail call. WebAssembly without the tail-call feature, which is
// emscripten's default and what older phone browsers run, cannot make one, and
// clang refuses to compile it there; scene/task.h then hands finished nested
// tasks back to the scheduler instead.
#if defined(__wasm__) && !defined(__wasm_tail_call__)
#define GS_CORO_SYMMETRIC_TRANSFER 0
#else
#define GS_CORO_SYMMETRIC_TRANSFER 1
#endif
