/*
 * Prints or previews the extra documents of the selected CT-e: contracts, declarations, freight
 * letters and trip fuelling. One query, run when the form is shown, yields a row per document; its
 * rows first decide which check boxes can be used and are then walked again on a click. Contracts
 * and declarations are produced here row by row from their models, while the other two kinds go to
 * callbacks set from outside. The selection under key 16 must therefore be filled before the form
 * is shown.
 */
#include "printing/U_eDocImpressaoDocumentos.h"

#include "forms/Componentes.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "printing/U_ImprimeDocumento.h"

namespace U_eDocImpressaoDocumentos {

namespace {

const char* const kAlias = "Data_Base";

// The CT-e of the selection (key 16) of type 0 or 3.
const char* const kSelecao =
    "C.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 16) AND NVL(C.TIPO_CTE, 0) IN (0, 3)";
// The subcontracted carrier is not a company of the ERP.
const char* const kNaoPropria =
    "NOT EXISTS (SELECT 1 FROM KORDA_VEN.ENTIDADE S, KORDA_FIS.EMPRESA EM WHERE S.ID_ENTIDADE = "
    "V.ID_ENTIDADE_SUBCONTRATADO AND REPLACE(REPLACE(REPLACE(S.CPF_CNPJ, '.', ''), '/', ''), '-', '') = "
    "REPLACE(REPLACE(REPLACE(EM.CGC, '.', ''), '/', ''), '-', ''))";
// The database user belongs to a document group that owns the model's folder.
const char* const kGrupo =
    "EXISTS (SELECT 1 FROM KORDA.GRUPO_DOCUMENTO_PASTA GP, KORDA.GRUPO_DOCUMENTO_USUARIO GU, KORDA.GRUPO_DOCUMENTO G "
    "WHERE GP.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA AND G.ID_GRUPO_DOCUMENTO = GP.ID_GRUPO_DOCUMENTO "
    "AND GU.ID_GRUPO_DOCUMENTO = G.ID_GRUPO_DOCUMENTO AND UPPER(TRIM(GU.USUARIO)) = UPPER(TRIM(USER)))";

// The four UNION ALL branches must keep the same columns in the same order: TIPO plus nine more.
// The first branch names them for the whole result, which is why the others need no aliases. Kinds
// without a model put five NULLs in the model columns.
std::string SqlDocumentos() {
  // The CT-e id is appended to the model's file name: model "Contrato" for CT-e 512 gives
  // "Contrato-512".
  const std::string colunas =
      "M.ID_MODELO_DOCUMENTO, M.NOME_ARQUIVO || '-' || TO_CHAR(C.ID_CTE) NOME_ARQUIVO, M.NOME_ARQUIVO NOME_MODELO, "
      "M.MODELO, M.TIPO TIPO_DOCUMENTO, C.ID_CTE, C.SITUACAO, NVL(C.FORMA_EMISSAO, 1) FORMA_EMISSAO, C.NUMERO_DOCUMENTO";
  const std::string semModelo =
      "NULL, NULL, NULL, NULL, NULL, C.ID_CTE, C.SITUACAO, NVL(C.FORMA_EMISSAO, 1), C.NUMERO_DOCUMENTO";
  // In 'DE' the DECODE picks the entity whose models apply: role 0 takes the sender, 3 the
  // recipient, and a null or any value outside 0 to 3 falls to ID_ENTIDADE_TOMADOR. In 'CA' the
  // trip is outer-joined: without one the subcontractor is null, the comparison inside NOT EXISTS
  // matches nothing and the CT-e stays in. 'AB' repeats only the key 16 test, so it takes CT-e of
  // other types too.
  return "SELECT * FROM (\n"
         "SELECT 'CO' TIPO, " + colunas + "\n"
         "  FROM KORDA_FIS.CTE C JOIN KORDA_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
         "  JOIN KORDA.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = PV.ID_MODELO_DOCUMENTO_CONTRATO\n"
         "  JOIN KORDA_FIS.CTE_VIAGEM V ON V.ID_CTE = C.ID_CTE AND V.SUBCONTRATACAO = 1\n"
         " WHERE " + kSelecao + " AND " + kNaoPropria + " AND " + kGrupo + "\n"
         "UNION ALL\n"
         "SELECT 'DE', " + colunas + "\n"
         "  FROM KORDA_FIS.CTE C JOIN KORDA_VEN.DOCUMENTOS_TRANSPORTADORA D ON D.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
         "   AND D.ID_ENTIDADE = DECODE(C.TOMADOR_PAPEL, 0, C.ID_ENTIDADE_REMETENTE, 1, C.ID_ENTIDADE_EXPEDIDOR,\n"
         "       2, C.ID_ENTIDADE_RECEBEDOR, 3, C.ID_ENTIDADE_DESTINATARIO, C.ID_ENTIDADE_TOMADOR)\n"
         "  JOIN KORDA.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = D.ID_MODELO_DOCUMENTO\n"
         " WHERE " + kSelecao + " AND " + kGrupo + "\n"
         "   AND NOT EXISTS (SELECT 1 FROM KORDA_FIS.CTE X WHERE X.ID_CTE_SUBSTITUIDO = C.ID_CTE)\n"
         "UNION ALL\n"
         "SELECT 'CA', " + semModelo + "\n"
         "  FROM KORDA_FIS.CTE C LEFT JOIN KORDA_FIS.CTE_VIAGEM V ON V.ID_CTE = C.ID_CTE\n"
         " WHERE " + kSelecao + " AND " + kNaoPropria + "\n"
         "   AND EXISTS (SELECT 1 FROM KORDA_FIS.CTE_CARTA_FRETE CF WHERE CF.ID_CTE = C.ID_CTE)\n"
         "UNION ALL\n"
         "SELECT 'AB', " + semModelo + "\n"
         "  FROM KORDA_FIS.CTE C\n"
         " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 16)\n"
         "   AND EXISTS (SELECT 1 FROM KORDA_FIS.CTE_VIAGEM V, KORDA_FIS.CTE_VIAGEM_ABASTECIMENTO A\n"
         "                WHERE V.ID_CTE = C.ID_CTE AND A.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM)\n"
         ") ORDER BY ID_CTE, TIPO";
}

void Advertencia(const std::string& texto, unsigned icone) {
  ui::Application()->MessageBox(texto, ".:: Advertência ::.", ui::MB_OK | icone);
}

}  // namespace

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(ui::TComponent* AOwner)
    : C_Print_Form5::TF_Print_Form5(AOwner), ppQ_Reports(kAlias) {
  // Component names must be unique within an owner, so a second instance under the same owner does
  // not take this name.
  if (!AOwner || !AOwner->FindComponent("F_eDocImpressaoDocumentos")) SetName("F_eDocImpressaoDocumentos");
  Caption = "Impressão de Documentos";
  auto caixa = [this](const char* nome, const char* legenda) {
    auto* c = Componentes::Novo<ui::TCheckBox>(this, nome, this);
    c->Caption = legenda;
    return c;
  };
  chkCartaFrete = caixa("chkCartaFrete", "Carta Frete");
  chkAbastecimento = caixa("chkAbastecimento", "Abastecimento Viagem");
  chkContrato = caixa("chkContrato", "Contrato Prestação Serviço");
  chkDeclaracao = caixa("chkDeclaracao", "Declaração");
  ppQ_Reports.SQL.SetText(SqlDocumentos());
  B_Visualiza->OnClick = [this](ui::TComponent* s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](ui::TComponent* s) { B_VisualizaClick(s); };
  ui::Chain(OnShow, [this](ui::TComponent* s) { FormShow(s); });
}

// Reopening the query makes each showing follow the current selection. All boxes are first cleared
// and disabled, then each row enables and ticks its own kind, so a kind without rows cannot be
// chosen.
void TF_eDocImpressaoDocumentos::FormShow(ui::TComponent*) {
  ppQ_Reports.Close();
  ppQ_Reports.Open();
  for (ui::TCheckBox* c : {chkCartaFrete, chkAbastecimento, chkContrato, chkDeclaracao}) {
    c->SetChecked(false);
    c->Enabled = false;
  }
  for (ppQ_Reports.First(); !ppQ_Reports.Eof(); ppQ_Reports.Next()) {
    const std::string tipo = ppQ_Reports.FieldByName("TIPO")->AsString();
    ui::TCheckBox* c = tipo == "CO" ? chkContrato : tipo == "DE" ? chkDeclaracao : tipo == "CA" ? chkCartaFrete
                                                                 : tipo == "AB" ? chkAbastecimento : nullptr;
    if (!c) continue;
    c->Enabled = true;
    c->SetChecked(true);
  }
  Software = U_ImprimeDocumento::detectarSoftware();
}

// Handles one contract or declaration row. Failures caught here are shown and end only this row,
// so the caller's loop goes on to the next. The row is read through the caller's open cursor,
// which must not be moved here.
void TF_eDocImpressaoDocumentos::Modelo(db::TQuery& linha, bool visualizar) {
  const double id = linha.FieldByName("ID_MODELO_DOCUMENTO")->IsNull() ? 0 : linha.FieldByName("ID_MODELO_DOCUMENTO")->AsFloat();
  std::string tipo;
  std::unique_ptr<U_ImprimeDocumento::TModeloDocumento> modelo;
  try {
    // Key 17 is cleared and given this row's CT-e alone before the model is loaded; key 16 keeps
    // the whole selection.
    U_KORDA::LimpaClausulaIn(17);
    U_KORDA::InsereClausulaIn(17, rtl::Variant(linha.FieldByName("ID_CTE")->AsFloat()));
    ++cont;
    tipo = linha.FieldByName("TIPO_DOCUMENTO")->AsString();
    modelo = std::make_unique<U_ImprimeDocumento::TModeloDocumento>(id);
  } catch (const std::exception& e) {
    Advertencia(std::string("Problemas ao buscar o modelo. Verifique o cadastro de modelos!\r") + e.what(),
                ui::MB_ICONERROR);
    return;
  }
  if (tipo == "R") {
    modelo->criarFontesModelo();
    const std::string r = modelo->imprimirModeloRelatorio(visualizar);
    if (!r.empty()) Gravados.push_back(r);
    return;
  }
  // Only models of a type other than "R" depend on the office software; "R" rows have already been
  // printed and returned above.
  if (Software != "OPENOFFICE") return U_ImprimeDocumento::AvisoSemSoftware();
  std::vector<std::string> documentos;
  try {
    modelo->criarFontesModelo();
    // The folder is created on first need and held by the form, so later documents share it and
    // the files outlast this call.
    if (!DiretorioTemp) DiretorioTemp = std::make_unique<ProgramaExterno::TPastaTemporaria>("korda-documentos");
    // The suffix keeps files of one model apart: CT-e 512 gives "-512".
    documentos = modelo->mesclarCampos(DiretorioTemp->Caminho().string(),
                                       "-" + rtl::FloatToStr(linha.FieldByName("ID_CTE")->AsFloat()));
  } catch (const std::exception& e) {
    Advertencia(std::string("Não foi possível acessar o modelo do OpenOffice.\rVerifique se existe layout do modelo "
                            "cadastrado ou se o mesmo não está sendo visualizado!\r") + e.what(),
                ui::MB_ICONWARNING);
    return;
  }
  // A document that does not render or print is told, and the others go on.
  try {
    // The call runs once and returns the whole list, so if it throws, nothing from this row
    // reaches Gravados.
    for (const auto& g : U_ImprimeDocumento::TF_ImprimeDocumento::ImprimeDocumentos(documentos, visualizar))
      Gravados.push_back(g);
  } catch (const std::exception& e) {
    Advertencia(e.what(), ui::MB_ICONWARNING);
  }
}

void TF_eDocImpressaoDocumentos::B_VisualizaClick(ui::TComponent* Sender) {
  const bool visualizar = Sender == B_Visualiza;
  Gravados.clear();
  if (!chkCartaFrete->Checked() && !chkAbastecimento->Checked() && !chkContrato->Checked() &&
      !chkDeclaracao->Checked()) {
    ui::MessageDlg("É Necessário Informar um Tipo de Documento!", ui::TMsgDlgType::mtWarning, ui::mbOK);
    throw rtl::EAbort();
  }
  // Every row is checked before anything is printed, including rows of unticked kinds, so one CT-e
  // can stop the whole batch. It stops when SITUACAO is not "A" and FORMA_EMISSAO is 1, which is
  // also what the query gives for a null; a CT-e with form 5 passes in any situation.
  for (ppQ_Reports.First(); !ppQ_Reports.Eof(); ppQ_Reports.Next())
    if (ppQ_Reports.FieldByName("SITUACAO")->AsString() != "A" && ppQ_Reports.FieldByName("FORMA_EMISSAO")->AsInteger() == 1) {
      ui::MessageDlg("O CT-e " + ppQ_Reports.FieldByName("NUMERO_DOCUMENTO")->AsString() +
                         " Não esta com situação Autorizada! Por favor Verifique.",
                     ui::TMsgDlgType::mtWarning, ui::mbOK);
      throw rtl::EAbort();
    }
  if (chkContrato->Checked() || chkDeclaracao->Checked()) {
    cont = 0;
    for (ppQ_Reports.First(); !ppQ_Reports.Eof(); ppQ_Reports.Next()) {
      const std::string tipo = ppQ_Reports.FieldByName("TIPO")->AsString();
      if ((tipo == "CO" && chkContrato->Checked()) || (tipo == "DE" && chkDeclaracao->Checked()))
        Modelo(ppQ_Reports, visualizar);
    }
  }
  // The callbacks are optional and skipped when unset. Their flag is the reverse of the one Modelo
  // takes: true means print, false preview.
  if (chkCartaFrete->Checked() && imprimeCartaFrete) imprimeCartaFrete(!visualizar);
  if (chkAbastecimento->Checked() && previewAbastecimentoViagem) previewAbastecimentoViagem(!visualizar);
  ui::Application()->MessageBox("Processo Concluído!", ".:: Aviso ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
}

}  // namespace U_eDocImpressaoDocumentos
