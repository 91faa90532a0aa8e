#pragma once

namespace shared {

class TDataModule_Library;
class TF_Erro;

// The library-wide objects of the shared layer by the names the screens know them by. They are owned by the
// LibraryContext made at start-up (LibraryContext.h) and point into the one made the library's; null outside
// its life, and cleared before anything of it is destroyed.

// Set by LibraryContext::makeLibrary. A program that builds a screen on a data module of its own, outside a
// library context (a benchmark), may point it there for the screen's life; nothing owns through it.
extern TDataModule_Library* DataModule_Library;

// The error dialog of the library's context.
TF_Erro* F_Erro();

} // namespace shared
