#pragma once
// The C interface of libkordaedoc.so, as the host sees it.
#ifdef __cplusplus
extern "C" {
#endif

#define KORDA_EXPORT __attribute__((visibility("default")))

// Version of the module, as "major.minor.patch".
KORDA_EXPORT const char* KordaVersion(void);

#ifdef __cplusplus
}
#endif
