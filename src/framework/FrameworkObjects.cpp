/*
 * Looks the shared search dialogs up by their type, through one template that the named accessors
 * instantiate.
 */
#include "FrameworkObjects.h"

#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "shared/LibraryContext.h"

namespace framework {

namespace {

// The context is asked again on each call, so no pointer kept here can outlive it.
template <class T> T* registered() {
    const shared::LibraryContext* library = shared::LibraryContext::library();
    return library ? library->dialog<T>() : nullptr;
}

} // namespace

TF_PesquisaGlobal5* F_PesquisaGlobal5() {
    return registered<TF_PesquisaGlobal5>();
}

TF_PesquisaGlobal2* F_PesquisaGlobal2() {
    return registered<TF_PesquisaGlobal2>();
}

TF_PesquisaGlobal* F_PesquisaGlobal() {
    return registered<TF_PesquisaGlobal>();
}

} // namespace framework
