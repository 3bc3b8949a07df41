#pragma once
// Whether this test program runs under the address sanitizer, for the figures that do not hold
// there: freed memory stays resident a while (its quarantine), so a process's memory says nothing
// about what it holds, and code built for the sanitizer (-O0, every access checked) runs many
// times slower. g++ says so with __SANITIZE_ADDRESS__, clang with __has_feature(address_sanitizer).

namespace GlintarTest {

#if defined(__SANITIZE_ADDRESS__)
#define GLINTAR_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLINTAR_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(GLINTAR_TEST_UNDER_ASAN)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#undef GLINTAR_TEST_UNDER_ASAN

// A process's memory figures tell what it holds.
inline constexpr bool kMemoryFiguresHold = !kUnderAddressSanitizer;

// How much freed memory the sanitizer may keep resident on top (its default quarantine, 256 MiB).
inline constexpr long long kHeldFreedBytes = kUnderAddressSanitizer ? 256LL * 1024 * 1024 : 0;

// How many times longer work of the processor may take than in an optimised build.
inline constexpr int kSlowdown = kUnderAddressSanitizer ? 6 : 1;

} // namespace GlintarTest
