// The tour's step of the activity branches the invoice screens treat apart: the invoices of the
// demo's slaughterhouse (company 60, "FRIG") and soap works (company 61, "SOAP") opened in the
// invoice list and its header editor, with what the editor shows of each: the items tab and its
// rows, and whether the rural-property panel shows (under billing method METODO_C for the step, as
// under METODO_A the producer relationship of type code 9 decides for every branch). Written to
// OUT/ramos/notas.txt.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "erpdb/Schema.h"
#include "frame/U_KORDA.h"
#include "host/DemoCamadas.h"
#include "invoices/U_NotasFiscais.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace host {

namespace {

void MetodoFaturamento(const std::string& metodo) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = :metodo");
  q.ParamByName("metodo").SetAsString(metodo);
  q.ExecSQL();
}

// What the header editor showed of one invoice.
std::string Mostrado(U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe& d) {
  std::string aba, linhas;
  const std::pair<ui::TTabSheet*, const char*> abas[] = {{d.tbItensAvulsa, "itens avulsos"},
                                                         {d.tbItensFaturamento, "itens de faturamento"},
                                                         {d.tbItensDevolucao, "itens da devolução"},
                                                         {d.tbItensGado, "gado da devolução"}};
  for (const auto& [t, nome] : abas)
    if (t->TabVisible) aba = nome;
  const bool gado = d.tbItensGado->TabVisible;
  db::TQuery& q = gado ? d.Q_Item_Gado : d.tbItensFaturamento->TabVisible ? d.Q_Item_Saida : d.Q_Item_Devolucao;
  // The billing items of these branches come from one statement without the batch branch.
  if (&q == &d.Q_Item_Saida)
    aba +=
        q.SQL.Text().find("UNION ALL") == std::string::npos ? " (consulta sem os lotes)" : " (consulta com os lotes)";
  if (q.Active())
    for (q.First(); !q.Eof(); q.Next())
      linhas += "\n    " + q.FieldByName(gado ? "DESCRICAO" : "DESCRICAO_PRODUTO")->AsString() + ": " +
                rtl::FloatToText(q.FieldByName("QUANTIDADE")->AsFloat());
  return "aba " + aba + "; propriedade rural " + (d.panel_propriedade->Visible ? "mostrada" : std::string("oculta")) +
         linhas;
}

}  // namespace

void DemoCamadas::RamosAtividade() {
  namespace fs = std::filesystem;
  const fs::path pasta = fs::path(out_) / "ramos";
  fs::create_directories(pasta);
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  db::TQuery metodo("Data_Base");
  metodo.SQL.SetText("SELECT CALCULO_FATURAMENTO FROM KORDA.CONFIG_KORDA");
  metodo.Open();
  const std::string antes = metodo.Fields(0)->AsString();
  metodo.Close();
  MetodoFaturamento("METODO_C");
  std::ofstream arquivo(pasta / "notas.txt", std::ios::binary);
  int notas = 0;
  try {
    struct Nota {
      const char* empresa;
      int numero;
    };
    const Nota lista[] = {{"( 60) Frigorífico Campo Verde Ltda", 6001},
                          {"( 60) Frigorífico Campo Verde Ltda", 6002},
                          {"( 60) Frigorífico Campo Verde Ltda", 6003},
                          {"( 61) Saboaria Campo Verde Ltda", 6101},
                          {"( 61) Saboaria Campo Verde Ltda", 6102}};
    for (const Nota& n : lista) {
      // The list opens with no script to play; the user opens the invoice's header and closes it.
      ui::ScopedUiDriver semRoteiro(std::make_shared<ui::ScriptedUiDriver>());
      auto usuario = ui::ScriptedUiDriver::FromText("expect-form F_NotasFiscaisDetalhe\nclose\n");
      auto* f = ui::Create<U_NotasFiscais::TF_NotasFiscais>(ui::Application());
      try {
        f->Show();
        f->combo_empresas->SetText(n.empresa);
        f->combo_empresas->OnChange(f->combo_empresas);
        f->AdrockDateTimeEdit1->SetDate(rtl::EncodeDate(2026, 11, 1));
        f->AdrockDateTimeEdit2->SetDate(rtl::EncodeDate(2026, 11, 30));
        for (ui::TCheckBox* c : {f->CkbEmEmissao, f->CkbEmitidas, f->CkbCanceladas, f->CkbDenegadas})
          c->SetChecked(true);
        f->B_Localiza->Click();
        if (!f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(n.numero)))
          throw std::runtime_error("a nota " + std::to_string(n.numero) + " não está na lista de " + n.empresa);
        {
          ui::ScopedUiDriver editor(usuario);
          f->B_Altera->Click();
        }
        if (!usuario->Finished())
          throw std::runtime_error("o editor da nota " + std::to_string(n.numero) + " não abriu");
        const std::string linha = std::string(n.empresa) + ", ramo " +
                                  U_KORDA::RamoAtividadeEmpresa(f->Q_Empresa.FieldByName("CODIGO_EMPRESA")->AsFloat()) +
                                  ", nota " + std::to_string(n.numero) + ": " + Mostrado(*f->F_NotasFiscaisDetalhe);
        arquivo << linha << "\n";
        Linha("  " + linha);
        ++notas;
      } catch (...) {
        f->Free();
        throw;
      }
      f->Free();
    }
  } catch (...) {
    MetodoFaturamento(antes);
    throw;
  }
  MetodoFaturamento(antes);
  Linha("  " + std::to_string(notas) + " nota(s) das empresas dos ramos FRIG e SOAP em " +
        (pasta / "notas.txt").string());
}

}  // namespace host
