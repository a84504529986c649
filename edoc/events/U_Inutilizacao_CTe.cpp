#include "edoc/events/U_Inutilizacao_CTe.h"

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/FaixaInutilizacao.h"
#include "edoc/events/GestorEdoc.h"
#include "forms/C_PesquisaGlobal5.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_Inutilizacao_CTe {

namespace {

// The carriers that issue CT-e, as a condition over entity "en" and carrier "tr".
constexpr const char* kTransportadoraEmitente =
    "en.id_entidade = tr.id_entidade AND tr.gerar_conhecimento_transporte = 1";

// Opens `q` on the issuing carrier whose entity column `chave` holds `valor`.
void AbreEmitente(db::TQuery& q, const std::string& colunas, const std::string& chave, const rtl::Variant& valor) {
  q.SQL.SetText("SELECT " + colunas + " FROM korda_ven.entidade en, korda_ven.transportadora tr\n WHERE " +
                kTransportadoraEmitente + "\n   AND en." + chave + " = :" + chave);
  q.ParamByName(chave).SetValue(valor);
  q.Open();
}

std::string Valor(db::TQuery& q, const char* campo) { return rtl::Trim(q.FieldByName(campo)->AsString()); }

using FaixaInutilizacao::Falha;

}  // namespace

TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(ui::TComponent* AOwner)
    : C_DetailGrid5::TF_DetailGrid5(AOwner),
      DS_Empresa(&Q_Empresa),
      DS_Inutilizacoes(&Q_Inutilizacoes),
      DS_inutilizacaoCTe(&Q_inutilizacaoCTe) {
  SetName("F_Inutilizacao_CTe");
  Caption = "Inutilização CTe";
  B_Novo->Visible = false;
  B_Grava->Caption = "&Inutilizar";
  B_Grava->Hint = "Inutiliza faixa de numeração";
  B_Grava->OnClick = [this](ui::TComponent* s) { B_GravaClick(s); };

  Q_Empresa.SQL.SetText(
      "SELECT codigo_empresa \"Empresa\",\n"
      "       '('||to_char(codigo_empresa,'09')||') '||razao_social \"Razão Social\"\n"
      "  FROM korda_fis.empresa\n"
      " WHERE korda.permissao_empresa(codigo_empresa) = 1\n"
      " ORDER BY 2");
  Q_Inutilizacoes.SQL.SetText(
      "SELECT n.*, substr(n.motivo,1,250) motivo_formatado\n"
      "  FROM korda_fis.cte_inutilizacao n\n"
      " WHERE numero_protocolo IS NOT NULL\n"
      "   and id_entidade_emit = :id_entidade_emit\n"
      "  ORDER BY data_criacao desc");
  Q_inutilizacaoCTe.SQL.SetText(
      "SELECT n.numero_inicial, n.numero_final, substr(n.motivo,1,60) motivo, n.serie, n.data_criacao,\n"
      "       n.numero_protocolo, n.usuario_criacao, n.id_cte_inutilizacao, n.codigo_empresa, e.razao_social,\n"
      "       n.id_entidade_emit, en.nome,\n"
      "       korda.so_numero(en.cpf_cnpj) CNPJ\n"
      "  FROM korda_fis.cte_inutilizacao n, korda_fis.empresa e, korda_ven.entidade en\n"
      " WHERE n.codigo_empresa = e.codigo_empresa\n"
      "   AND n.id_entidade_emit = en.id_entidade\n"
      "   AND n.id_cte_inutilizacao = :id_cte_inutilizacao");
  Q_inutilizacaoCTe.CachedUpdates = true;
  Q_inutilizacaoCTe.RequestLive = true;
  Q_inutilizacaoCTe.UpdateObject = &upd_inutilizacaoCTe;
  upd_inutilizacaoCTe.InsertSQL.SetText(
      " INSERT into korda_fis.cte_inutilizacao\n"
      "  (id_cte_inutilizacao,\n   serie,\n   numero_inicial,\n   numero_final,\n   data_criacao,\n"
      "   usuario_Criacao,\n   motivo,\n   codigo_empresa,\n   numero_protocolo,\n   id_entidade_emit)\n"
      " VALUES\n  (:id_cte_inutilizacao,\n   :serie,\n   :numero_inicial,\n   :numero_final,\n   SYSDATE,\n"
      "   USER,\n   :motivo,\n   :codigo_empresa,\n   :numero_protocolo,\n   :id_entidade_emit)");
  Q_inutilizacaoCTe.AfterInsert = [](data::TDataSet& ds) {
    ds.FieldByName("id_cte_inutilizacao")->SetAsFloat(U_KORDA::ProximoSequencial("korda_fis.sq_cte_inutilizacao"));
  };
  Q_inutilizacaoCTe.BeforePost = [this](data::TDataSet& ds) {
    if (emitenteDefault_ == 0) ds.FieldByName("codigo_empresa")->Clear();
  };
  Q_BuscaEntidade.SQL.SetText(
      "select korda.so_numero(e.cpf_cnpj) CNPJ, e.nome\n"
      "  from korda_ven.entidade e\n"
      " where e.id_entidade = :id_entidade");

  using Componentes::Novo;
  DBLookupComboBox1 = Novo<ui::TDBLookupComboBox>(this, "DBLookupComboBox1", this);
  DBLookupComboBox1->SetDataSource(&DS_inutilizacaoCTe);
  DBLookupComboBox1->SetDataField("CODIGO_EMPRESA");
  DBLookupComboBox1->ListSource = &DS_Empresa;
  DBLookupComboBox1->KeyField = "Empresa";
  DBLookupComboBox1->ListField = "Razão Social";
  DBLookupComboBox1->OnChange = [this](ui::TComponent*) { DBLookupComboBox1CloseUp(); };
  edtEmitente = Novo<NumEdit::TNumEdit>(this, "edtEmitente", this);
  edtEmitente->SetDecimals(0);
  edtEmitente->ShowSeparator = true;
  edtEmitente->OnExit = [this](ui::TComponent*) { edtEmitenteExit(); };
  edtEmitente->OnKeyDown = [this](ui::TComponent*, std::uint16_t& k, ui::TShiftState) {
    if (k == ui::VK_F3) sbEmitente->Click();
  };
  sbEmitente = Novo<ui::TSpeedButton>(this, "sbEmitente", this);
  sbEmitente->OnClick = [this](ui::TComponent*) { sbEmitenteClick(); };
  lblEmitente = Novo<ui::TLabel>(this, "lblEmitente", this);
  auto edit = [this](const char* nome, const char* campo) {
    auto* e = Novo<ui::TDBEdit>(this, nome, this);
    e->SetDataSource(&DS_inutilizacaoCTe);
    e->SetDataField(campo);
    return e;
  };
  DBEdit1 = edit("DBEdit1", "SERIE");
  DBEdit2 = edit("DBEdit2", "NUMERO_INICIAL");
  DBEdit3 = edit("DBEdit3", "NUMERO_FINAL");
  DBEdit4 = edit("DBEdit4", "MOTIVO");
  DBEdit4->MaxLength = 60;
  cxGrid1 = Novo<ui::TDBGrid>(this, "cxGrid1", this);
  cxGrid1->SetDataSource(&DS_Inutilizacoes);
  const std::pair<const char*, const char*> colunas[] = {
      {"SERIE", "Série"},         {"NUMERO_INICIAL", "Faixa Inicial"}, {"NUMERO_FINAL", "Faixa Final"},
      {"MOTIVO_FORMATADO", "Motivo"}, {"DATA_CRIACAO", "Data"},         {"NUMERO_PROTOCOLO", "Protocolo"},
      {"USUARIO_CRIACAO", "Usuário"}};
  for (const auto& [campo, titulo] : colunas) cxGrid1->AddColumn(campo, titulo);
  ui::Chain(OnShow, [this](ui::TComponent* s) { FormShow(s); });
}

