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

std::string Valor(db::TQuery& q, const char* campo) { return rtl::Trim(q.FieldByName(campo)->AsString()); }

using FaixaInutilizacao::Falha;

}  // namespace

void setarTipoInutilizacao(double pnota_servico_eletronica) { nota_servico_eletronica = pnota_servico_eletronica; }

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(ui::TComponent* AOwner)
    : C_DetailGrid5::TF_DetailGrid5(AOwner), DS_Inutilizacoes(&Q_Inutilizacoes), DS_inutilizacaoEdoc(&Q_inutilizacaoEdoc) {
  SetName("F_Inutilizacao_eDoc");
  Caption = "Inutilização";
  B_Novo->Visible = false;
  B_Grava->Caption = "&Inutilizar";
  B_Grava->Hint = "Inutiliza faixa de numeração";
  B_Grava->OnClick = [this](ui::TComponent* s) { B_GravaClick(s); };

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
  Q_inutilizacaoEdoc.CachedUpdates = true;
  Q_inutilizacaoEdoc.RequestLive = true;
  Q_inutilizacaoEdoc.UpdateObject = &upd_inutilizacaoEdoc;
  upd_inutilizacaoEdoc.InsertSQL.SetText(
      " INSERT into korda_mat.inutilizacao_nfe\n"
      "  (id_inutilizacao_nfe,\n   serie,\n   numero_inicial,\n   numero_final,\n   data_criacao,\n"
      "   usuario_Criacao,\n   motivo,\n   codigo_empresa,\n   numero_protocolo,\n   INDICADOR_OPERACAO)\n"
      " VALUES\n  (:id_inutilizacao_nfe,\n   :serie,\n   :numero_inicial,\n   :numero_final,\n   SYSDATE,\n"
      "   USER,\n   :motivo,\n   :codigo_empresa,\n   :numero_protocolo,\n   :indicador_operacao)");
  Q_inutilizacaoEdoc.AfterInsert = [this](data::TDataSet& ds) {
    ds.FieldByName("id_inutilizacao_nfe")->SetAsFloat(U_KORDA::ProximoSequencial("korda_mat.sq_inutilizacao_nfe"));
    ds.FieldByName("indicador_operacao")->SetAsInteger(cmbOperacao->ItemIndex());
  };

  auto edit = [this](const char* nome, const char* campo) {
    auto* e = Componentes::Novo<ui::TDBEdit>(this, nome, this);
    e->SetDataSource(&DS_inutilizacaoEdoc);
    e->SetDataField(campo);
    return e;
  };
  DBEdit1 = edit("DBEdit1", "SERIE");
  DBEdit2 = edit("DBEdit2", "NUMERO_INICIAL");
  DBEdit3 = edit("DBEdit3", "NUMERO_FINAL");
  DBEdit4 = edit("DBEdit4", "MOTIVO");
  DBEdit4->MaxLength = 60;
  lblOperacao = Componentes::Novo<ui::TLabel>(this, "lblOperacao", this);
  lblOperacao->Caption = "Operação";
  cmbOperacao = Componentes::Novo<ui::TComboBox>(this, "cmbOperacao", this);
  cmbOperacao->Style = ui::TComboBoxStyle::csDropDownList;
  cmbOperacao->Items.Add("0 - Entrada");
  cmbOperacao->Items.Add("1 - Saída");
  cmbOperacao->SetItemIndex(1);
  // Only a mouse choice changes the operation.
  cmbOperacao->OnKeyPress = [](ui::TComponent*, char& k) { k = 0; };
  cxGrid1 = Componentes::Novo<ui::TDBGrid>(this, "cxGrid1", this);
  cxGrid1->SetDataSource(&DS_Inutilizacoes);
  const std::pair<const char*, const char*> colunas[] = {
      {"SERIE", "Série"},        {"NUMERO_INICIAL", "Faixa Inicial"}, {"NUMERO_FINAL", "Faixa Final"},
      {"MOTIVO_FORMATADO", "Motivo"}, {"DATA_CRIACAO", "Data"},         {"NUMERO_PROTOCOLO", "Protocolo"},
      {"USUARIO_CRIACAO", "Usuário"}, {"INDICADOR_OPERACAO", "Operação"}};
  for (const auto& [campo, titulo] : colunas) cxGrid1->AddColumn(campo, titulo);
  ActiveControl = DBEdit1;
  ui::Chain(OnShow, [this](ui::TComponent* s) { FormShow(s); });
}

TF_Inutilizacao_eDoc::~TF_Inutilizacao_eDoc() = default;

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

void TF_Inutilizacao_eDoc::B_GravaClick(ui::TComponent*) {
  if (FaixaInutilizacao::Confirma()) inutiliza();
}

void TF_Inutilizacao_eDoc::inutiliza() {
  auto& q = Q_inutilizacaoEdoc;
  const std::string motivo = DBEdit4->Text();
  FaixaInutilizacao::ConfereFaixa(q, motivo);
  const int empresa = static_cast<int>(U_KORDA::EmpresaAtual().AsFloat());
  q.FieldByName("codigo_empresa")->SetAsInteger(empresa);
  FaixaInutilizacao::Executa([&] {
    inutilizarFaixa(Valor(q, "NUMERO_INICIAL"), Valor(q, "NUMERO_FINAL"), empresa, Valor(q, "SERIE"), motivo);
  });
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
  std::string resposta;
  try {
    const std::string base = GestorEdoc::AplicarConexao(IdHTTP1, c);
    const std::vector<std::string> linhas{"Grupo=" + c.grupo,   "CNPJ=" + c.cnpj,   "Ano=" + ano,
                                          "Serie=" + serie,     "NFIni=" + inicial, "NFFin=" + final_,
                                          "Justificativa=" + motivo};
    resposta = GestorEdoc::PostarFormulario(
        IdHTTP1, base + (nota_servico_eletronica != 0 ? "/EdocAPIWeb/nfse/inutiliza" : "/EdocAPIWeb/nfe/inutiliza"),
        linhas);
    GestorEdoc::ValidaInutilizacao(resposta);
  } catch (const std::exception& e) {
    Falha(e.what());
  }
  const GestorEdoc::TRetornoInutilizacao r = GestorEdoc::LerRetornoInutilizacao(resposta);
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
