#include "edoc/events/U_InutilizacaoFaixa.h"

#include "edoc/events/FaixaInutilizacao.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/StrUtils.h"

namespace U_InutilizacaoFaixa {

namespace {
std::string Valor(db::TQuery& q, const char* campo) { return rtl::Trim(q.FieldByName(campo)->AsString()); }
}  // namespace

TF_InutilizacaoFaixa::TF_InutilizacaoFaixa(ui::TComponent* AOwner, const TPoliticaInutilizacao& politica)
    : C_DetailGrid5::TF_DetailGrid5(AOwner), DS_Inutilizacoes(&Q_Inutilizacoes), Politica(politica) {
  SetName(Politica.Nome);
  Caption = Politica.Titulo;
  B_Novo->Visible = false;
  B_Grava->Caption = "&Inutilizar";
  B_Grava->Hint = "Inutiliza faixa de numeração";
  B_Grava->OnClick = [this](ui::TComponent* s) { B_GravaClick(s); };
}

TF_InutilizacaoFaixa::~TF_InutilizacaoFaixa() = default;

void TF_InutilizacaoFaixa::MontarRegistro(db::TQuery& faixa, db::TUpdateSQL& upd) {
  faixa.CachedUpdates = true;
  faixa.RequestLive = true;
  faixa.UpdateObject = &upd;
  const std::string id = Politica.ColunaId, propria = Politica.ColunaPropria;
  upd.InsertSQL.SetText(" INSERT into " + std::string(Politica.Tabela) + "\n  (" + id +
                        ",\n   serie,\n   numero_inicial,\n   numero_final,\n   data_criacao,\n"
                        "   usuario_Criacao,\n   motivo,\n   codigo_empresa,\n   numero_protocolo,\n   " +
                        propria + ")\n VALUES\n  (:" + id +
                        ",\n   :serie,\n   :numero_inicial,\n   :numero_final,\n   SYSDATE,\n"
                        "   USER,\n   :motivo,\n   :codigo_empresa,\n   :numero_protocolo,\n   :" +
                        rtl::LowerCase(propria) + ")");
  faixa.AfterInsert = [this](data::TDataSet& ds) {
    ds.FieldByName(Politica.ColunaId)->SetAsFloat(U_KORDA::ProximoSequencial(Politica.Sequencia));
    AposIncluir(ds);
  };
}

void TF_InutilizacaoFaixa::MontarCampos(data::TDataSource& faixa) {
  auto edit = [this, &faixa](const char* nome, const char* campo) {
    auto* e = Componentes::Novo<ui::TDBEdit>(this, nome, this);
    e->SetDataSource(&faixa);
    e->SetDataField(campo);
    return e;
  };
  DBEdit1 = edit("DBEdit1", "SERIE");
  DBEdit2 = edit("DBEdit2", "NUMERO_INICIAL");
  DBEdit3 = edit("DBEdit3", "NUMERO_FINAL");
  DBEdit4 = edit("DBEdit4", "MOTIVO");
  DBEdit4->MaxLength = 60;
}

void TF_InutilizacaoFaixa::MontarGrade() {
  cxGrid1 = Componentes::Novo<ui::TDBGrid>(this, "cxGrid1", this);
  cxGrid1->SetDataSource(&DS_Inutilizacoes);
  const std::pair<const char*, const char*> colunas[] = {
      {"SERIE", "Série"},         {"NUMERO_INICIAL", "Faixa Inicial"}, {"NUMERO_FINAL", "Faixa Final"},
      {"MOTIVO_FORMATADO", "Motivo"}, {"DATA_CRIACAO", "Data"},         {"NUMERO_PROTOCOLO", "Protocolo"},
      {"USUARIO_CRIACAO", "Usuário"}};
  for (const auto& [campo, titulo] : colunas) cxGrid1->AddColumn(campo, titulo);
  for (const auto& [campo, titulo] : Politica.ColunasProprias) cxGrid1->AddColumn(campo, titulo);
  ui::Chain(OnShow, [this](ui::TComponent* s) { FormShow(s); });
}

void TF_InutilizacaoFaixa::B_GravaClick(ui::TComponent*) {
  if (FaixaInutilizacao::Confirma()) inutiliza();
}

void TF_InutilizacaoFaixa::inutiliza() {
  db::TQuery& q = Faixa();
  const std::string motivo = DBEdit4->Text();
  FaixaInutilizacao::ConfereFaixa(q, motivo, [this] { ConfereProprio(); });
  const int empresa = Empresa();
  q.FieldByName("codigo_empresa")->SetAsInteger(empresa);
  FaixaInutilizacao::Executa([&] {
    inutilizarFaixa(Valor(q, "NUMERO_INICIAL"), Valor(q, "NUMERO_FINAL"), empresa, Valor(q, "SERIE"), motivo);
  });
}

GestorEdoc::TRetornoInutilizacao TF_InutilizacaoFaixa::PostarFaixa(const std::string& url,
                                                                   const TPedidoInutilizacao& pedido) {
  using C = TCampoInutilizacao;
  auto valor = [&pedido](C c) -> const std::string& {
    switch (c) {
      case C::Grupo: return pedido.grupo;
      case C::CNPJ: return pedido.cnpj;
      case C::Ano: return pedido.ano;
      case C::Serie: return pedido.serie;
      case C::Inicial: return pedido.inicial;
      case C::Final: return pedido.final_;
      case C::Justificativa: break;
    }
    return pedido.motivo;
  };
  std::vector<std::string> linhas;
  for (const auto& [nome, campo] : Politica.Campos) linhas.push_back(std::string(nome) + "=" + valor(campo));
  if (Politica.ComoArquivo) linhas = GestorEdoc::ComArquivo(std::move(linhas));
  const std::string resposta = GestorEdoc::PostarFormulario(IdHTTP1, url, linhas);
  GestorEdoc::ValidaInutilizacao(resposta);
  return GestorEdoc::LerRetornoInutilizacao(resposta, Politica.FormaRetorno);
}

}  // namespace U_InutilizacaoFaixa
