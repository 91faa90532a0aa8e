/* A host program written in C: no Qt application of its own. It opens an ERP database file, loads the
 * ERP's server side as an SQLite extension, writes the connection parameters, and drives the plug-in through
 * its three routines: DBSync, a modeless Ex_F_IntegracaoEPTA, LibExit. Along the way it counts the SOAP
 * interfaces registered in the process: after loading, after LibExit and after unloading.
 * Usage: c_host DB EXTENSION PLUGIN */
#include "epta/epta.h"
#include "platform/soap/SoapRegistryQuery.h"

#include <dlfcn.h>
#include <sqlite3.h>
#include <stdio.h>

static int fail(const char* what, const char* why) {
    fprintf(stderr, "c_host: %s: %s\n", what, why ? why : "?");
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 4)
        return fail("uso", "c_host DB EXTENSION PLUGIN");
    sqlite3* db = NULL;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK)
        return fail("abrir", sqlite3_errmsg(db));
    char* error = NULL;
    sqlite3_enable_load_extension(db, 1);
    if (sqlite3_load_extension(db, argv[2], "sqlite3_erpdb_init", &error) != SQLITE_OK)
        return fail("extensão", error);
    if (sqlite3_exec(
            db,
            "INSERT INTO \"VELDA.VELDA_SESSION\" (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '3', 1);"
            "SELECT \"VELDA.PKG_VELDA.SET_EMPRESA\"(1);",
            NULL, NULL, &error) != SQLITE_OK)
        return fail("parâmetros", error);

    void* library = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return fail("dlopen", dlerror());
    EptaDBSyncFunction dbSync = (EptaDBSyncFunction)dlsym(library, "DBSync");
    EptaShowFunction show = (EptaShowFunction)dlsym(library, "Ex_F_IntegracaoEPTA");
    EptaExitFunction libExit = (EptaExitFunction)dlsym(library, "LibExit");
    if (!dbSync || !show || !libExit)
        return fail("dlsym", dlerror());

    /* The SOAP run time came with the plug-in; holding it keeps it loaded after the plug-in goes. */
    void* soap = dlopen("libplatform_soap.so", RTLD_NOW | RTLD_NOLOAD);
    if (!soap)
        return fail("dlopen soap", dlerror());
    SoapRegisteredCountFunction interfaceCount =
        (SoapRegisteredCountFunction)dlsym(soap, "SoapRegisteredInterfaceCount");
    if (!interfaceCount)
        return fail("dlsym soap", dlerror());
    const int atLoad = interfaceCount();

    EptaDbHandle handle = {"sqlite3", db};
    dbSync(NULL, &handle, NULL);
    show(NULL, 0);
    libExit();
    const int afterExit = interfaceCount();
    dlclose(library);
    const int afterUnload = interfaceCount();
    dlclose(soap);
    printf("soap interfaces: load %d, LibExit %d, unload %d\n", atLoad, afterExit, afterUnload);

    /* The connection is still ours and still works: the plug-in only detached from it. */
    sqlite3_stmt* stmt = NULL;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM \"VELDA.VELDA_SESSION\"", -1, &stmt, NULL) != SQLITE_OK)
        return fail("depois", sqlite3_errmsg(db));
    int rows = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        rows = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (sqlite3_close(db) != SQLITE_OK)
        return fail("fechar", "a conexão ainda tem instruções abertas");
    printf("parameter rows left: %d\n", rows);
    return rows == 0 ? 0 : 1;
}
