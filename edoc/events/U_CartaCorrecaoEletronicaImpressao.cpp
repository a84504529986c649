/*
 * Prints a correction letter in one of three ways: the document server prints it, the server's PDF
 * is fetched and printed here, or the letter's stored XML is rendered by the NF-e component and
 * printed here. FormShow settles whether the company works through the server, and that flag
 * together with the check box decides the path B_PrintClick takes. Invoice query and server
 * connection are borrowed from the letter screen through tela_, so that screen must outlive this
 * form and stand on the wanted invoice. vEmpresa must be set before the form is shown.
 */
#include "edoc/events/U_CartaCorrecaoEletronicaImpressao.h"

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/events/U_CartaCorrecaoEletronica.h"
#include "forms/Componentes.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_CartaCorrecaoEletronicaImpressao {

namespace {
// The current database user's print preferences.
void AbrePreferencias(db::TQuery& p) {
  // The login is matched trimmed and in upper case on both sides. A login without an employee or a
  // preference row gives an empty result, so callers test IsEmpty before they read a field.
  p.SQL.SetText(
      "SELECT P.ID_USUARIO_PREFERENCIAS,\n        P.UTILIZA_IMPRESSAO_EDOC,\n        P.IMPRESSORA,\n        P.ID_ENTIDADE\n"
      "  FROM KORDA.USUARIO_PREFERENCIAS P, KORDA_RH.FUNCIONARIO F\n WHERE P.ID_ENTIDADE = F.ID_ENTIDADE\n"
      "    AND UPPER(TRIM(F.USERNAME)) = UPPER(TRIM(USER)) ");
  p.Open();
}
}  // namespace

TF_CartaCorrecaoEletronicaImpressao::TF_CartaCorrecaoEletronicaImpressao(
    ui::TComponent* AOwner, U_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica& tela)
    : C_Form5::TF_Single_Form5(AOwner), tela_(tela) {
  SetName("F_CartaCorrecaoEletronicaImpressao");
  Caption = "Carta de Correção Eletrônica - Impressão";
  B_Print = Componentes::Novo<ui::TSpeedButton>(this, "B_Print", this);
  B_Print->Caption = "&Imprime";
  B_Print->Hint = "Imprimir CCe";
  B_Print->OnClick = [this](ui::TComponent* s) { B_PrintClick(s); };
  GroupBoxEdoc = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxEdoc", this);
  GroupBoxEdoc->Caption = "Gerenciador e-Doc";
  auto* l = Componentes::Novo<ui::TLabel>(this, "LabelImpressao", GroupBoxEdoc);
  l->Caption = "Impressão";
  CheckUtilizaImpressaoEdoc = Componentes::Novo<ui::TCheckBox>(this, "CheckUtilizaImpressaoEdoc", GroupBoxEdoc);
  CheckUtilizaImpressaoEdoc->Caption = "Utilizar Gerenciador eDoc";
  CheckUtilizaImpressaoEdoc->OnClick = [this](ui::TComponent* s) { CheckUtilizaImpressaoEdocClick(s); };
  ComboBoxImpressoras = Componentes::Novo<ui::TComboBox>(this, "ComboBoxImpressoras", GroupBoxEdoc);
  ComboBoxImpressoras->Style = ui::TComboBoxStyle::csDropDownList;
  ComboBoxImpressoras->Visible = false;
  ui::Chain(OnShow, [this](ui::TComponent* s) { FormShow(s); });
}

void TF_CartaCorrecaoEletronicaImpressao::FormShow(ui::TComponent*) {
  mensageiroM_ = U_ControleEdoc::retornarMensageiro(vEmpresa) == "M";
  // For any answer other than "M" the server controls are locked. The box then keeps its unticked
  // state, which sends B_PrintClick to the component branch.
  if (!mensageiroM_) {
    GroupBoxEdoc->Enabled = false;
    CheckUtilizaImpressaoEdoc->Enabled = false;
    ComboBoxImpressoras->Enabled = false;
    return;
  }
  db::TQuery p;
  AbrePreferencias(p);
  if (!p.IsEmpty() && p.FieldByName("utiliza_impressao_edoc")->AsInteger() != 0)
    CheckUtilizaImpressaoEdoc->SetChecked(true);
  else
    ComboBoxImpressoras->Visible = false;
}

