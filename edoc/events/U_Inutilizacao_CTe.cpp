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
using U_InutilizacaoFaixa::TCampoInutilizacao;

const U_InutilizacaoFaixa::TPoliticaInutilizacao kPolitica{
    "F_Inutilizacao_CTe",
    "Inutilização CTe",
    "korda_fis.cte_inutilizacao",
    "id_cte_inutilizacao",
    "korda_fis.sq_cte_inutilizacao",
    "id_entidade_emit",
    {},
    {{"Ano", TCampoInutilizacao::Ano},
     {"cnpj", TCampoInutilizacao::CNPJ},
     {"Serie", TCampoInutilizacao::Serie},
     {"CTIni", TCampoInutilizacao::Inicial},
     {"CTFin", TCampoInutilizacao::Final},
     {"Justificativa", TCampoInutilizacao::Justificativa}},
    true,
    GestorEdoc::TFormaRetornoInutilizacao::AteBranco};

}  // namespace

TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(ui::TComponent* AOwner)
    : U_InutilizacaoFaixa::TF_InutilizacaoFaixa(AOwner, kPolitica),
      DS_Empresa(&Q_Empresa),
      DS_inutilizacaoCTe(&Q_inutilizacaoCTe) {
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
  MontarRegistro(Q_inutilizacaoCTe, upd_inutilizacaoCTe);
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
  MontarCampos(DS_inutilizacaoCTe);
  MontarGrade();
}

TF_Inutilizacao_CTe::~TF_Inutilizacao_CTe() = default;

int TF_Inutilizacao_CTe::Empresa() const {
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
  q.ParamByName("codigo_empresa").SetAsInteger(Empresa());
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

void TF_Inutilizacao_CTe::ConfereProprio() {
  if (Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT")->IsNull())
    FaixaInutilizacao::Aviso("O Emitente deve ser preenchido!");
}

void TF_Inutilizacao_CTe::inutilizarFaixa(const std::string& inicial, const std::string& final_, int empresa,
                                          const std::string& serie, const std::string& motivo) {
  GestorEdoc::TRetornoInutilizacao r;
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
    r = PostarFaixa(ServerURL + "/EdocAPIWeb/cte/inutiliza",
                    {"", Valor(Q_BuscaEntidade, "CNPJ"), Valor(p, "ano"), serie, inicial, final_, motivo});
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    Falha(e.what());
  }
  auto& q = Q_inutilizacaoCTe;
  FaixaInutilizacao::GravaFaixa(q, r.protocolo);
  q.Append();
  ui::MessageDlg(r.mensagem, ui::TMsgDlgType::mtInformation, ui::mbOK);
  for (const char* campo : {"serie", "numero_inicial", "numero_final", "motivo"}) q.FieldByName(campo)->Clear();
  atualizaGrid();
}

}  // namespace U_Inutilizacao_CTe
