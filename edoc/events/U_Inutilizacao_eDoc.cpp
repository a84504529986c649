#include "edoc/events/U_Inutilizacao_eDoc.h"

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/FaixaInutilizacao.h"
#include "edoc/events/GestorEdoc.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_Inutilizacao_eDoc {

namespace {

double nota_servico_eletronica = 0;

using FaixaInutilizacao::Falha;
using U_InutilizacaoFaixa::TCampoInutilizacao;

const U_InutilizacaoFaixa::TPoliticaInutilizacao kPolitica{
    "F_Inutilizacao_eDoc",
    "Inutilização",
    "korda_mat.inutilizacao_nfe",
    "id_inutilizacao_nfe",
    "korda_mat.sq_inutilizacao_nfe",
    "INDICADOR_OPERACAO",
    {{"INDICADOR_OPERACAO", "Operação"}},
    {{"Grupo", TCampoInutilizacao::Grupo},
     {"CNPJ", TCampoInutilizacao::CNPJ},
     {"Ano", TCampoInutilizacao::Ano},
     {"Serie", TCampoInutilizacao::Serie},
     {"NFIni", TCampoInutilizacao::Inicial},
     {"NFFin", TCampoInutilizacao::Final},
     {"Justificativa", TCampoInutilizacao::Justificativa}},
    false,
    GestorEdoc::TFormaRetornoInutilizacao::AteVirgula};

}  // namespace

void setarTipoInutilizacao(double pnota_servico_eletronica) { nota_servico_eletronica = pnota_servico_eletronica; }

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(ui::TComponent* AOwner)
    : U_InutilizacaoFaixa::TF_InutilizacaoFaixa(AOwner, kPolitica), DS_inutilizacaoEdoc(&Q_inutilizacaoEdoc) {
  Q_Inutilizacoes.SQL.SetText(
      "SELECT n.*, substr(n.motivo,1,250) motivo_formatado, p.mensageiro\n"
      "  FROM korda_mat.inutilizacao_nfe n, korda_nfe.parametros p\n"
      " WHERE n.numero_protocolo IS NOT NULL\n"
      "   AND n.codigo_empresa = :codigo_empresa\n"
      "   AND p.codigo_empresa = :codigo_empresa\n"
      "   AND :NOTA_SERVICO_ELETRONICA = 0\n"
      "UNION ALL\n"
      "SELECT n.*, substr(n.motivo,1,250) motivo_formatado, 'M' as mensageiro\n"
      "  FROM korda_mat.inutilizacao_nfe n, korda_ven.parametros v\n"
      " WHERE n.numero_protocolo IS NOT NULL\n"
      "   AND n.codigo_empresa = :codigo_empresa\n"
      "   AND v.codigo_empresa = n.codigo_empresa\n"
      "   AND n.serie = v.serie_nfse\n"
      "   AND :NOTA_SERVICO_ELETRONICA = 1\n"
      " ORDER BY data_criacao DESC");
  Q_inutilizacaoEdoc.SQL.SetText(
      "SELECT n.numero_inicial, n.numero_final, substr(n.motivo,1,60) motivo, n.serie, n.data_criacao,\n"
      "       n.numero_protocolo, n.usuario_criacao, n.id_inutilizacao_nfe, n.codigo_empresa, n.indicador_operacao\n"
      "  FROM korda_mat.inutilizacao_nfe n\n"
      " WHERE n.id_inutilizacao_nfe = :id_inutilizacao_nfe");
  MontarRegistro(Q_inutilizacaoEdoc, upd_inutilizacaoEdoc);
  MontarCampos(DS_inutilizacaoEdoc);
  lblOperacao = Componentes::Novo<ui::TLabel>(this, "lblOperacao", this);
  lblOperacao->Caption = "Operação";
  cmbOperacao = Componentes::Novo<ui::TComboBox>(this, "cmbOperacao", this);
  cmbOperacao->Style = ui::TComboBoxStyle::csDropDownList;
  cmbOperacao->Items.Add("0 - Entrada");
  cmbOperacao->Items.Add("1 - Saída");
  cmbOperacao->SetItemIndex(1);
  // Only a mouse choice changes the operation.
  cmbOperacao->OnKeyPress = [](ui::TComponent*, char& k) { k = 0; };
  MontarGrade();
  ActiveControl = DBEdit1;
}

TF_Inutilizacao_eDoc::~TF_Inutilizacao_eDoc() = default;

