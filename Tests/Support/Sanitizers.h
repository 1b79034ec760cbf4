#pragma once

// Which sanitizer a test runs under: gcc names them with __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang only through __has_feature. Tests that cap the address
// space or bound a peak of memory skip themselves under them: the sanitizers' shadow
// memory and quarantine are not the code's.

#if defined(__SANITIZE_ADDRESS__)
#define SARNIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SARNIK_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef SARNIK_ADDRESS_SANITIZER
#define SARNIK_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define SARNIK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SARNIK_THREAD_SANITIZER 1
#endif
#endif
#ifndef SARNIK_THREAD_SANITIZER
#define SARNIK_THREAD_SANITIZER 0
#endif
