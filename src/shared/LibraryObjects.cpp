#include "LibraryObjects.h"

namespace shared {

TDataModule_Library* DataModule_Library = nullptr;
TF_Erro* F_Erro = nullptr;

} // namespace shared
