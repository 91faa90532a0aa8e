#pragma once

namespace shared {

class TDataModule_Library;
class TF_Erro;

// Library-wide objects of the shared layer. They live from the library's start-up to LibExit, which
// clears each reference before destroying its object; null outside that span (and in unit tests that
// build their own).
extern TDataModule_Library* DataModule_Library;
extern TF_Erro* F_Erro;

} // namespace shared