TF_Inutilizacao_CTe::~TF_Inutilizacao_CTe() = default;

int TF_Inutilizacao_CTe::EmpresaEscolhida() const {
  const data::TField* f = DBLookupComboBox1->Field();
  return f && !f->IsNull() ? static_cast<int>(f->AsFloat()) : 0;
}

void TF_Inutilizacao_CTe::FormShow(ui::TComponent*) {
  Q_inutilizacaoCTe.Close();
  Q_inutilizacaoCTe.Open();
  Q_Empresa.Close();
  Q_Empresa.Open();
  Q_inutilizacaoCTe.Append();
  Q_inutilizacaoCTe.FieldByName("codigo_empresa")->SetAsFloat(U_KORDA::EmpresaAtual().AsFloat());
  if (vEmitente > 0) {
    edtEmitente->SetValue(vEmitente);
    edtEmitenteExit();
    DBEdit1->SetFocus();
  } else {
    setarEmitenteDefault();
  }
}

void TF_Inutilizacao_CTe::DBLookupComboBox1CloseUp() {
  atualizaGrid();
  setarEmitenteDefault();
}

void TF_Inutilizacao_CTe::setarEmitenteDefault() {
  emitenteDefault_ = 0;
  db::TQuery q;
  q.SQL.SetText(std::string("SELECT en.id_entidade, en.codigo_entidade\n"
                            "  FROM korda_fis.empresa e, korda_ven.entidade en, korda_ven.transportadora tr\n"
                            "  WHERE korda.so_numero(e.cgc) =  korda.so_numero(en.cpf_cnpj) \n"
                            "    AND ") +
                kTransportadoraEmitente + "\n    AND e.codigo_empresa = :codigo_empresa");
  q.ParamByName("codigo_empresa").SetAsInteger(EmpresaEscolhida());
  q.Open();
  if (q.Eof()) return;
  Q_inutilizacaoCTe.FieldByName("id_entidade_emit")->SetAsFloat(q.FieldByName("id_entidade")->AsFloat());
  emitenteDefault_ = q.FieldByName("id_entidade")->AsFloat();
  if (edtEmitente->Value() == 0) edtEmitente->SetValue(q.FieldByName("codigo_entidade")->AsFloat());
  edtEmitenteExit();
}

