// The prints the server-mode screen makes itself: the freight letters of its CT-e selection, the
// documents dialog of the transport documents with those letters and the trip fuelling report, the
// paper invoices of the print panel and the certificate or guide print parameters of the selected
// invoices.
#include <utility>
#include <vector>

#include "edoc/server/U_eDoc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalForm.h"
#include "printing/U_ImpressaoNotaLayout.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "printing/U_eDocImpressaoDocumentos.h"

namespace U_eDoc {

namespace {

double Numero(db::TQuery& q, const char* campo) {
  auto* f = q.FindField(campo);
  return f && !f->IsNull() ? f->AsFloat() : 0;
}

}  // namespace

U_CartaFrete::TCartaFrete& TF_eDoc::CartaFrete() {
  if (!fCartaFrete) fCartaFrete = std::make_unique<U_CartaFrete::TCartaFrete>();
  return *fCartaFrete;
}

void TF_eDoc::imprimeCartaFrete(bool p_imprimir) {
  selecionarCTe();
  CartaFrete().imprimeCartaFrete(p_imprimir);
}

// The native screen's report, on this screen's selection.
void TF_eDoc::previewAbastecimentoViagem(bool p_imprimir) { Passos().previewAbastecimentoViagem(*this, p_imprimir); }

bool TF_eDoc::imprimirDocumentosTransporte() {
  auto* tela = ui::Create<U_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos>(this);
  tela->imprimeCartaFrete = [this](bool p) { imprimeCartaFrete(p); };
  tela->previewAbastecimentoViagem = [this](bool p) { previewAbastecimentoViagem(p); };
  ui::ShowModalAndFree(tela);
  return true;
}

void TF_eDoc::btnImprimeNotaClick() {
  db::TQuery& selecao = *selecionarNFe();
  U_ImpressaoNotaLayout::TImpressaoNotaLayout nota;
  nota.remarcaSelecao = [this, &selecao] { atualizarSelecao(selecao); };
  nota.imprimeNotaLayout();
}

void TF_eDoc::BtnCertificadosClick() {
  db::TQuery& selecao = *selecionarNFe();
  selecao.First();
  verificaSelecaoAutorizada(selecao);
  struct Nota {
    double sequencial, numero, empresa;
  };
  std::vector<Nota> notas;
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    notas.push_back({Numero(selecao, "SEQUENCIAL_NOTA"), Numero(selecao, "NUMERO_DOCUMENTO"),
                     Numero(selecao, "CODIGO_EMPRESA")});
  for (const Nota& n : notas) {
    auto* tela = ui::Create<U_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao>(this);
    tela->SequencialNotaSaida = n.sequencial;
    tela->NotaSaida = n.numero;
    tela->CodigoEmpresa = n.empresa;
    ui::ShowModalAndFree(tela);
  }
}

}  // namespace U_eDoc
