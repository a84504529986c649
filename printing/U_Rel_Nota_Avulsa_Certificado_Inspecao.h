#pragma once
// "Parâmetros de Impressão do Certificado / Guia": the print options of one outgoing invoice's
// sanitary certificate or transit guide. The screen sets its own text printer up for the edition
// the configuration names, opens the job, hands itself to that edition's print export (found among
// the module's exports by its exact name) through the certificate-form contract, and closes the
// job. The contract offers the screen's own parts only: an edition that asks for a part the screen
// lacks (the host form's queries, grids or check boxes) fails with an error naming it. Also the
// data-block printers of six plant editions, for print routines.
#include <functional>
#include <memory>
#include <string>

#include "forms/C_Print_Form.h"
#include "forms/NumEdit.h"
#include "frame/KordaCertificateForm.h"
#include "platform/db/Query.h"
#include "platform/report/TRDprint.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

namespace U_Rel_Nota_Avulsa_Certificado_Inspecao {

// A print export as the module exports it: the certificate form, by reference.
using TExportacaoImpressao = void (*)(KordaCertificateForm**);
// Finds an export by its exact name (null when there is none).
using TTabelaExportacoes = std::function<TExportacaoImpressao(const std::string& nome)>;
// The module's own exports: the print exports ("ex_impressao_..." and "ex_Impressao...") of the
// library this code was loaded with, by exact, case-sensitive name.
TExportacaoImpressao ExportacaoDoModulo(const std::string& nome);
// Replaces the table (the layer tour and the tests, which do not run inside the module); an empty
// function restores the module's own.
void DefineTabelaExportacoes(TTabelaExportacoes tabela);

// The page set-up the edition's export needs, by the export's exact name (-1 keeps the value).
struct TConfiguracaoPagina {
  int linhas = -1, colunas = -1, lpp = -1, cpp = -1;
  // The edible check decides the set-up (the Ardemo and Gustrel guides).
  bool verificaComestivel = false;
};
TConfiguracaoPagina ConfiguracaoGuia(const std::string& exportacao);
TConfiguracaoPagina ConfiguracaoCertificado(const std::string& exportacao);

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public C_Print_Form::TF_Print_Form {
 public:
  explicit TF_Rel_Nota_Avulsa_Certificado_Inspecao(ui::TComponent* AOwner);
  ~TF_Rel_Nota_Avulsa_Certificado_Inspecao() override;
  std::string ClassName() const override { return "TF_Rel_Nota_Avulsa_Certificado_Inspecao"; }

  // The invoice, as the opener gives it.
  double SequencialNotaSaida = 0, NotaSaida = 0, CodigoEmpresa = 0;

  ui::TRadioGroup* rgTipoDocumento = nullptr;
  ui::TEdit *edSerie = nullptr, *edGrau1 = nullptr, *edGrau2 = nullptr, *edNumeroLacre = nullptr,
            *edtEstabelecimentoOrigem = nullptr, *edMeioTransporte = nullptr, *edPlaca = nullptr, *EdtSif = nullptr;
  NumEdit::TNumEdit* edVias = nullptr;
  ui::TMaskEdit* edHoraLacre = nullptr;
  ui::TMemo* Memo1 = nullptr;
  ui::TLabel* LblSIF = nullptr;
  db::TQuery Q_Relatorio, Q_Verifica_Imprime_Dados, Q_Parametro_Impressao;
  // The screen's text printer; Preview makes the closed job a preview instead of a print.
  report::TRDprint RDprint1;
  bool Preview = false;

  // State the print routines read and set.
  int LinIni = 0, Lin = 0, Col = 0, layout_comestivel = 0;
  double Total_Quantidade = 0, Total_Peso = 0, Total_Formulario_Qtde = 0, Total_Formulario_Peso = 0;
  std::string Consignatario_Ini, Consignatario_Fim, Destino_Ini, Destino_Fim;
  bool ImprimeDiversos = false, ChecouDiversos = false;

  void FormShow(ui::TComponent* Sender);
  // Prints (B_Imprime) or previews (B_Visualiza) the chosen document with the configured edition.
  void B_VisualizaClick(ui::TComponent* Sender);
  // The edible flag of the invoice's products (1 edible, 0 not); without products the message and
  // a silent abort.
  int VerificaProdutoComestivelNaoComestivel();
  void VerificaDiversos();
  static std::string RemoveChar(const std::string& Line);

  // The data blocks of six plant editions, at fixed rows and at columns counted from Col.
  void ImprimeTotaisCertificadoSanitario();
  void ImprimeTotaisGuiaTransitoWiltam();
  void ImprimeTotaisGuiaTransitoWiltamBrevona();
  void ImprimeTotaisCertificadoSanitarioYorfen();
  void ImprimeTotaisGuiaTransitoYorfen();
  void ImprimeTotaisGuiaTransitoLambrec();

  // The contract handle the exports get (valid while the screen lives).
  KordaCertificateForm* Formulario() { return &handle_; }

 private:
  friend struct FormularioParametros;
  void Aplica(const TConfiguracaoPagina& c);
  bool ExecutaExportacao(const std::string& coluna, const std::string& mensagem);
  void ImprimeBloco(int edicao);
  KordaCertificateForm handle_{};
  std::string erro_, texto_;
};

}  // namespace U_Rel_Nota_Avulsa_Certificado_Inspecao