void TF_Inutilizacao_CTe::sbEmitenteClick() {
  edtEmitente->SetFocus();
  auto* p = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
  rtl::Variant v;
  try {
    v = p->Open(std::string("SELECT en.codigo_entidade \"Emitente\", en.nome \"Razão Social\", en.id_entidade\n"
                            "  FROM korda_ven.entidade en, korda_ven.transportadora tr\n WHERE ") +
                    kTransportadoraEmitente + "\n ORDER BY en.nome",
                3, 2, 3, C_PesquisaGlobal5::pgWordSearch, "");
  } catch (...) {
    p->Free();
    throw;
  }
  p->Free();
  if (!v.IsNullOrEmpty()) {
    Q_inutilizacaoCTe.FieldByName("id_entidade_emit")->SetValue(v);
    db::TQuery q;
    AbreEmitente(q, "en.codigo_entidade", "id_entidade", v);
    if (!q.Eof()) edtEmitente->SetValue(q.FieldByName("codigo_entidade")->AsFloat());
  }
  edtEmitenteExit();
}

void TF_Inutilizacao_CTe::edtEmitenteExit() {
  const double codigo = edtEmitente->Value();
  if (codigo != 0)
    lblEmitente->Caption = rtl::VarToStr(U_KORDA::BuscaValorCampo(
        "KORDA_VEN.ENTIDADE ETD, KORDA_VEN.TRANSPORTADORA TR", "ETD.NOME", "ETD.CODIGO_ENTIDADE",
        "ETD.ID_ENTIDADE = TR.ID_ENTIDADE AND TR.GERAR_CONHECIMENTO_TRANSPORTE = 1",
        rtl::Variant(static_cast<int>(codigo))));
  db::TQuery q;
  AbreEmitente(q, "en.id_entidade, en.nome", "codigo_entidade", rtl::Variant(codigo));
  auto& r = Q_inutilizacaoCTe;
  if (r.State() == data::dsBrowse) r.Edit();
  if (q.Eof()) {
    r.FieldByName("id_entidade_emit")->Clear();
    r.FieldByName("nome")->Clear();
  } else {
    r.FieldByName("id_entidade_emit")->SetAsFloat(q.FieldByName("id_entidade")->AsFloat());
    r.FieldByName("nome")->SetAsString(q.FieldByName("nome")->AsString());
  }
  atualizaGrid();
}