void TF_CartaCorrecaoEletronicaImpressao::CheckUtilizaImpressaoEdocClick(ui::TComponent*) {
  if (!CheckUtilizaImpressaoEdoc->Checked()) {
    ComboBoxImpressoras->Items.Clear();
    ComboBoxImpressoras->SetItemIndex(-1);
    ComboBoxImpressoras->Visible = false;
    return;
  }
  ComboBoxImpressoras->Visible = true;
  std::string preferida;
  db::TQuery p;
  AbrePreferencias(p);
  if (!p.IsEmpty()) preferida = p.FieldByName("impressora")->AsString();
  db::TQuery q;
  q.SQL.SetText("SELECT impressoras_edoc FROM korda_nfe.parametros WHERE codigo_empresa = :codigo_empresa");
  q.ParamByName("codigo_empresa").SetAsInteger(vEmpresa);
  q.Open();
  // A company without a parameter row passes an empty text: the list stays empty and
  // retornarImpressora answers with the server's default.
  carregarImpressoras(q.IsEmpty() ? "" : q.FieldByName("impressoras_edoc")->AsString(), preferida);
}

void TF_CartaCorrecaoEletronicaImpressao::carregarImpressoras(const std::string& impressoras,
                                                               const std::string& preferida) {
  ComboBoxImpressoras->Items.Clear();
  size_t inicio = 0;
  // The bound is inclusive so that the text after the last ";" is also cut. With "P1; P2;" (7
  // characters) the cuts end at 2, 6 and 7 and give "P1", "P2" and a blank that is skipped; inicio
  // then becomes 8 and the loop ends.
  while (inicio <= impressoras.size()) {
    const size_t fim = std::min(impressoras.find(';', inicio), impressoras.size());
    const std::string entrada = rtl::Trim(impressoras.substr(inicio, fim - inicio));
    if (!entrada.empty()) ComboBoxImpressoras->Items.Add(entrada);
    inicio = fim + 1;
  }
  if (ComboBoxImpressoras->Items.Count() == 0) return;
  int escolhida = 0;
  for (int i = 0; i < ComboBoxImpressoras->Items.Count(); ++i)
    if (ComboBoxImpressoras->Items.Strings(i) == preferida) {
      escolhida = i;
      break;
    }
  ComboBoxImpressoras->SetItemIndex(escolhida);
}

std::string TF_CartaCorrecaoEletronicaImpressao::retornarImpressora() const {
  // Index -1 means nothing is selected and 0 is the first entry; both leave the choice to the
  // server.
  if (!CheckUtilizaImpressaoEdoc->Checked() || ComboBoxImpressoras->ItemIndex() <= 0) return "";
  return ComboBoxImpressoras->Text();
}

void TF_CartaCorrecaoEletronicaImpressao::B_PrintClick(ui::TComponent*) {
  try {
    const std::string chave = tela_.Q_NFe.FieldByName("chave_acesso")->AsString();
    if (CheckUtilizaImpressaoEdoc->Checked()) {
      const std::string base = tela_.setarParametrosCookie();
      // Key and printer name are encoded because a space or "&" in them would break the query
      // string.
      tela_.IdHTTP1.Get(base + "/EdocAPIWeb/nfe/imprime?DOCUMENTO=CCE&ChaveNota=" + GestorEdoc::CodificarUrl(chave) +
                        "&Impressora=" + GestorEdoc::CodificarUrl(retornarImpressora()) +
                        "&ModoImpressao=Impressora&quantidade=1&Url=0");
    } else {
      std::string arquivo;
      if (mensageiroM_) {
        arquivo = tela_.BaixarPdfCCe();
      } else {
        // The latest letter's stored XML rendered here by the company's NF-e component.
        db::TQuery q;
        // The descending order puts the highest event sequence first, and only that first row is
        // read below.
        q.SQL.SetText(
            "SELECT xml FROM korda_nfe.nota_fiscal_cce WHERE id_nota_fiscal = :id_nota_fiscal\n"
            " ORDER BY sequencial_evento DESC");
        q.ParamByName("id_nota_fiscal").SetAsFloat(tela_.Q_NFe.FieldByName("id_nota_fiscal")->AsFloat());
        q.Open();
        const std::string xml = q.IsEmpty() ? "" : q.FieldByName("xml")->AsString();
        if (xml.empty()) throw rtl::Exception("A NF-e não tem carta de correção com XML gravado.");
        // The key goes through CheckDigitName with length 44 before it becomes part of a path.
        arquivo = GestorEdoc::PastaTemporariaPrivada() + rtl::CheckDigitName(chave, {44}, "Chave de acesso") + ".pdf";
        U_ControleEdoc::criarComponenteNFe(vEmpresa)->ExportarCCe(xml, arquivo);
      }
      if (!U_KORDA::ImprimeArquivo(arquivo)) throw rtl::Exception("Não foi possível imprimir o arquivo " + arquivo);
    }
    ui::MessageDlg("Documento impresso na impressora padrão!", ui::TMsgDlgType::mtInformation, ui::mbOK);
  } catch (const rtl::EAbort&) {
    // An abort is passed on unchanged; in the handler below it would lose its type and turn into
    // an ordinary error.
    throw;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

}  // namespace U_CartaCorrecaoEletronicaImpressao
