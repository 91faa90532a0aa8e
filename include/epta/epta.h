/*
 * Integração EPTA-VDA: the plug-in's interface for its host program.
 *
 * The host loads the library (libepta.so) and calls its three routines in this order:
 *
 *   1. Load the library (dlopen). Loading builds no window and opens nothing. The library's start-up runs
 *      at the first of the three routines the host calls, before that routine's own work: it uses the
 *      host's Qt application if there is one (else it creates its own) and creates its search dialogs, its
 *      error dialog and its data module. No routine can run before it, so the host sees the same order.
 *   2. On the connection it will hand over, write the connection parameters into the temporary table
 *      VELDA.VELDA_SESSION: one row per parameter, NAME = "*BDE*" followed by the parameter's name,
 *      C_VALUE = its value as text, N_VALUE = its position. The library reads "LANGUAGE" (1 Portuguese,
 *      2 Spanish, 3 English) and "DEFAULT COMPANY".
 *   3. Call DBSync with the connection. It must come before Ex_F_IntegracaoEPTA. It may be called again;
 *      every call reads and deletes the parameter rows, so each call needs freshly written rows.
 *   4. Call Ex_F_IntegracaoEPTA as often as the user opens the integration. Modal (non-zero) shows the
 *      screen modally after comparing the server's clock with the local one (more than three hours apart:
 *      only a warning); zero shows it as a normal window and returns at once.
 *   5. Call LibExit once, after every screen of the library is closed and before unloading it. No routine
 *      may be called after it.
 *
 * The connection stays the host's: the library runs its statements and transactions on it but never logs
 * in and never closes it. Errors that a routine cannot complete with are shown by the library (its error
 * box) and written to the standard error stream; the routines return nothing.
 */
#ifndef EPTA_EPTA_H
#define EPTA_EPTA_H

#ifdef __cplusplus
extern "C" {
#endif

/* The host's open database connection: the name of its client API and its native handle. The library
 * speaks two APIs, named without regard to case: "sqlite3", whose handle is a sqlite3*, and "odbc", whose
 * handle is a connected ODBC connection handle (SQLHDBC) of the unixODBC driver manager. Any other name is
 * refused by DBSync, which then names the two. */
typedef struct EptaDbHandle {
    const char* clientApi;
    void* nativeHandle;
} EptaDbHandle;

/* Hands the host's connection over. The first and third arguments are not read. */
void DBSync(void* reserved1, const EptaDbHandle* hDBIDb, void* reserved3);

/* Opens the integration's main screen "Integração EPTA-VDA". The first argument is not read. */
void Ex_F_IntegracaoEPTA(void* reserved, unsigned char Modal);

/* Destroys the library's objects; the host unloads the library afterwards. */
void LibExit(void);

typedef void (*EptaDBSyncFunction)(void*, const EptaDbHandle*, void*);
typedef void (*EptaShowFunction)(void*, unsigned char);
typedef void (*EptaExitFunction)(void);

#ifdef __cplusplus
}
#endif

#endif /* EPTA_EPTA_H */