void TF_Inutilizacao_CTe::atualizaGrid() {
  Q_Inutilizacoes.Close();
  Q_Inutilizacoes.ParamByName("id_entidade_emit").SetValue(Q_inutilizacaoCTe.FieldByName("id_entidade_emit")->Value());
  Q_Inutilizacoes.Open();
}

void TF_Inutilizacao_CTe::B_GravaClick(ui::TComponent*) {
  if (FaixaInutilizacao::Confirma()) inutiliza();
}

void TF_Inutilizacao_CTe::inutiliza() {
  auto& q = Q_inutilizacaoCTe;
  const std::string motivo = DBEdit4->Text();
  FaixaInutilizacao::ConfereFaixa(q, motivo, [&q] {
    if (q.FieldByName("ID_ENTIDADE_EMIT")->IsNull()) FaixaInutilizacao::Aviso("O Emitente deve ser preenchido!");
  });
  const int empresa = EmpresaEscolhida();
  q.FieldByName("codigo_empresa")->SetAsInteger(empresa);
  FaixaInutilizacao::Executa([&] {
    inutilizarFaixa(Valor(q, "NUMERO_INICIAL"), Valor(q, "NUMERO_FINAL"), empresa, Valor(q, "SERIE"), motivo);
  });
}

void TF_Inutilizacao_CTe::inutilizarFaixa(const std::string& inicial, const std::string& final_, int empresa,
                                          const std::string& serie, const std::string& motivo) {
  std::string resposta;
  try {
    db::TQuery p;
    p.SQL.SetText(
        "  SELECT to_char(SYSDATE,'YY') ano , p.edoc_usuario, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_senha\n"
        "         ,korda.so_numero(ent.cpf_cnpj) cnpj \n"
        "    FROM korda_nfe.parametros p, korda_fis.empresa e, korda_ven.entidade ent\n"
        "   WHERE p.codigo_empresa = e.codigo_empresa\n"
        "     AND p.codigo_empresa = :codigo_empresa\n"
        "     AND ent.id_entidade  = :id_entidade   ");
    p.ParamByName("codigo_empresa").SetAsInteger(empresa);
    p.ParamByName("id_entidade").SetValue(Q_inutilizacaoCTe.FieldByName("id_entidade_emit")->Value());
    p.Open();
    if (p.Eof())
      Falha("Parâmetros não cadastrados para empresa " + std::to_string(empresa) + "! Por Favor verifique!");
    Q_BuscaEntidade.Close();
    Q_BuscaEntidade.ParamByName("id_entidade").SetValue(Q_inutilizacaoCTe.FieldByName("id_entidade_emit")->Value());
    Q_BuscaEntidade.Open();
    if (U_ControleEdoc::retornarMensageiro(empresa) != "M")
      Falha(
          "A partir de 24/04/2023 para ambientes de homologação e 26/06/2023 para ambientes de produção o serviço de "
          "Inutilização de CT-e será desativado pela SEFAZ conforme Norma Técnica 2023.001");
    ServerURL = GestorEdoc::AplicarConexao(IdHTTP1, FaixaInutilizacao::Conexao(p));
    const std::vector<std::string> linhas = GestorEdoc::ComArquivo(
        {"Ano=" + Valor(p, "ano"), "cnpj=" + Valor(Q_BuscaEntidade, "CNPJ"), "Serie=" + serie, "CTIni=" + inicial,
         "CTFin=" + final_, "Justificativa=" + motivo});
    resposta = GestorEdoc::PostarFormulario(IdHTTP1, ServerURL + "/EdocAPIWeb/cte/inutiliza", linhas);
    GestorEdoc::ValidaInutilizacao(resposta);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    Falha(e.what());
  }
  const GestorEdoc::TRetornoInutilizacao r = GestorEdoc::LerRetornoInutilizacao(resposta, GestorEdoc::TFormaRetornoInutilizacao::AteBranco);
  auto& q = Q_inutilizacaoCTe;
  FaixaInutilizacao::GravaFaixa(q, r.protocolo);
  q.Append();
  ui::MessageDlg(r.mensagem, ui::TMsgDlgType::mtInformation, ui::mbOK);
  for (const char* campo : {"serie", "numero_inicial", "numero_final", "motivo"}) q.FieldByName(campo)->Clear();
  atualizaGrid();
}

}  // namespace U_Inutilizacao_CTe
