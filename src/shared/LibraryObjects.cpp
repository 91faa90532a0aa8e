/*
 * The error dialog is looked up in the current context at each call.
 */
#include "LibraryObjects.h"

#include "LibraryContext.h"

namespace shared {

TDataModule_Library* DataModule_Library = nullptr;

TF_Erro* F_Erro() {
    const LibraryContext* library = LibraryContext::library();
    return library ? &library->errorDialog() : nullptr;
}

} // namespace shared
