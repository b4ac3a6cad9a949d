#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

// The call stack the programs must make do with for the deepest tree: the
// browser's and Windows' main threads have little more, and a walk that needs
// room per level of nesting runs out long before that tree's depth.
inline constexpr std::size_t smallStackBytes = 256 * 1024;
// What a library's walk is given in its tests: a quarter of that, so that even
// a walk with small frames per level shows, however well it is optimised.
inline constexpr std::size_t walkStackBytes = 64 * 1024;

// Runs work to its end on a thread of its own with a call stack of
// walkStackBytes, or of the bytes given (a whole program's work is given
// smallStackBytes); false when no such thread could be started.
inline bool runOnSmallStack(const std::function<void()>& work,
                            std::size_t stackBytes = walkStackBytes) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                 pthread_create(
                     &thread, &attributes,
                     [](void* w) -> void* {
                       (*static_cast<const std::function<void()>*>(w))();
                       return nullptr;
                     },
                     const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  return started && pthread_join(thread, nullptr) == 0;
}
