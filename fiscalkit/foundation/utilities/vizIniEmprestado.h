#pragma once
// A store object lent by the caller for one call: the component uses it in place of its own and,
// whatever happens, never frees it and holds a new empty in-memory store afterwards.
#include <functional>
#include <memory>

#include "platform/rtl/IniFile.h"

namespace vizSettings {

inline void ComIniEmprestado(std::unique_ptr<rtl::TMemIniFile>& aProprio, rtl::TMemIniFile* aEmprestado,
                             const std::function<void()>& aAcao) {
  struct Devolver {
    std::unique_ptr<rtl::TMemIniFile>& ref;
    ~Devolver() {
      (void)ref.release();
      ref = std::make_unique<rtl::TMemIniFile>("");
    }
  } devolver{aProprio};
  aProprio.reset(aEmprestado);
  aAcao();
}

}  // namespace vizSettings
