#pragma once
// TF_PesquisaGlobalXE: the look-up dialog of the newer data access; it behaves as TF_PesquisaGlobal5.
#include "forms/C_PesquisaGlobal5.h"

namespace C_PesquisaGlobalXE {

class TF_PesquisaGlobalXE : public C_PesquisaGlobal5::TF_PesquisaGlobal5 {
 public:
  // The same dialog under its own class name.
  using TF_PesquisaGlobal5::TF_PesquisaGlobal5;
  std::string ClassName() const override { return "TF_PesquisaGlobalXE"; }
};

}  // namespace C_PesquisaGlobalXE
