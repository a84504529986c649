#pragma once
// The C interface of libkordaedoc.so, as the host sees it: exactly these 41 names are exported.
#include "module/KordaHostApi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KORDA_EXPORT __attribute__((visibility("default")))

// Hands over the host's database session (second argument). When the first argument is the
// host's application handle, the module's dialogs and screens reach the user through it.
KORDA_EXPORT void DBSync(void* application, const KordaDatabaseHandle* database, void* unused);
// Releases the module's shared objects; call before unloading.
KORDA_EXPORT void LibExit(void);
// Opens the outgoing invoice list (modally when modal is non-zero).
KORDA_EXPORT void Ex_F_NotasFiscais(void* unused, unsigned char modal);

// The print exports: each hands the host's certificate form variable (by its address) to the
// print routine of its plant edition.
#define KORDA_PRINT(exportName, routine, formClass) KORDA_EXPORT void exportName(KordaCertificateForm** form);
#include "module/PrintExports.def"
#undef KORDA_PRINT

#ifdef __cplusplus
}
#endif
