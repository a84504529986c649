// KORDA_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer: gcc names it __SANITIZE_ADDRESS__,
// clang answers it through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KORDA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORDA_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KORDA_ADDRESS_SANITIZER
#define KORDA_ADDRESS_SANITIZER 0
#endif
