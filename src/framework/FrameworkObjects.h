#pragma once

namespace framework {

class TF_PesquisaGlobal5;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal;

// The library-wide search dialogs by the names the screens know them by: the ones registered with the
// library's context (shared::LibraryContext), which owns them from start-up to LibExit. Null when the context
// holds none, or outside its life.
TF_PesquisaGlobal5* F_PesquisaGlobal5();
TF_PesquisaGlobal2* F_PesquisaGlobal2();
TF_PesquisaGlobal* F_PesquisaGlobal();

} // namespace framework
