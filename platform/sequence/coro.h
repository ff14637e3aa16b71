// The C++20 coroutine library under one name, gc::coro, whichever header the standard
// library ships it in: <coroutine> (g++, current libc++) or <experimental/coroutine>
// (the libc++ 14 of our Emscripten, namespace std::experimental).
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace gc::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace gc::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
// Clang warns at every coroutine that the experimental names will go; they are all this
// library has.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace gc::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace gc::coro
#else
#error "no coroutine header in this standard library"
#endif
