/* The handles the host hands to libkordaedoc.so, and the signatures of the module's exports
   that the host looks up by name with dlsym. Plain C: both sides may be built apart. */
#ifndef KORDA_HOST_API_H
#define KORDA_HOST_API_H

#include <stddef.h>
#include <stdint.h>

#include "frame/KordaCertificateForm.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raised when a handle's layout changes; the module refuses handles of another version. */
#define KORDA_HOST_API_VERSION 2u

/* The host's open database session, handed to DBSync. The host owns it and keeps it open
   until after LibExit. The database is the host's: the module reaches it only through the
   session and the sessions open_session gives (the module carries no database of its own). */
typedef struct KordaDatabaseHandle {
  uint32_t api_version; /* KORDA_HOST_API_VERSION */
  const char* driver;   /* the host's database driver name ("sqlite": embedded), for messages */
  const char* path;     /* the database the session is open on (file path for "sqlite") */
  void* connection;     /* the host's open session: a db::DriverConnection* of the same build,
                           or NULL when the host has none (the module then opens one with
                           open_session) */
  void* context;        /* passed back to open_session */
  /* Opens another session on the same database through the host's driver, for the connections
     the module opens itself (the audit log's, or the hand-over's when the host has no session).
     params: the connection's "NAME=value" lines ("USER NAME", "LOCK TIMEOUT", ...). Returns a
     db::DriverConnection* of the same build that the module owns and deletes, or NULL with a
     message in error (NUL-terminated, at most size bytes). NULL: the host opens no sessions. */
  void* (*open_session)(void* context, const char* params, char* error, size_t size);
} KordaDatabaseHandle;

/* How the module reaches the user through the host: the host reads the user's actions and
   answers as script lines (see platform/ui/README.md) and shows what the module shows. */
typedef struct KordaUiHost {
  uint32_t api_version;
  void* context; /* passed back to both callbacks */
  /* Writes the user's next script line (NUL-terminated, at most size bytes) into buffer;
     `what` describes what is open (a dialog, or a screen). Returns 0 when the user has no more. */
  int (*read_line)(void* context, const char* what, char* buffer, size_t size);
  /* Shows one line: a dialog and its answer, a screen opened or closed, a user action. */
  void (*show)(void* context, const char* line);
} KordaUiHost;

/* The host's application: its title and its user-interface bridge. */
typedef struct KordaApplicationHandle {
  uint32_t api_version;
  const char* title;
  const KordaUiHost* ui;
} KordaApplicationHandle;

/* The host's certificate form and its contract: frame/KordaCertificateForm.h (included above). */

/* ---- Exports of the module, as the host looks them up. ---- */

/* "DBSync": hands over the host's database session (second argument). Three arguments as the
   original. The first carries the host's application (a KordaApplicationHandle*, or NULL): the
   module's dialogs and screens then reach the user through app->ui. The host calls it once,
   before any screen or print export. */
typedef void (*KordaDBSyncFn)(void* application, const KordaDatabaseHandle* db, void* unused3);
/* "LibExit": releases the module's shared objects; the host calls it before unloading. */
typedef void (*KordaLibExitFn)(void);
/* "Ex_F_NotasFiscais": opens the outgoing invoice list, modally when modal is non-zero. Two
   arguments as the original; only the second is read. */
typedef void (*KordaExFNotasFiscaisFn)(void* unused1, unsigned char modal);
/* "KordaRunUserActions": the host's message loop after a non-modal screen opened: the module lets
   the user act on its open screens until the user has no more actions. */
typedef void (*KordaRunUserActionsFn)(void);
/* The print exports ("ex_impressao_..."): one argument, the address of the host's variable
   that holds its certificate form (passed by reference, never copied). */
typedef void (*KordaPrintExportFn)(KordaCertificateForm** form);

#ifdef __cplusplus
}
#endif

#endif /* KORDA_HOST_API_H */