void TF_Inutilizacao_eDoc::AposIncluir(data::TDataSet& ds) {
  ds.FieldByName("indicador_operacao")->SetAsInteger(cmbOperacao->ItemIndex());
}

int TF_Inutilizacao_eDoc::Empresa() const { return static_cast<int>(U_KORDA::EmpresaAtual().AsFloat()); }

void TF_Inutilizacao_eDoc::FormShow(ui::TComponent*) { Reabre(); }

void TF_Inutilizacao_eDoc::Reabre() {
  Q_Inutilizacoes.Close();
  Q_Inutilizacoes.ParamByName("codigo_empresa").SetAsFloat(U_KORDA::EmpresaAtual().AsFloat());
  Q_Inutilizacoes.ParamByName("NOTA_SERVICO_ELETRONICA").SetAsFloat(nota_servico_eletronica);
  Q_Inutilizacoes.Open();
  Q_inutilizacaoEdoc.Close();
  Q_inutilizacaoEdoc.Open();
  Q_inutilizacaoEdoc.Append();
}

void TF_Inutilizacao_eDoc::inutilizarFaixa(const std::string& inicial, const std::string& final_, int empresa,
                                           const std::string& serie, const std::string& motivo) {
  GestorEdoc::TConexaoGestor c;
  std::string ano;
  bool servidor = false;
  try {
    db::TQuery p;
    p.SQL.SetText(
        "  SELECT to_char(SYSDATE,'YY') ano, p.edoc_usuario, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_senha\n"
        "         ,korda.so_numero(e.cgc) cnpj\n"
        "    FROM korda_nfe.parametros p, korda_fis.empresa e\n"
        "   WHERE p.codigo_empresa = e.codigo_empresa\n"
        "     AND p.codigo_empresa = :codigo_empresa");
    p.ParamByName("codigo_empresa").SetAsInteger(empresa);
    p.Open();
    // The year as a number: "07" goes out as "7".
    ano = std::to_string(static_cast<int>(p.FieldByName("ano")->AsFloat()));
    c = FaixaInutilizacao::Conexao(p);
    servidor = nota_servico_eletronica == 1 || U_ControleEdoc::retornarMensageiro(empresa) == "M";
    if (!servidor) {
      if (!InutilizarNFe) throw rtl::Exception("Nenhum gerenciador de documentos eletrônicos abriu esta tela.");
      U_KORDA::TRetornoManager r = InutilizarNFe(ano, c.cnpj, "55", serie, inicial, final_, motivo);
      ui::MessageDlg(r.codigoRetorno + " - " + r.descricaoRetorno, ui::TMsgDlgType::mtInformation, ui::mbOK);
      if (r.codigoRetorno != "102") return;
      Registra(r.protocolo);
      gravarXmlInutilizacao(Q_inutilizacaoEdoc.FieldByName("id_inutilizacao_nfe")->AsFloat(),
                            r.XML ? r.XML->Text() : std::string());
      Reabre();
      return;
    }
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    Falha(e.what());
  }
  GestorEdoc::TRetornoInutilizacao r;
  try {
    const std::string base = GestorEdoc::AplicarConexao(IdHTTP1, c);
    r = PostarFaixa(base + (nota_servico_eletronica != 0 ? "/EdocAPIWeb/nfse/inutiliza" : "/EdocAPIWeb/nfe/inutiliza"),
                    {c.grupo, c.cnpj, ano, serie, inicial, final_, motivo});
  } catch (const std::exception& e) {
    Falha(e.what());
  }
  Registra(r.protocolo);
  ui::MessageDlg(r.mensagem, ui::TMsgDlgType::mtInformation, ui::mbOK);
  Reabre();
}

void TF_Inutilizacao_eDoc::Registra(const std::string& protocolo) {
  FaixaInutilizacao::GravaFaixa(Q_inutilizacaoEdoc, protocolo);
}

void TF_Inutilizacao_eDoc::gravarXmlInutilizacao(double id, const std::string& xml) {
  try {
    db::TQuery u;
    u.SQL.SetText(
        " update korda_mat.inutilizacao_nfe \n    set xml = :xml \n  where ID_INUTILIZACAO_NFE = :ID_INUTILIZACAO_NFE ");
    u.ParamByName("xml").SetAsMemo(xml);
    u.ParamByName("ID_INUTILIZACAO_NFE").SetAsFloat(id);
    u.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao setar o XML da inutilizacao!\r") + e.what());
  }
}

}  // namespace U_Inutilizacao_eDoc
