#pragma once
// Which sanitizer, if any, instruments this translation unit. GCC says so through
// __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__; clang through __has_feature alone, so
// code that tests those macros by themselves would take a clang sanitizer build for an
// ordinary one.
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define PLATFORM_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLATFORM_THREAD_SANITIZER 1
#endif
#endif
