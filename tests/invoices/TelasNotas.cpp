/*
 * Builds the setting of an invoice screen test and undoes it: seeded data, stubbed rights
 * routines, a scripted driver in the application and a temporary folder. EditorNota then works the
 * list form against that setting as a user would. LeZip reads an exported archive back into memory
 * for checking.
 */
#include "TelasNotas.h"

#include <zip.h>

#include <filesystem>
#include <random>

#include "erpdb/SeedNotas.h"
#include "platform/db/Catalog.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

TelasNotas::TelasNotas() : fx_("Data_Base") {
  erpdb::SeedNotas(fx_.Db());
  auto cat = db::CatalogFor(fx_.Key());
  for (const char* n :
       {"KORDA.PKG_KORDA.GET_NO_INSERT", "KORDA.PKG_KORDA.GET_NO_UPDATE", "KORDA.PKG_KORDA.GET_NO_DELETE"})
    cat->Register(db::Routine{n, {}, true, false, [](db::CallContext&) { return rtl::Variant(0); }});
  ui::RegisterGridScripting();
  driver_ = std::make_shared<ui::ScriptedUiDriver>();
  // Usuario discards what SetDriver returns, so anterior_ stays the driver from before the fixture
  // however many scripts are played.
  anterior_ = ui::Application()->SetDriver(driver_);
  std::random_device rd;
  auto p = std::filesystem::temp_directory_path() / ("korda-notas-teste-" + std::to_string(rd()));
  std::filesystem::create_directories(p);
  pasta_ = p.string();
}

TelasNotas::~TelasNotas() {
  ui::Application()->SetDriver(anterior_);
  // Runs while fx_ still exists, since members are destroyed only after this body.
  ui::Application()->FreeReleased();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(pasta_, ec);
}

ui::ScriptedUiDriver& TelasNotas::Usuario(const std::string& script) {
  driver_ = ui::ScriptedUiDriver::FromText(script);
  ui::Application()->SetDriver(driver_);
  return *driver_;
}

EditorNota::EditorNota(int numero, const std::string& empresa) {
  f = ui::Create<U_NotasFiscais::TF_NotasFiscais>(ui::Application());
  f->Show();
  if (!empresa.empty()) {
    f->combo_empresas->SetText(empresa);
    // The handler is called by hand, with the box as sender, before the search below runs.
    f->combo_empresas->OnChange(f->combo_empresas);
  }
  f->AdrockDateTimeEdit1->SetDate(rtl::EncodeDate(2026, 11, 1));
  f->AdrockDateTimeEdit2->SetDate(rtl::EncodeDate(2026, 11, 30));
  for (ui::TCheckBox* c : {f->CkbEmEmissao, f->CkbEmitidas, f->CkbCanceladas, f->CkbDenegadas}) c->SetChecked(true);
  f->B_Localiza->Click();
  f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(numero));
}

EditorNota::~EditorNota() { f->Free(); }

std::map<std::string, std::string> LeZip(const std::string& caminho) {
  std::map<std::string, std::string> r;
  int erro = 0;
  zip_t* z = zip_open(caminho.c_str(), ZIP_RDONLY, &erro);
  if (!z) return r;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    std::string dados(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, dados.data(), st.size);
    zip_fclose(f);
    // A later entry of the same name replaces the earlier one, so the map can be smaller than the
    // archive.
    r[st.name] = dados;
  }
  zip_close(z);
  return r;
}
