#pragma once

namespace framework {

class TF_PesquisaGlobal5;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal;

// The library-wide search dialogs, created at start-up and destroyed by LibExit (references cleared
// first). Null outside that span.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace framework
