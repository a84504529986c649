#pragma once
// What the print tests share: a test database, a private folder that the application's printer
// writes its prints into (no spooler), and the scripted user.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "erpdb/Fixture.h"
#include "frame/U_KORDA.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/ImpressoraAplicacao.h"

class TesteImpressao : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("impressao-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    auto& p = ImpressoraAplicacao::Printer();
    p.PastaSaida = dir_.string();
    p.Spooler.clear();
    Usuario("");
  }
  void TearDown() override {
    ui::Application()->SetDriver(anterior_);
    std::filesystem::remove_all(dir_);
  }
  ui::ScriptedUiDriver& Usuario(const std::string& script) {
    driver_ = ui::ScriptedUiDriver::FromText(script);
    auto a = ui::Application()->SetDriver(driver_);
    if (!anterior_) anterior_ = a;
    return *driver_;
  }
  // Puts the ids under the IN-list key.
  static void Seleciona(int chave, const std::vector<int>& ids) {
    U_KORDA::LimpaClausulaIn(chave);
    for (int i : ids) U_KORDA::InsereClausulaIn(chave, rtl::Variant(static_cast<double>(i)));
  }
  erpdb::Fixture db_;
  std::filesystem::path dir_;
  std::shared_ptr<ui::ScriptedUiDriver> driver_;
  std::shared_ptr<ui::UiDriver> anterior_;
};
