/*
 * Builds and runs the form that edits one invoice through the list's own query: edits bound to
 * dsNota_ write straight into that record, and Nota() hands the same record to the code. The
 * constructor creates the controls, then the statements, then the event handlers; showing the form
 * reloads the dependent queries for the current invoice and sets what may be edited. Discounts
 * reach the database as soon as they are posted, while tax lines go through the separate editor
 * F_Tributacao. Before a discount or tax line is touched, a header being edited is saved and put
 * back in edit. Closing posts an unfinished discount and, if the taxation was flagged as changed,
 * has the database validate the invoice, whose error keeps the form open.
 */
#include "invoices/U_NotasFiscaisDetalhe.h"

#include <cfenv>
#include <cmath>

#include "forms/C_PesquisaGlobal5.h"
#include "frame/U_KORDA.h"
#include "invoices/U_NotasFiscaisTributacaoDetalhe.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_NotasFiscaisDetalhe {
namespace {

// Clears before adding, so a second call replaces the statement instead of appending to it. One
// list entry becomes one line of SQL.
void Linhas(rtl::TStringList& sql, std::initializer_list<const char*> linhas) {
  sql.Clear();
  for (const char* l : linhas) sql.Add(l);
}

// T has to offer SetDataSource and SetDataField. Passing the source as an argument is what lets
// DBText5 read the totals query while its neighbours read the invoice.
template <class T>
T* Campo(ui::TComponent* owner, const std::string& nome, ui::TControl* pai, data::TDataSource* ds,
         const std::string& campo) {
  T* c = Componentes::Novo<T>(owner, nome, pai);
  c->SetDataSource(ds);
  c->SetDataField(campo);
  return c;
}

ui::TLabel* Rotulo(ui::TComponent* owner, const std::string& nome, ui::TControl* pai, const std::string& texto) {
  auto* l = Componentes::Novo<ui::TLabel>(owner, nome, pai);
  l->Caption = texto;
  return l;
}

// Disables the control and also paints it in the button-face colour, so the user sees that it
// takes no input. For a panel, disabling it blocks input to the controls placed on it too.
void Desabilita(ui::TControl* c) {
  c->Enabled = false;
  c->Color = ui::clBtnFace;
}

}  // namespace

// Turns the description shown in the discount grid back into the stored two-letter code. The match
// is exact, including case. A description that is not listed keeps the present code, which
// preserves types the user cannot choose: 'Suframa' with code SF returns SF.
std::string TipoDesconto(const std::string& descricao, const std::string& atual) {
  if (descricao == "Promocional") return "PR";
  if (descricao == "Especial") return "ES";
  if (descricao == "Concedido") return "CO";
  if (descricao == "Troca") return "TR";
  return atual;
}

// Gives the description and not the code, because the grid shows the description; TipoDesconto
// derives the code when the record is posted. So the key t gives "Troca", which is stored as TR.
// An empty result means that the key selects no type.
std::string DescricaoPorTecla(char tecla) {
  switch (tecla) {
    case 'C':
    case 'c': return "Concedido";
    case 'E':
    case 'e': return "Especial";
    case 'P':
    case 'p': return "Promocional";
    case 'T':
    case 't': return "Troca";
    default: return "";
  }
}

// The order of the calls matters: LigaEventos comes last because it dereferences edits and buttons
// that the Cria methods assign. The invoice and company queries are received as pointers and are
// not freed here, so they have to outlive the form.
TF_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe(ui::TComponent* AOwner, data::TDataSource* dsNota, db::TQuery* qEmpresa)
    : TF_DetailGrid5(AOwner), dsNota_(dsNota), qEmpresa_(qEmpresa) {
  SetName("F_NotasFiscaisDetalhe");
  Caption = "Detalhes Nota Fiscal";
  Width = 800;
  Height = 701;
  // The editor changes the invoice the list gives it and adds none: the base's new-record button and
  // its Insert shortcut are not offered (a record begun here had nowhere to be saved).
  B_Novo->Visible = B_Novo->Enabled = false;
  Novo1->Visible = Novo1->Enabled = false;
  CriaCabecalho();
  CriaCorpo();
  CriaTransporte();
  CriaValores();
  CriaItens();
  PreparaConsultas();
  PreparaConsultasItens();
  LigaEventos();
}

// The header panel: number, partner, company and state, and the rural-property, category, access-key,
// referenced-invoice and coupon panels.
void TF_NotasFiscaisDetalhe::CriaCabecalho() {
  using Componentes::Novo;
  using ui::TDBEdit;
  using ui::TDBText;
  auto* ds = dsNota_;

  PanelCabecalho = Novo<ui::TPanel>(this, "PanelCabecalho", this);
  PanelCabecalho->Align = ui::TAlign::alTop;
  PanelCabecalho->Height = 128;
  Rotulo(this, "Label_Numero", PanelCabecalho, "Número");
  DBEdit_Numero = Campo<TDBEdit>(this, "DBEdit_Numero", PanelCabecalho, ds, "NOTA_SAIDA");
  Rotulo(this, "Label_Especie", PanelCabecalho, "Espécie");
  DBEdit_Especie = Campo<TDBEdit>(this, "DBEdit_Especie", PanelCabecalho, ds, "ESPECIE");
  Rotulo(this, "Label_Serie", PanelCabecalho, "Série");
  DBEdit_Serie = Campo<TDBEdit>(this, "DBEdit_Serie", PanelCabecalho, ds, "SERIE");
  // The label and the two bindings below start out for a customer. FormShowDetalhe switches them
  // to the supplier fields according to the invoice's origin, which is why their pointers are
  // kept.
  Label_Parceiro = Rotulo(this, "Label_Parceiro", PanelCabecalho, "Cliente");
  DBEdit5 = Campo<TDBEdit>(this, "DBEdit5", PanelCabecalho, ds, "CODIGO_CLIENTE");
  DBText2 = Campo<TDBText>(this, "DBText2", PanelCabecalho, ds, "RAZAO_SOCIAL_CLIENTE");
  Rotulo(this, "Label_Empresa", PanelCabecalho, "Empresa");
  DBEdit_Empresa = Campo<TDBEdit>(this, "DBEdit_Empresa", PanelCabecalho, ds, "CODIGO_EMPRESA");
  DBText_Empresa = Campo<TDBText>(this, "DBText_Empresa", PanelCabecalho, ds, "RAZAO_SOCIAL");
  Rotulo(this, "Label_UF", PanelCabecalho, "UF");
  DBEdit_UF = Campo<TDBEdit>(this, "DBEdit_UF", PanelCabecalho, ds, "UF");
  DBText_UF = Campo<TDBText>(this, "DBText_UF", PanelCabecalho, ds, "DESCRICAO_UF");
  Rotulo(this, "Label_Situacao", PanelCabecalho, "Situação");
  DBText_Situacao = Campo<TDBText>(this, "DBText_Situacao", PanelCabecalho, ds, "DESC_SITUACAO");
  // The panel's parent is the form and not PanelCabecalho, so disabling the header panel does not
  // reach it; FormShowDetalhe disables it separately. It stays hidden until MostraPropriedadeRural
  // says otherwise.
  panel_propriedade = Novo<ui::TPanel>(this, "panel_propriedade", this);
  panel_propriedade->Visible = false;
  Rotulo(this, "Label_Propriedade", panel_propriedade, "Propriedade Rural");
  Campo<TDBEdit>(this, "DBEdit_Propriedade", panel_propriedade, ds, "ID_PROPRIEDADE_RURAL");
  Campo<TDBText>(this, "DBText_Propriedade", panel_propriedade, ds, "DESCRICAO");
  panel_categoria = Novo<ui::TPanel>(this, "panel_categoria", this);
  Rotulo(this, "Label_Categoria", panel_categoria, "Categoria");
  DBEdit11 = Campo<TDBEdit>(this, "DBEdit11", panel_categoria, ds, "SEQUENCIAL_CATEGORIA_PEDIDO");
  b_categoria = Novo<ui::TSpeedButton>(this, "b_categoria", panel_categoria);
  DBText_Categoria = Campo<TDBText>(this, "DBText_Categoria", panel_categoria, ds, "DESCRICAO_CATEGORIA");
  panel_chave = Novo<ui::TPanel>(this, "panel_chave", this);
  Rotulo(this, "Label_Chave", panel_chave, "Chave de acesso NFe");
  DBEdit_ChaveAcessoNFe = Campo<TDBEdit>(this, "DBEdit_ChaveAcessoNFe", panel_chave, ds, "CHAVE_ACESSO_NFE");
  // This panel and the coupon panel both start hidden. validaCategoria shows at most one of them,
  // depending on the flags of the invoice's category.
  panel_referencia = Novo<ui::TPanel>(this, "panel_referencia", this);
  panel_referencia->Caption = "Nota Referência";
  panel_referencia->Visible = false;
  Campo<TDBEdit>(this, "DBEdit_EspecieReferenciada", panel_referencia, ds, "ESPECIE_REFERENCIADA");
  // The referenced series is not typed: CopiaReferencia fills it from the invoice that was found.
  // DBEdtNotaRefExit later needs it, with the species, to look up a typed number.
  Desabilita(Campo<TDBEdit>(this, "DBEdit_SerieReferenciada", panel_referencia, ds, "SERIE_REFERENCIADA"));
  DBEdtNotaRef = Campo<TDBEdit>(this, "DBEdtNotaRef", panel_referencia, ds, "NUMERO_NOTA_REFERENCIADA");
  B_Nota_Referencia = Novo<ui::TSpeedButton>(this, "B_Nota_Referencia", panel_referencia);
  Campo<TDBText>(this, "DBText_DataReferenciada", panel_referencia, ds, "DATA_EMISSAO_REFERENCIADA");
  panel_cupom = Novo<ui::TPanel>(this, "panel_cupom", this);
  panel_cupom->Caption = "Cupom Fiscal Referenciado";
  panel_cupom->Visible = false;
  DBEdit8 = Campo<TDBEdit>(this, "DBEdit8", panel_cupom, ds, "CODIGO_PDV");
  b_ecf = Novo<ui::TSpeedButton>(this, "b_ecf", panel_cupom);
  Campo<TDBText>(this, "DBText_NomePdv", panel_cupom, ds, "NOME_PDV");
  Campo<TDBEdit>(this, "DBEdit_NumeroCupom", panel_cupom, ds, "NUMERO_CUPOM_FISCAL");
  Campo<TDBEdit>(this, "DBEdit_DataCupom", panel_cupom, ds, "DATA_EMISSAO_CUPOM_FISCAL");
}

// The page control with its tabs and the body of the invoice: currency, dates, seal, volumes and observations.
void TF_NotasFiscaisDetalhe::CriaCorpo() {
  using Componentes::Novo;
  using ui::TDBEdit;
  using ui::TDBText;
  auto* ds = dsNota_;
  PageControl1 = Novo<ui::TPageControl>(this, "PageControl1", this);
  PageControl1->Align = ui::TAlign::alClient;
  auto aba = [&](const std::string& nome, const std::string& titulo) {
    auto* t = Novo<ui::TTabSheet>(this, nome, PageControl1);
    t->SetPageControl(PageControl1);
    t->Caption = titulo;
    return t;
  };
  TbCorpoNota = aba("TbCorpoNota", "Corpo da Nota");
  tbTransporte = aba("tbTransporte", "Trans&porte");
  tbValores = aba("tbValores", "&Valores");
  TabDocumentosReferenciados = aba("TabDocumentosReferenciados", "Documentos Referenciados");
  DBGrid_Documentos = Novo<ui::TDBGrid>(this, "DBGrid_Documentos", TabDocumentosReferenciados);
  DBGrid_Documentos->Align = ui::TAlign::alClient;
  DBGrid_Documentos->ReadOnly = true;
  DBGrid_Documentos->SetDataSource(&DS_NotaSaidaDocumentos);
  // The field names are the aliases selected by Q_NotaSaidaDocumentos, so an alias renamed there
  // has to be renamed here as well.
  for (auto [campo, titulo] : {std::pair{"CODIGO", "Modelo"},
                               {"TIPO_DOCUMENTO", "Tipo"},
                               {"ESPECIE", "Espécie"},
                               {"SERIE", "Série"},
                               {"NUMERO_DOCUMENTO", "Documento"},
                               {"CATEGORIA", "Categoria"},
                               {"EMISSAO", "Emissão"},
                               {"VALOR_TOTAL", "Valor "}})
    DBGrid_Documentos->AddColumn(campo, titulo);
  DS_NotaSaidaDocumentos.SetDataSet(&Q_NotaSaidaDocumentos);

  Rotulo(this, "Label_Moeda", TbCorpoNota, "Moeda");
  DBEdit27 = Campo<TDBEdit>(this, "DBEdit27", TbCorpoNota, ds, "CODIGO_INDICE");
  b_moeda = Novo<ui::TSpeedButton>(this, "b_moeda", TbCorpoNota);
  DBText_Moeda = Campo<TDBText>(this, "DBText_Moeda", TbCorpoNota, ds, "DESCRICAO_INDICE");
  Rotulo(this, "Label_Saida", TbCorpoNota, "Saída");
  DBEdit_Saida = Campo<TDBEdit>(this, "DBEdit_Saida", TbCorpoNota, ds, "DATA_SAIDA");
  Rotulo(this, "Label_Emissao", TbCorpoNota, "Emissão");
  DBEdit_Emissao = Campo<TDBEdit>(this, "DBEdit_Emissao", TbCorpoNota, ds, "DATA_EMISSAO");
  Rotulo(this, "Label_Selo", TbCorpoNota, "Selo Fiscal");
  DBEdit_SeloNumero = Campo<TDBEdit>(this, "DBEdit_SeloNumero", TbCorpoNota, ds, "SELO_FISCAL_NUMERO");
  DBEdit_SeloDigito = Campo<TDBEdit>(this, "DBEdit_SeloDigito", TbCorpoNota, ds, "SELO_FISCAL_DIGITO");
  Rotulo(this, "Label_SeloSerie", TbCorpoNota, "Série");
  DBEdit_SeloSerie = Campo<TDBEdit>(this, "DBEdit_SeloSerie", TbCorpoNota, ds, "SELO_FISCAL_SERIE");
  auto* volumes = Novo<ui::TGroupBox>(this, "GroupBox_Volumes", TbCorpoNota);
  volumes->Caption = "&Características dos Volumes";
  Rotulo(this, "Label_EspecieVolumes", volumes, "Espécie");
  DBEdit_EspecieVolumes = Campo<TDBEdit>(this, "DBEdit_EspecieVolumes", volumes, ds, "ESPECIE_VOLUMES");
  Rotulo(this, "Label_QuantidadeVolumes", volumes, "Quantidade");
  DBEdit_QuantidadeVolumes = Campo<TDBEdit>(this, "DBEdit_QuantidadeVolumes", volumes, ds, "QUANTIDADE_VOLUMES");
  Rotulo(this, "Label_PesoLiquido", volumes, "Peso Líquido");
  DBEdit_PesoLiquido = Campo<TDBEdit>(this, "DBEdit_PesoLiquido", volumes, ds, "PESO_LIQUIDO");
  Rotulo(this, "Label_PesoBruto", volumes, "Peso Bruto");
  DBEdit_PesoBruto = Campo<TDBEdit>(this, "DBEdit_PesoBruto", volumes, ds, "PESO_BRUTO");
  Rotulo(this, "Label_Despesas", volumes, "Despesas Acessórias");
  DBEdit_Despesas = Campo<TDBEdit>(this, "DBEdit_Despesas", volumes, ds, "DESPESAS_ACESSORIAS");
  DBEdit_Despesas->ReadOnly = true;
  Rotulo(this, "Label_Marca", volumes, "Marca");
  DBEdit_Marca = Campo<TDBEdit>(this, "DBEdit_Marca", volumes, ds, "MARCA");
  DBMemo_ObservacaoCorpo = Campo<ui::TDBMemo>(this, "DBMemo_ObservacaoCorpo", TbCorpoNota, ds, "OBSERVACOES_CORPO");
  DBMemo_ObservacaoLivro =
      Campo<ui::TDBMemo>(this, "DBMemo_ObservacaoLivro", TbCorpoNota, ds, "OBSERVACAO_MANUAL_LIVRO");
  DBMemo_Observacoes = Campo<ui::TDBMemo>(this, "DBMemo_Observacoes", TbCorpoNota, ds, "OBSERVACOES");
}

// The transport tab: carrier, freight and its ICMS, plate and freight modality.
void TF_NotasFiscaisDetalhe::CriaTransporte() {
  using Componentes::Novo;
  using ui::TDBEdit;
  using ui::TDBText;
  auto* ds = dsNota_;
  Rotulo(this, "Label_Transportadora", tbTransporte, "Transportadora");
  DBEdit12 = Campo<TDBEdit>(this, "DBEdit12", tbTransporte, ds, "SEQUENCIAL_TRANSPORTADORA");
  b_transportadora = Novo<ui::TSpeedButton>(this, "b_transportadora", tbTransporte);
  DBText_Transportadora =
      Campo<TDBText>(this, "DBText_Transportadora", tbTransporte, ds, "RAZAO_SOCIAL_TRANSPORTADORA");
  Label_Frete = Rotulo(this, "Label_Frete", tbTransporte, "Valor Frete");
  DBEdit_Frete = Campo<TDBEdit>(this, "DBEdit_Frete", tbTransporte, ds, "FRETE");
  Rotulo(this, "Label_AliquotaFrete", tbTransporte, "Alíquota Frete");
  DBEdit_AliquotaFrete = Campo<TDBEdit>(this, "DBEdit_AliquotaFrete", tbTransporte, ds, "ALIQUOTA_FRETE");
  Rotulo(this, "Label_ValorIcmsFrete", tbTransporte, "Valor ICMS Frete");
  DBEdit_ValorIcmsFrete = Campo<TDBEdit>(this, "DBEdit_ValorIcmsFrete", tbTransporte, ds, "VALOR_ICMS_FRETE");
  DBEdit_ValorIcmsFrete->ReadOnly = true;
  Rotulo(this, "Label_Placa", tbTransporte, "Placa / UF");
  DBEdit_Placa = Campo<TDBEdit>(this, "DBEdit_Placa", tbTransporte, ds, "PLACA_VEICULO");
  DBEdit_Placa->CharCase = ui::TEditCharCase::ecUpperCase;
  DBEdit_UFPlaca = Campo<TDBEdit>(this, "DBEdit_UFPlaca", tbTransporte, ds, "UF_PLACA");
  Rotulo(this, "Label_Modalidade", tbTransporte, "Modalidade Frete");
  // The box stores the list's CODIGO in TIPO_FRETE, not the modality number itself:
  // Q_ModalidadeFrete turns 0 into C and 1 into F, and leaves the other numbers as text. Choosing
  // modality 0 therefore stores C, and modality 2 stores 2.
  DBLookup_ModalidadeFrete =
      Campo<ui::TDBLookupComboBox>(this, "DBLookup_ModalidadeFrete", tbTransporte, ds, "TIPO_FRETE");
  DBLookup_ModalidadeFrete->ListSource = &DS_ModalidadeFrete;
  DBLookup_ModalidadeFrete->KeyField = "CODIGO";
  DBLookup_ModalidadeFrete->ListField = "DESCRICAO";
  DS_ModalidadeFrete.SetDataSet(&Q_ModalidadeFrete);
}

// The values tab: totals, discounts and tax lines.
void TF_NotasFiscaisDetalhe::CriaValores() {
  using Componentes::Novo;
  using ui::TDBEdit;
  using ui::TDBText;
  auto* ds = dsNota_;
  auto* totais = Novo<ui::TGroupBox>(this, "GroupBox_Totais", tbValores);
  totais->Caption = "Totais Nota";
  Rotulo(this, "Label_Produtos", totais, "Produtos");
  DBEdit41 = Campo<TDBEdit>(this, "DBEdit41", totais, ds, "TOTAL_PRODUTOS");
  Rotulo(this, "Label_Descontos", totais, "Descontos");
  // Read from Q_Totais and not from the invoice, because the sum of the discounts is calculated by
  // that query. It changes only when Q_Totais is opened again.
  DBText5 = Campo<TDBText>(this, "DBText5", totais, &DS_Totais, "TOTAL_DESCONTOS");
  Rotulo(this, "Label_IPI", totais, "IPI");
  DBEdit30 = Campo<TDBEdit>(this, "DBEdit30", totais, ds, "VALOR_IPI");
  Rotulo(this, "Label_Total", totais, "Total");
  DBEdit40 = Campo<TDBEdit>(this, "DBEdit40", totais, ds, "VALOR_TOTAL");
  DS_Totais.SetDataSet(&Q_Totais);

  auto* descontos = Novo<ui::TGroupBox>(this, "GroupBox_Descontos", tbValores);
  descontos->Caption = "&Descontos";
  DBGrid3 = Novo<ui::TDBGrid>(this, "DBGrid3", descontos);
  DBGrid3->SetDataSource(&DS_Desconto_Nota);
  // The type cannot be typed freely into this column. DBGrid3's key handler sets it from an
  // initial letter, so that the text is one TipoDesconto can translate.
  DBGrid3->AddColumn("DESCRICAO_TIPO", "Tipo")->ReadOnly = true;
  DBGrid3->AddColumn("PERCENTUAL", "Percentual");
  DBGrid3->AddColumn("VALOR", "Valor");
  b_modifica_desconto = Componentes::Botao(this, "b_modifica_desconto", "Modi&fica", "Modifica desconto", descontos);
  DS_Desconto_Nota.SetDataSet(&Q_Desconto_Nota);

  auto* tributacao = Novo<ui::TGroupBox>(this, "GroupBox_Tributacao", tbValores);
  tributacao->Caption = "&Tributação de Impostos";
  DBGrid2 = Novo<ui::TDBGrid>(this, "DBGrid2", tributacao);
  DBGrid2->SetDataSource(&DS_Tributacao_Saida);
  // Tax lines are not edited in the grid. The three buttons below, or a double click, pass the
  // query to F_Tributacao.
  DBGrid2->ReadOnly = true;
  DBGrid2->AddColumn("DESCRICAO_TIPO_IMPOSTO", "Imposto");
  DBGrid2->AddColumn("TIPO_TRIBUTACAO", "Tributação");
  DBGrid2->AddColumn("CODIGO_NATUREZA_OPERACAO", "Natureza Operação");
  DBGrid2->AddColumn("BASE_CALCULO", "Base Cálculo");
  DBGrid2->AddColumn("ALIQUOTA", "Alíquota");
  DBGrid2->AddColumn("IMPOSTO_DEBITADO", "Valor");
  btnAdicionaTributacao =
      Componentes::Botao(this, "btnAdicionaTributacao", "A&diciona", "Adiciona registro ", tributacao);
  btnModificaTributacao =
      Componentes::Botao(this, "btnModificaTributacao", "Modifica", "Modifica registro ", tributacao);
  btnExcluiTributacao = Componentes::Botao(this, "btnExcluiTributacao", "E&xclui   ", "Exclui registro ", tributacao);
  DS_Tributacao_Saida.SetDataSet(&Q_Tributacao_Saida);
}

// The statements of the editor's queries and their record events.
void TF_NotasFiscaisDetalhe::PreparaConsultas() {
  Linhas(Q_Parametros.SQL,
         {"SELECT /*PRG #6753*/ P.*", "  FROM KORDA_VEN.PARAMETROS P", " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"});
  // With LAYOUT_ACIMA_3 at 1 the whole table is listed; otherwise just the six modalities named in
  // the condition. CODIGO is the form in which the invoice stores the modality, and DESCRICAO puts
  // the number before the text.
  Linhas(Q_ModalidadeFrete.SQL,
         {"SELECT /*PRG #6753*/ M.CODIGO_MODALIDADE_FRETE,",
          "       SUBSTR(M.CODIGO_MODALIDADE_FRETE || ' - ' || M.DESCRICAO, 1, 120) DESCRICAO,",
          "       DECODE(M.CODIGO_MODALIDADE_FRETE, 0, 'C', 1, 'F', TO_CHAR(M.CODIGO_MODALIDADE_FRETE)) CODIGO",
          "  FROM KORDA_FIS.MODALIDADE_FRETE_NFE M",
          " WHERE (M.CODIGO_MODALIDADE_FRETE IN (0, 1, 2, 3, 4, 9) OR :LAYOUT_ACIMA_3 = 1)",
          " ORDER BY M.CODIGO_MODALIDADE_FRETE"});
  // Special discounts (ES) are left out of the sum, and NVL gives 0 for an invoice without other
  // discounts. With a PR discount of 10 and an ES discount of 5, TOTAL_DESCONTOS is 10.
  Linhas(Q_Totais.SQL, {"SELECT /*PRG #6753*/ N.TOTAL_PRODUTOS,", "       N.VALOR_TOTAL TOTAL_NOTA,",
                        "       NVL((SELECT SUM(D.VALOR)", "              FROM KORDA_MAT.NOTA_SAIDA_DESCONTO D",
                        "             WHERE D.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA",
                        "               AND D.TIPO <> 'ES'), 0) TOTAL_DESCONTOS", "  FROM KORDA_MAT.NOTA_SAIDA N",
                        " WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"});
  // The first four descriptions have to be spelled as in TipoDesconto and DescricaoPorTecla; a
  // differing text would no longer be translated into its code when the record is posted.
  Linhas(Q_Desconto_Nota.SQL,
         {"SELECT /*PRG #6753*/ ND.*,",
          "       DECODE(ND.TIPO, 'PR', 'Promocional', 'ES', 'Especial', 'CO', 'Concedido', 'TR', 'Troca',",
          "              'SF', 'Suframa', 'IC', ' ICMS Dispensado') DESCRICAO_TIPO",
          "FROM KORDA_MAT.NOTA_SAIDA_DESCONTO ND", "WHERE ND.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"});
  // Just an update statement is supplied, so this query is set up to change existing discounts,
  // not to add or delete them. The OLD_ parameter carries the key as it was read, which finds the
  // row whatever was edited.
  Linhas(Upd_Desconto_Nota.ModifySQL,
         {"update /*PRG #6753*/ KORDA_MAT.Nota_Saida_Desconto", "   set TIPO = :TIPO,", "       VALOR = :VALOR,",
          "       PERCENTUAL = :PERCENTUAL", " where ID_NOTA_SAIDA_DESCONTO = :OLD_ID_NOTA_SAIDA_DESCONTO"});
  Q_Desconto_Nota.CachedUpdates = true;
  Q_Desconto_Nota.UpdateObject = &Upd_Desconto_Nota;
  // The joins to the operation nature and the tax type are inner joins: a tax line without a match
  // in either table is not listed. The joined descriptions serve the grid and do not appear in the
  // insert and update statements.
  Linhas(Q_Tributacao_Saida.SQL,
         {"SELECT /*PRG #6753*/ t.*,", "       n.nome,", "       i.descricao DESCRICAO_TIPO_IMPOSTO,",
          "       DECODE(t.codigo_tipo_tributacao, 1, 'Tributado', 2, 'Isentas', 3, 'Outras', 4, 'Diferença',",
          "              5, 'Substituição') TIPO_TRIBUTACAO",
          "  FROM KORDA_FIS.tributacao_saida t, KORDA_MAT.natureza_operacao n, KORDA_FIS.tipo_imposto i",
          " WHERE t.codigo_natureza_operacao = n.codigo_natureza_operacao",
          "   AND t.codigo_tipo_imposto = i.codigo_tipo_imposto",
          "   AND t.sequencial_nota_saida = :sequencial_nota_saida",
          " ORDER BY t.codigo_tipo_imposto, t.codigo_tipo_tributacao"});
  Linhas(
      updtTributacao_Saida.InsertSQL,
      {"INSERT /*PRG #6753*/ INTO KORDA_FIS.TRIBUTACAO_SAIDA", "  (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA,",
       "   CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA,",
       "   IMPOSTO_DEBITADO, OBSERVACOES, ALIQUOTA_ICMS_CORRESP)", "VALUES",
       "  (:SEQUENCIAL_TRIBUTACAO_SAIDA, :SEQUENCIAL_NOTA_SAIDA, :CODIGO_NATUREZA_OPERACAO, :CODIGO_TIPO_IMPOSTO,",
       "   :CODIGO_TIPO_TRIBUTACAO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_DEBITADO, :OBSERVACOES, "
       ":ALIQUOTA_ICMS_CORRESP)"});
  // The invoice key is not among the columns set, so changing a line cannot move it to another
  // invoice.
  Linhas(updtTributacao_Saida.ModifySQL,
         {"UPDATE /*PRG #6753*/ KORDA_FIS.TRIBUTACAO_SAIDA",
          "   SET CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,",
          "       CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO,",
          "       CODIGO_TIPO_TRIBUTACAO = :CODIGO_TIPO_TRIBUTACAO,", "       BASE_CALCULO = :BASE_CALCULO,",
          "       ALIQUOTA = :ALIQUOTA,", "       IMPOSTO_DEBITADO = :IMPOSTO_DEBITADO,",
          "       OBSERVACOES = :OBSERVACOES,", "       ALIQUOTA_ICMS_CORRESP = :ALIQUOTA_ICMS_CORRESP",
          " WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = :OLD_SEQUENCIAL_TRIBUTACAO_SAIDA"});
  Linhas(updtTributacao_Saida.DeleteSQL, {"DELETE /*PRG #6753*/ FROM KORDA_FIS.TRIBUTACAO_SAIDA",
                                          " WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = :OLD_SEQUENCIAL_TRIBUTACAO_SAIDA"});
  // The last two joins are outer joins: a referenced document without an outgoing invoice of its
  // own still appears, with species, series, date and value blank. DECODE shows 'Saída' for
  // whatever is not 0, a null type included.
  Linhas(
      Q_NotaSaidaDocumentos.SQL,
      {"SELECT /*PRG #6753*/ M.CODIGO,", "       DECODE(NF.TIPO_DOCUMENTO, 0, 'Entrada', 'Saída') TIPO_DOCUMENTO,",
       "       NS.ESPECIE, NS.SERIE, NF.NUMERO NUMERO_DOCUMENTO, CP.DESCRICAO CATEGORIA,",
       "       NS.DATA_EMISSAO EMISSAO, NS.VALOR_TOTAL", "  FROM KORDA_MAT.NOTA_SAIDA_DOCUMENTOS D",
       "  JOIN KORDA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL_REFERENCIADA",
       "  JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = NF.ID_MODELO_DOCUMENTO_EFD",
       "  LEFT JOIN KORDA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL",
       "  LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO",
       " WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"});
  Q_NotaSaidaDocumentos.AfterOpen = [this](data::TDataSet&) {
    Q_NotaSaidaDocumentos.FieldByName("VALOR_TOTAL")->SetDisplayFormat("##,###,##0.00");
  };
  // The invoice's receivables, through its order; no control shows them.
  Linhas(
      Q_Titulos.SQL,
      {"SELECT /*PRG #6753*/ T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.ESPECIE, T.CODIGO_INDICE,",
       "       I.MASCARA, EC.DESCRICAO ESPECIE_COBRANCA, T.DATA_VENCIMENTO, T.CODIGO_EMPRESA,",
       "       T.DATA_LIQUIDACAO, T.VALOR, T.VALOR_RECEBIDO", "  FROM KORDA_FIN.TITULO_RECEBER T",
       "  JOIN KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER",
       "  JOIN KORDA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO",
       "  LEFT JOIN KORDA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE",
       "  LEFT JOIN KORDA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA",
       " WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA", " ORDER BY T.DATA_VENCIMENTO"});
  Q_Titulos.AfterOpen = [this](data::TDataSet&) {
    // The value in its index's mask; the received value in two decimals.
    Q_Titulos.FieldByName("VALOR")->OnGetText = [this](data::TField& f, std::string& texto, bool) {
      // The mask is read when the text is requested, so it belongs to the record being shown. It
      // comes through an outer join and may be empty, in which case two decimals are used.
      std::string mascara = Q_Titulos.FieldByName("MASCARA")->AsString();
      texto = f.IsNull() ? "" : rtl::FormatFloat(mascara.empty() ? ",0.00" : mascara, f.AsFloat());
    };
    Q_Titulos.FieldByName("VALOR_RECEBIDO")->SetDisplayFormat("0.00");
  };
  // Posting a tax line changes the cache, not yet the table. The discounts differ in this: their
  // AfterPost below applies them at once.
  Q_Tributacao_Saida.CachedUpdates = true;
  Q_Tributacao_Saida.AfterOpen = [this](data::TDataSet&) {
    Q_Tributacao_Saida.FieldByName("BASE_CALCULO")->SetDisplayFormat("0.00");
    Q_Tributacao_Saida.FieldByName("ALIQUOTA")->SetDisplayFormat("0.0000");
    Q_Tributacao_Saida.FieldByName("IMPOSTO_DEBITADO")->SetDisplayFormat("0.00");
  };
  Q_Totais.AfterOpen = [this](data::TDataSet&) {
    for (const char* c : {"TOTAL_PRODUTOS", "TOTAL_NOTA", "TOTAL_DESCONTOS"})
      Q_Totais.FieldByName(c)->SetDisplayFormat(",0.00");
    // The texts read their values at the opening, before the formats: they read them again.
    DS_Totais.SetEnabled(false);
    DS_Totais.SetEnabled(true);
  };
  Q_Desconto_Nota.AfterOpen = [this](data::TDataSet&) {
    Q_Desconto_Nota.FieldByName("PERCENTUAL")->SetDisplayFormat("0.00");
    Q_Desconto_Nota.FieldByName("VALOR")->SetDisplayFormat(",0.00");
  };
  Q_Tributacao_Saida.UpdateObject = &updtTributacao_Saida;

  // The key is bound just before the opening, so a plain Close and Open is enough to reload a
  // query for the invoice that is current at that moment. The handlers capture this helper by
  // value because they are called long after this method has returned.
  auto chaveNota = [this](db::TQuery& q, const std::string& param) {
    q.ParamByName(param).SetAsFloat(Nota().FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsFloat());
  };
  Q_Totais.BeforeOpen = [this, chaveNota](data::TDataSet&) { chaveNota(Q_Totais, "SEQUENCIAL_NOTA_SAIDA"); };
  Q_NotaSaidaDocumentos.BeforeOpen = [this, chaveNota](data::TDataSet&) {
    chaveNota(Q_NotaSaidaDocumentos, "SEQUENCIAL_NOTA_SAIDA");
  };
  Q_Titulos.BeforeOpen = [this, chaveNota](data::TDataSet&) { chaveNota(Q_Titulos, "SEQUENCIAL_NOTA_SAIDA"); };
  Q_Desconto_Nota.BeforeOpen = [this, chaveNota](data::TDataSet&) {
    chaveNota(Q_Desconto_Nota, "SEQUENCIAL_NOTA_SAIDA");
  };
  Q_Tributacao_Saida.BeforeOpen = [this, chaveNota](data::TDataSet&) {
    chaveNota(Q_Tributacao_Saida, "sequencial_nota_saida");
  };
  Q_Parametros.BeforeOpen = [this](data::TDataSet&) {
    Q_Parametros.ParamByName("CODIGO_EMPRESA").SetAsFloat(Nota().FieldByName("CODIGO_EMPRESA")->AsFloat());
  };
  // Q_Parametros has to be open already, since the layout version comes from it. A closed or empty
  // parameter query, or a blank version, counts as 3.10, which keeps the short list of modalities.
  Q_ModalidadeFrete.BeforeOpen = [this](data::TDataSet&) {
    std::string versao =
        Q_Parametros.Active() && !Q_Parametros.IsEmpty() ? Q_Parametros.FieldByName("VERSAO_XML_NFE")->AsString() : "";
    if (versao.empty()) versao = "3.10";
    // Just the first character decides: "3.10" gives 0 and the restricted list, "4.00" gives 1 and
    // the full one. The blank case was replaced above, so there is a first character to read.
    Q_ModalidadeFrete.ParamByName("LAYOUT_ACIMA_3").SetAsInteger(versao[0] > '3' && versao[0] <= '9' ? 1 : 0);
  };
  // The user edits the description, which the update statement does not contain. The code derived
  // here is what gets stored, so this has to run before the post is completed.
  Q_Desconto_Nota.BeforePost = [this](data::TDataSet&) {
    auto* tipo = Q_Desconto_Nota.FieldByName("TIPO");
    tipo->SetAsString(TipoDesconto(Q_Desconto_Nota.FieldByName("DESCRICAO_TIPO")->AsString(), tipo->AsString()));
  };
  // A discount is written at once: the header's save does not carry it.
  Q_Desconto_Nota.AfterPost = [this](data::TDataSet&) {
    Q_Desconto_Nota.ApplyUpdates();
    // Reached only if the update succeeded. It marks the cached change as done, so the next post
    // does not send it again; when ApplyUpdates throws, the change stays pending.
    Q_Desconto_Nota.CommitUpdates();
  };
  // Acts just in the type column and while a discount is in edit, the state b_modifica_desconto
  // starts. The index is checked first because the grid may have no selected column.
  DBGrid3->OnKeyPress = [this](ui::TComponent*, char& tecla) {
    auto* coluna = DBGrid3->SelectedIndex >= 0 && DBGrid3->SelectedIndex < DBGrid3->ColumnCount()
                       ? DBGrid3->Columns(DBGrid3->SelectedIndex)
                       : nullptr;
    if (!coluna || coluna->FieldName != "DESCRICAO_TIPO" || Q_Desconto_Nota.State() != data::TDataSetState::dsEdit)
      return;
    std::string d = DescricaoPorTecla(tecla);
    if (!d.empty()) Q_Desconto_Nota.FieldByName("DESCRICAO_TIPO")->SetAsString(d);
    // The key is swallowed even if it selects no type: p sets "Promocional", while x leaves the
    // description as it was and types nothing.
    tecla = 0;
  };
  // Gives a new tax line its own key and the key of the current invoice before the user fills it
  // in. It starts as type 1, taxed, with zero amounts, so these numeric fields are not null if
  // they are left untouched.
  Q_Tributacao_Saida.AfterInsert = [this](data::TDataSet&) {
    auto& q = Q_Tributacao_Saida;
    q.FieldByName("sequencial_tributacao_saida")
        ->SetAsFloat(U_KORDA::ProximoSequencial("korda_fis.sq_tributacao_saida"));
    q.FieldByName("sequencial_nota_saida")->SetAsFloat(Nota().FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsFloat());
    q.FieldByName("CODIGO_TIPO_TRIBUTACAO")->SetAsInteger(1);
    q.FieldByName("BASE_CALCULO")->SetAsFloat(0);
    q.FieldByName("ALIQUOTA")->SetAsFloat(0);
    q.FieldByName("IMPOSTO_DEBITADO")->SetAsFloat(0);
  };
  // Prepares the line for the grid, then refuses a tax type that is not meant for outgoing
  // invoices (SAIDA = 1) or not assigned to the country of the invoice's company. EAbort stops the
  // post, so a refused line does not enter the cache.
  Q_Tributacao_Saida.BeforePost = [this](data::TDataSet&) {
    auto& q = Q_Tributacao_Saida;
    // The empty first entry makes the index equal to the code, so code 2 gives "Isentas". The
    // joined description is not read again until the query is reopened, hence it is set by hand
    // for the grid.
    static const char* nomes[] = {"", "Tributado", "Isentas", "Outras", "Diferença"};
    auto* tipo = q.FieldByName("CODIGO_TIPO_TRIBUTACAO");
    int t = tipo->IsNull() ? 0 : tipo->AsInteger();
    if (t >= 1 && t <= 4) q.FieldByName("TIPO_TRIBUTACAO")->SetAsString(nomes[t]);
    db::TQuery v("Data_Base");
    for (const char* l :
         {"SELECT /*PRG #6753*/ 1", "  FROM KORDA_FIS.EMPRESA E, KORDA_FIS.PAIS P,",
          "       KORDA_FIS.PAIS_TIPO_IMPOSTO PT, KORDA_FIS.TIPO_IMPOSTO T", " WHERE E.ID_PAIS = P.ID_PAIS",
          "   AND PT.ID_PAIS = P.ID_PAIS", "   AND PT.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO",
          "   AND T.SAIDA = 1", "   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA",
          "   AND T.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO"})
      v.SQL.Add(l);
    v.ParamByName("CODIGO_EMPRESA").SetAsFloat(Nota().FieldByName("CODIGO_EMPRESA")->AsFloat());
    v.ParamByName("CODIGO_TIPO_IMPOSTO").SetAsFloat(q.FieldByName("CODIGO_TIPO_IMPOSTO")->AsFloat());
    v.Open();
    // The null test is needed beside the query: a missing tax type is bound as a number and must
    // be refused whatever the query finds for that number.
    if (v.IsEmpty() || q.FieldByName("CODIGO_TIPO_IMPOSTO")->IsNull()) {
      ui::MessageDlg("Tipo imposto inválido !", ui::TMsgDlgType::mtError, ui::mbOK);
      throw rtl::EAbort();
    }
  };
}

// The look-ups, buttons and form events.
void TF_NotasFiscaisDetalhe::LigaEventos() {
  using ui::TDBEdit;
  DBEdit11->OnExit = [this](ui::TComponent*) { DBEdit11Exit(); };
  DBEdit27->OnExit = [this](ui::TComponent*) { DBEdit27Exit(); };
  DBEdit12->OnExit = [this](ui::TComponent*) { DBEdit12Exit(); };
  // Shared by the look-up buttons: runs a search, writes the chosen value into the invoice field
  // and lets the edit react. coluna is the position of the code in the select list; it is 2 by
  // default because most of the statements below put the description first. The search form is
  // freed on both the normal and the error path.
  auto pesquisa = [this](const std::string& sql, const std::string& campo, ui::TDBEdit* edit, int coluna = 2) {
    auto* p = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
    rtl::Variant v;
    try {
      v = p->Open(sql, coluna, coluna == 1 ? 2 : 1, 1, C_PesquisaGlobal5::pgWordSearch, "");
    } catch (...) {
      p->Free();
      throw;
    }
    p->Free();
    // Leaving the search without a choice changes nothing on the invoice.
    if (v.IsNullOrEmpty()) return;
    Nota().FieldByName(campo)->SetValue(v);
    // Setting a field from code does not count as leaving the edit, so its exit handler is called
    // by hand to refresh the description and the dependent panels. It is read at this moment,
    // which is why a handler may be assigned after the button's.
    if (edit->OnExit) edit->OnExit(edit);
  };
  b_categoria->OnClick = [pesquisa, this](ui::TComponent*) {
    pesquisa(
        "SELECT /*PRG #6753*/ descricao \"Descrição\", sequencial_categoria_pedido \"Código\"  FROM "
        "KORDA_VEN.categoria_pedido",
        "sequencial_categoria_pedido", DBEdit11);
  };
  b_moeda->OnClick = [pesquisa, this](ui::TComponent*) {
    pesquisa("SELECT /*PRG #6753*/ descricao \"Descrição\", codigo_indice \"Código\"  FROM KORDA_FIN.Indice",
             "codigo_indice", DBEdit27);
  };
  b_transportadora->OnClick = [pesquisa, this](ui::TComponent*) {
    pesquisa(
        "SELECT /*PRG #6753*/ razao_social \"Razão Social\", sequencial_transportadora \"Código\"  FROM "
        "KORDA_VEN.Transportadora",
        "sequencial_transportadora", DBEdit12);
  };
  // The statement is put together at the click, so the list follows the company of the invoice
  // being edited. The code is the first column here, hence the final argument 1.
  b_ecf->OnClick = [pesquisa, this](ui::TComponent*) {
    pesquisa(
        "SELECT /*PRG #6753*/ P.CODIGO_PDV \"Código\", P.NOME \"Nome\", P.MODELO \"Modelo\", "
        "P.NUMERO_SERIE \"Numero de Série\" FROM KORDA_FIN.PDV P WHERE P.CODIGO_EMPRESA = " +
            rtl::FloatToText(Nota().FieldByName("CODIGO_EMPRESA")->AsFloat()),
        "CODIGO_PDV", DBEdit8, 1);
  };
  DBEdit8->OnExit = [this](ui::TComponent*) { DBEdit8Exit(); };
  B_Nota_Referencia->OnClick = [this](ui::TComponent* s) { B_Nota_ReferenciaClick(s); };
  DBEdtNotaRef->OnExit = [this](ui::TComponent*) { DBEdtNotaRefExit(); };
  // F3 in a look-up edit runs its look-up button (the coupon's only while its panel shows).
  for (const auto& par : {std::pair{DBEdit11, b_categoria},
                           {DBEdit27, b_moeda},
                           {DBEdit12, b_transportadora},
                           {DBEdit8, b_ecf},
                           {DBEdtNotaRef, B_Nota_Referencia}}) {
    // Copies the pointer out of the loop variable, so that each key handler keeps its own button
    // after the loop has ended.
    auto* botao = par.second;
    par.first->OnKeyDown = [botao](ui::TComponent*, std::uint16_t& tecla, ui::TShiftState) {
      // A button on a hidden panel or on an inactive tab is not showing, and then the key is left
      // alone. Otherwise the key is set to 0 before the click, so that it is not processed further
      // after the search.
      if (tecla != ui::VK_F3 || !botao->Showing()) return;
      tecla = 0;
      botao->Click();
    };
  }
  b_modifica_desconto->OnClick = [this](ui::TComponent* s) { b_modifica_descontoClick(s); };
  btnAdicionaTributacao->OnClick = [this](ui::TComponent* s) { btnAdicionaTributacaoClick(s); };
  btnModificaTributacao->OnClick = [this](ui::TComponent* s) { btnModificaTributacaoClick(s); };
  btnExcluiTributacao->OnClick = [this](ui::TComponent* s) { btnExcluiTributacaoClick(s); };
  // A double click does not pass through the button, so the button's state is checked here.
  // Without the test, tax lines could be modified while FormShowDetalhe has the buttons disabled.
  DBGrid2->OnDblClick = [this](ui::TComponent* s) {
    if (btnModificaTributacao->Enabled) btnModificaTributacaoClick(s);
  };
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowDetalhe(); });
  ui::Chain(OnClose, [this](ui::TComponent*, ui::TCloseAction& Action) {
    // An invoice that does not validate keeps the editor open with the database's error.
    try {
      FormCloseDetalhe();
    } catch (const ui::EUiScriptError&) {
      // This clause has to stand before the general one, since C++ takes the first catch that
      // matches. These errors go on to the caller and do not change the close action.
      throw;
    } catch (const std::exception& e) {
      Action = ui::TCloseAction::caNone;
      ui::Application()->HandleException(this, e);
    }
  });
  // The tax-line editor belongs to the application but receives this form, so the two have to be
  // released in step. Its destroy handler clears F_Tributacao, which tells the handler below that
  // nothing is left to free.
  ui::Chain(OnCreate, [this](ui::TComponent*) {
    F_Tributacao =
        ui::Create<U_NotasFiscaisTributacaoDetalhe::TF_NotasFiscaisTributacaoDetalhe>(ui::Application(), this);
    // The application may free the tax-line editor first (it frees the last created first).
    ui::Chain(F_Tributacao->OnDestroy, [this](ui::TComponent*) { F_Tributacao = nullptr; });
    CriaEditoresItens();
  });
  // Frees the item editors and, if it still exists, the tax-line editor. They are released
  // together with this form because the tax-line editor's destroy handler writes to a member of
  // it.
  ui::Chain(OnDestroy, [this](ui::TComponent*) {
    LiberaEditoresItens();
    if (F_Tributacao) {
      F_Tributacao->Free();
      F_Tributacao = nullptr;
    }
  });
}

// The handlers capture this form, so they are removed before the member queries are destroyed; a
// query closing during destruction then has nothing to call. The grids are detached while the data
// sources, which are members as well, still exist.
TF_NotasFiscaisDetalhe::~TF_NotasFiscaisDetalhe() {
  for (db::TQuery* q : {&Q_Totais, &Q_Desconto_Nota, &Q_Tributacao_Saida, &Q_Parametros, &Q_ModalidadeFrete,
                        &Q_NotaSaidaDocumentos, &Q_Titulos, &Q_Item_Saida, &Q_Item_Servico, &Q_Item_Devolucao,
                        &Q_Item_Gado, &Q_UF}) {
    q->BeforeOpen = nullptr;
    q->AfterOpen = nullptr;
    q->BeforePost = nullptr;
    q->AfterPost = nullptr;
    q->AfterInsert = nullptr;
  }
  DBGrid2->SetDataSource(nullptr);
  DBGrid3->SetDataSource(nullptr);
  DBGrid_Documentos->SetDataSource(nullptr);
  for (ui::TDBGrid* g : {DBGrid1, DBGrid4, DBGrid5, DBGrid6}) g->SetDataSource(nullptr);
}

// The cast is unchecked: the list has to supply a data source whose dataset exists and is a
// db::TQuery. The dataset is looked up at each call, so a replaced one is picked up.
db::TQuery& TF_NotasFiscaisDetalhe::Nota() const { return *static_cast<db::TQuery*>(dsNota_->DataSet()); }

// Scales, rounds to the nearest integer and scales back, with ties going to the even neighbour:
// 0.125 with two places becomes 12.5, then 12, and returns 0.12, while 0.375 returns 0.38. The tie
// is judged on the binary product, so 1.005 times 100 falls just below 100.5 and returns 1.00.
double TF_NotasFiscaisDetalhe::ArredondaValores(double Vr, unsigned char Casas) {
  double escala = std::pow(10.0, Casas);
  // The processor's default rounding: a tie goes to the even integer.
  int antes = std::fegetround();
  // The rounding mode belongs to the thread's floating-point state, not to this call. It is set
  // explicitly because nearbyint obeys it, and put back afterwards so that other calculations are
  // not affected.
  std::fesetround(FE_TONEAREST);
  double r = std::nearbyint(Vr * escala);
  std::fesetround(antes);
  return r / escala;
}

// Answers "O" for an output situation of type 2, or of type 1 whose zero-rate flag is also 1, and
// "N" for the rest. Type 1 with flag 0 gives "N". An empty code returns early, and a lookup that
// finds nothing counts as 0, so an unknown code gives "N" too.
std::string TF_NotasFiscaisDetalhe::obrigaNaturezaReceitaNTributada(const std::string& codigo) {
  if (codigo.empty()) return "N";
  const char* tabela = "KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS";
  rtl::Variant tipo = U_KORDA::BuscaValorCampo(tabela, "codigo_tipo_tributacao", "codigo_situacao_tributaria",
                                               "OPERACAO = 'S'", rtl::Variant(codigo));
  rtl::Variant zero = U_KORDA::BuscaValorCampo(tabela, "tributado_aliquota_zero", "codigo_situacao_tributaria",
                                               "OPERACAO = 'S'", rtl::Variant(codigo));
  int t = tipo.IsNullOrEmpty() ? 0 : static_cast<int>(tipo.AsFloat());
  int z = zero.IsNullOrEmpty() ? 0 : static_cast<int>(zero.AsFloat());
  return (t == 1 && z == 1) || t == 2 ? "O" : "N";
}

// Both sides of the comparison go through korda.so_numero, so its results are compared and not the
// texts as typed. A normal return means that at least one classification matched; otherwise the
// user is told and EAbort ends the caller's operation.
void TF_NotasFiscaisDetalhe::validaNCM(const std::string& NCM) {
  db::TQuery q("Data_Base");
  q.SQL.Add("Select /*PRG #4488*/ t.* from korda_fis.classificacao_fiscal t ");
  q.SQL.Add(" where korda.so_numero(t.codigo_ncm) = korda.so_numero(:ncm)   ");
  q.ParamByName("ncm").SetAsString(NCM);
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg("NCM desconhecido! Favor informar um NCM que já esteja no cadastro de Classificação Fiscal!",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    throw rtl::EAbort();
  }
}

// The user is the one of the database session, matched with an employee's USERNAME. No employee
// row, a null flag or a value other than 1 means no permission.
bool TF_NotasFiscaisDetalhe::Usuario_Autorizado_Alterar_Notas() {
  db::TQuery q("Data_Base");
  for (const char* l : {"SELECT/*PRG# 6753*/", "     F.ALTERAR_VALOR_NOTA       ", "  FROM KORDA_RH.FUNCIONARIO F   ",
                        "  WHERE F.USERNAME = TRIM(USER) "})
    q.SQL.Add(l);
  q.Open();
  return !q.IsEmpty() && !q.Fields(0)->IsNull() && q.Fields(0)->AsInteger() == 1;
}

// Opening runs the query's BeforeOpen again, which binds the current invoice. An Open without the
// Close would leave the old lines in place.
void TF_NotasFiscaisDetalhe::AbreTributacao() {
  Q_Tributacao_Saida.Close();
  Q_Tributacao_Saida.Open();
}

// The database package builds the tax lines; the unnamed parameters take no part in the result.
// The lines are reloaded after a failure as well, so the grid shows what the table holds, and the
// original error is then passed on.
void TF_NotasFiscaisDetalhe::GerarTributacao(double sequencial_nota, const std::string&, double, double) {
  try {
    db::TQuery b("Data_Base");
    b.SQL.Add(" begin ");
    b.SQL.Add("   korda_fis.pkg_tributacao_saida.gera_tributacao_resumida(:p_sequencial_nota_saida); ");
    b.SQL.Add(" end; ");
    b.ParamByName("p_sequencial_nota_saida").SetAsFloat(sequencial_nota);
    b.ExecSQL();
  } catch (...) {
    AbreTributacao();
    throw;
  }
  AbreTributacao();
}

// Applies the category's flags to the form and to the invoice: which reference panel shows,
// whether the referenced documents tab appears, and whether coupon data may remain. It runs when
// the form is shown and again when the category changes, so it has to undo the outcome of an
// earlier category.
void TF_NotasFiscaisDetalhe::validaCategoria() {
  auto& n = Nota();
  db::TQuery q("Data_Base");
  for (const char* l : {"SELECT /*PRG# 4488*/", "       NOTA_COMPLEMENTO,", "       INFORMAR_REF_NFE,",
                        "       NOTA_TRANSFERENCIA_ICMS,", "       CUPOM_FISCAL_REFERENCIADO,",
                        "       NVL(GERA_ESTORNO_DEB_IND_DEVOLUCAO, 0) GERA_ESTORNO_DEB_IND_DEVOLUCAO",
                        "  FROM KORDA_VEN.CATEGORIA_PEDIDO", " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL"})
    q.SQL.Add(l);
  q.ParamByName("SEQUENCIAL").SetAsFloat(n.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->AsFloat());
  q.Open();
  // A category that is missing, or a flag that is null, counts as 0. An invoice without a category
  // therefore takes the last branch, with both panels hidden.
  auto valor = [&](const char* c) {
    return q.IsEmpty() || q.FieldByName(c)->IsNull() ? 0 : q.FieldByName(c)->AsInteger();
  };
  // Hidden first and shown again only in the last branch, so a tab left visible by the former
  // category does not remain.
  TabDocumentosReferenciados->TabVisible = false;
  NFE_transferencia_icms = valor("NOTA_TRANSFERENCIA_ICMS");
  auto editando = [&] {
    // Calls Edit only from another state, so an edit or insert under way goes on undisturbed.
    if (n.State() != data::TDataSetState::dsEdit && n.State() != data::TDataSetState::dsInsert) n.Edit();
  };
  // Only real changes are written, so that opening an invoice leaves nothing to save.
  auto limpaCupom = [&] {
    for (const char* c :
         {"SEQUENCIAL_PDV", "NUMERO_CUPOM_FISCAL", "DATA_EMISSAO_CUPOM_FISCAL", "CODIGO_PDV", "NOME_PDV"})
      if (!n.FieldByName(c)->IsNull()) {
        editando();
        n.FieldByName(c)->SetValue(rtl::Variant::Null());
      }
  };
  // The complement flag is tested first, so a category with both flags set shows the referenced
  // invoice and loses its coupon data. The coupon branch is the one that keeps these fields, and
  // it makes the form 40 higher, 741 instead of 701.
  if (valor("NOTA_COMPLEMENTO") == 1) {
    Height = 701;
    panel_referencia->Visible = true;
    panel_cupom->Visible = false;
    limpaCupom();
  } else if (valor("CUPOM_FISCAL_REFERENCIADO") == 1) {
    Height = 741;
    panel_referencia->Visible = false;
    panel_cupom->Visible = true;
  } else {
    Height = 701;
    panel_referencia->Visible = false;
    panel_cupom->Visible = false;
    limpaCupom();
    if (valor("INFORMAR_REF_NFE") == 1) TabDocumentosReferenciados->TabVisible = true;
  }
  auto* estorno = n.FieldByName("GERA_ESTORNO_DEB_IND_DEVOLUCAO");
  // A null on the invoice differs even from a category value of 0 and is replaced by 0. Equal
  // values are not written, so the record is not put in edit for nothing.
  if (estorno->IsNull() || estorno->AsInteger() != valor("GERA_ESTORNO_DEB_IND_DEVOLUCAO")) {
    editando();
    estorno->SetAsInteger(valor("GERA_ESTORNO_DEB_IND_DEVOLUCAO"));
  }
}

// Brings the form in line with the current invoice at each showing. The parameters are opened
// first because the freight modality list and the electronic invoice setting read them, and the
// discounts are reopened before the code asks whether there are any.
void TF_NotasFiscaisDetalhe::FormShowDetalhe() {
  auto& n = Nota();
  Q_Parametros.Close();
  Q_Parametros.Open();
  db::TQuery arquivo("Data_Base");
  for (const char* l : {"SELECT /*PRG #6753*/ SEQUENCIAL_NOTA_SAIDA ", "  FROM KORDA_MAT.ARQUIVO_TEXTO_NFE ",
                        " WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"})
    arquivo.SQL.Add(l);
  arquivo.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(n.FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsFloat());
  arquivo.Open();
  // Once the NF-e text file was generated, the key is the file's and may not change here.
  DBEdit_ChaveAcessoNFe->ReadOnly = !arquivo.IsEmpty();
  DBEdit_ChaveAcessoNFe->Color = arquivo.IsEmpty() ? ui::clWindow : ui::clBtnFace;
  // Read before the call to MostraPropriedadeRural further down, which chooses its rule by this
  // value.
  v_calculo_faturamento = rtl::VarToStr(U_KORDA::ValorConfiguracao("calculo_faturamento"));
  alterou_tributacao = false;
  Label_Frete->Caption = v_calculo_faturamento == "METODO_C" ? "Base de Cálculo Frete" : "Valor Frete";
  std::string origem = n.FieldByName("DESC_ORIGEM")->AsString();
  // An origin other than the two named, an empty one included, is treated as involving a supplier.
  // "Faturamento" thus shows the customer fields, and a blank origin the supplier's.
  bool devolucao = origem != "Avulsa" && origem != "Faturamento";
  Label_Parceiro->Caption = devolucao ? "Fornecedor" : "Cliente";
  DBEdit5->SetDataField(devolucao ? "CODIGO_FORNECEDOR" : "CODIGO_CLIENTE");
  DBText2->SetDataField(devolucao ? "RAZAO_SOCIAL_FORNECEDOR" : "RAZAO_SOCIAL_CLIENTE");
  AbreItens();
  PageControl1->SetActivePage(TbCorpoNota);
  for (db::TQuery* q : {&Q_ModalidadeFrete, &Q_Tributacao_Saida, &Q_Desconto_Nota, &Q_Totais}) {
    q->Close();
    q->Open();
  }
  // The modality box shows the stored value's description once its list is open again.
  DBLookup_ModalidadeFrete->SetDataField(DBLookup_ModalidadeFrete->DataField());
  // Just the product total and the invoice total depend on this permission. The answer is asked
  // for at each showing and is not remembered.
  bool autorizado = Usuario_Autorizado_Alterar_Notas();
  for (ui::TDBEdit* e : {DBEdit41, DBEdit40}) {
    e->Enabled = autorizado;
    e->Color = autorizado ? ui::clWhite : ui::clBtnFace;
  }
  // Without a discount there is no row to put in edit, so both the grid and its button are
  // disabled. The test relies on the query having been reopened in the loop above.
  bool temDesconto = !Q_Desconto_Nota.IsEmpty();
  DBGrid3->Enabled = temDesconto;
  b_modifica_desconto->Enabled = temDesconto;
  // No parameter row or a null flag counts as 0, which leaves the tax-line buttons enabled. Just
  // the value 1 disables adding, changing and deleting tax lines by hand.
  utiliza_nfe = !Q_Parametros.IsEmpty() && !Q_Parametros.FieldByName("UTILIZA_NFE")->IsNull()
                    ? Q_Parametros.FieldByName("UTILIZA_NFE")->AsFloat()
                    : 0;
  for (ui::TSpeedButton* b : {btnAdicionaTributacao, btnModificaTributacao, btnExcluiTributacao})
    b->Enabled = utiliza_nfe != 1;
  bool propriedade = MostraPropriedadeRural();
  panel_propriedade->Visible = propriedade;
  PanelCabecalho->Height = propriedade ? 148 : 128;
  validaCategoria();
  for (db::TQuery* q : {&Q_NotaSaidaDocumentos, &Q_Titulos}) {
    q->Close();
    q->Open();
  }
  // Disabling the header panel blocks the number, partner, company and state edits together. The
  // category, access key, referenced invoice and coupon panels sit on the form itself, so they
  // remain usable.
  for (ui::TControl* c : {static_cast<ui::TControl*>(PanelCabecalho), static_cast<ui::TControl*>(panel_propriedade),
                          static_cast<ui::TControl*>(DBEdit_Saida), static_cast<ui::TControl*>(DBEdit_Emissao),
                          static_cast<ui::TControl*>(DBEdit_Frete), static_cast<ui::TControl*>(DBEdit_AliquotaFrete)})
    Desabilita(c);
  valida_cfop = n.FieldByName("VALIDA_CFOP")->IsNull() ? 0 : n.FieldByName("VALIDA_CFOP")->AsInteger();
}

// A discount still in edit is posted, which writes it at once, and a header in edit is saved with
// it. The validation is skipped if the taxation was not flagged as changed, so closing an invoice
// that was merely viewed does not call the package.
void TF_NotasFiscaisDetalhe::FormCloseDetalhe() {
  if (Q_Desconto_Nota.State() == data::TDataSetState::dsEdit) {
    Q_Desconto_Nota.Post();
    SalvaCabecalhoSeEditando();
  }
  if (!alterou_tributacao) return;
  ValidaNota();
  // Cleared only after the validation has succeeded. If the package raises an error, the flag
  // stays set and the next attempt to close validates again.
  alterou_tributacao = false;
}

// There is no return value: an invoice the package refuses comes back as a database exception,
// which the form's close handler turns into staying open.
void TF_NotasFiscaisDetalhe::ValidaNota() {
  db::TQuery b("Data_Base");
  b.SQL.Add("BEGIN");
  b.SQL.Add(" KORDA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA(:SEQUENCIAL_NOTA);");
  b.SQL.Add("END;");
  b.ParamByName("SEQUENCIAL_NOTA").SetAsFloat(Nota().FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsFloat());
  b.ExecSQL();
}

// The description is a copy kept in the record for display, so it is looked up again after the
// code changes. The panels are then recalculated, because the new category may call for a
// different reference.
void TF_NotasFiscaisDetalhe::DBEdit11Exit() {
  auto& n = Nota();
  n.FieldByName("DESCRICAO_CATEGORIA")
      ->SetValue(U_KORDA::BuscaValorCampo("KORDA_VEN.Categoria_Pedido", "Descricao", "Sequencial_Categoria_Pedido", "",
                                          n.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->AsVariant()));
  validaCategoria();
}

void TF_NotasFiscaisDetalhe::DBEdit27Exit() {
  auto& n = Nota();
  n.FieldByName("DESCRICAO_INDICE")
      ->SetValue(U_KORDA::BuscaValorCampo("KORDA_FIN.Indice", "Descricao", "Codigo_Indice", "",
                                          n.FieldByName("CODIGO_INDICE")->AsVariant()));
}

void TF_NotasFiscaisDetalhe::DBEdit12Exit() {
  auto& n = Nota();
  n.FieldByName("razao_social_transportadora")
      ->SetValue(U_KORDA::BuscaValorCampo("KORDA_VEN.Transportadora", "Razao_Social", "Sequencial_Transportadora", "",
                                          n.FieldByName("SEQUENCIAL_TRANSPORTADORA")->AsVariant()));
}

// Resolves the typed PDV code, within the invoice's company, into the stored key and the shown
// name. A blank code clears both and is accepted; an unknown one is refused. The search button
// reaches this method through the edit's exit handler.
void TF_NotasFiscaisDetalhe::DBEdit8Exit() {
  auto& n = Nota();
  std::string codigo = n.FieldByName("CODIGO_PDV")->AsString();
  auto limpa = [&n] {
    for (const char* c : {"SEQUENCIAL_PDV", "NOME_PDV"}) n.FieldByName(c)->Clear();
  };
  if (rtl::Trim(codigo).empty()) {
    // Fields can be changed only in an editing state, so a record that is being browsed is put in
    // edit first. The same step stands before the writes further down.
    if (n.State() == data::TDataSetState::dsBrowse) n.Edit();
    limpa();
    return;
  }
  db::TQuery q("Data_Base");
  for (const char* l : {"SELECT /*PRG #6753*/ SEQUENCIAL_PDV, NOME NOME_PDV", "  FROM KORDA_FIN.PDV",
                        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA", "   AND CODIGO_PDV = :CODIGO_PDV"})
    q.SQL.Add(l);
  q.ParamByName("CODIGO_EMPRESA").SetAsString(n.FieldByName("CODIGO_EMPRESA")->AsString());
  q.ParamByName("CODIGO_PDV").SetAsString(codigo);
  q.Open();
  if (n.State() == data::TDataSetState::dsBrowse) n.Edit();
  // The key and the name are cleared before the message, so that they do not go on pointing to the
  // former PDV. The typed code stays for correction, the focus returns to it, and EAbort stops
  // what the caller was doing.
  if (q.IsEmpty()) {
    limpa();
    ui::MessageDlg("ATENÇÃO: Equipamento ECF não cadastro. Por favor verifique!", ui::TMsgDlgType::mtWarning, ui::mbOK);
    if (DBEdit8->CanFocus()) DBEdit8->SetFocus();
    throw rtl::EAbort();
  }
  n.FieldByName("SEQUENCIAL_PDV")->SetValue(q.FieldByName("SEQUENCIAL_PDV")->AsVariant());
  n.FieldByName("NOME_PDV")->SetValue(q.FieldByName("NOME_PDV")->AsVariant());
}

namespace {

// Copies the referenced invoice of `ref` into the invoice record.
void CopiaReferencia(db::TQuery& n, db::TQuery& ref, bool dataComoTexto) {
  if (n.State() == data::TDataSetState::dsBrowse) n.Edit();
  n.FieldByName("ESPECIE_REFERENCIADA")->SetValue(ref.FieldByName("ESPECIE")->AsVariant());
  n.FieldByName("SERIE_REFERENCIADA")->SetValue(ref.FieldByName("SERIE")->AsVariant());
  n.FieldByName("NUMERO_NOTA_REFERENCIADA")->SetValue(ref.FieldByName("NOTA_SAIDA")->AsVariant());
  n.FieldByName("ID_NOTA_FISCAL_REFERENCIA")->SetValue(ref.FieldByName("ID_NOTA_FISCAL")->AsVariant());
  auto* data = ref.FieldByName("DATA_EMISSAO");
  // The search button asks for the date as text; the lookup by typed number copies the field's
  // value as it is.
  if (dataComoTexto) n.FieldByName("DATA_EMISSAO_REFERENCIADA")->SetAsString(data->AsString());
  else n.FieldByName("DATA_EMISSAO_REFERENCIADA")->SetValue(data->AsVariant());
}

}  // namespace

// Lets the user pick the referenced invoice from a search and copies it into this one. The list
// takes in invoices of customers that share the CNPJ, or whose head office has it, and not just
// those of the same customer code. Situations C and R are left out, while a null situation is
// admitted through the replacement X.
void TF_NotasFiscaisDetalhe::B_Nota_ReferenciaClick(ui::TComponent*) {
  auto& n = Nota();
  // The customer's CNPJ goes to IN-list key 0, which the list refills before its next opening.
  U_KORDA::LimpaClausulaIn(0);
  U_KORDA::InsereClausulaIn(0, U_KORDA::BuscaValorCampo("KORDA_FIN.CLIENTE", "CGC", "CODIGO_CLIENTE", "",
                                                        n.FieldByName("CODIGO_CLIENTE")->AsVariant()));
  auto* p = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
  int altura = p->Height, largura = p->Width, busca = p->Word_Search->Width;
  rtl::Variant id;
  try {
    p->Height = 513;
    p->Width = 693;
    p->Word_Search->Width = 439;
    // The 8 is the position of "Id Nota" in the select list, the value returned by the search. If
    // the columns are reordered, this number has to follow, because the result is used below as
    // ID_NOTA_FISCAL.
    id = p->Open(
        "SELECT /*PRG#4331*/ N.ESPECIE \"Espécie\", N.SERIE \"Série\", N.NOTA_SAIDA \"Nota Saída\", "
        "N.DATA_SAIDA \"Data Saída\", N.DATA_EMISSAO \"Data Emissão\", N.VALOR_TOTAL \"Valor Total\", "
        "N.CODIGO_EMPRESA \"Codigo Empresa\", N.ID_NOTA_FISCAL \"Id Nota\" "
        "FROM KORDA_MAT.NOTA_SAIDA N, KORDA_FIN.CLIENTE C "
        "WHERE N.CODIGO_CLIENTE = C.CODIGO_CLIENTE AND N.CODIGO_EMPRESA = KORDA.PKG_KORDA.GET_EMPRESA "
        "AND NVL(N.SITUACAO, 'X') NOT IN ('C', 'R') AND N.ID_NOTA_FISCAL IS NOT NULL "
        "AND (C.CGC IN (SELECT CARACTER FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0) "
        "OR C.CGC_MATRIZ IN (SELECT CARACTER FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0))",
        8, 3, 2, C_PesquisaGlobal5::pgWordSearch, "");
  } catch (...) {
    p->Height = altura, p->Width = largura, p->Word_Search->Width = busca;
    p->Free();
    throw;
  }
  p->Height = altura, p->Width = largura, p->Word_Search->Width = busca;
  p->Free();
  if (id.IsNullOrEmpty()) return;
  // The search returns just the identifier, so the row is read again to obtain the fields that
  // CopiaReferencia needs.
  db::TQuery ref("Data_Base");
  ref.SQL.Add("SELECT * FROM KORDA_MAT.NOTA_SAIDA ");
  ref.SQL.Add(" WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL");
  ref.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id.AsFloat());
  ref.Open();
  if (ref.IsEmpty()) {
    ui::MessageDlg("Erro ao buscar dados da nota", ui::TMsgDlgType::mtError, ui::mbOK);
    if (DBEdtNotaRef->CanFocus()) DBEdtNotaRef->SetFocus();
    return;
  }
  CopiaReferencia(n, ref, true);
}

// Finds the referenced invoice by its typed number, together with the species and series already
// on the record and the invoice's company. It complements the search button, which fills species
// and series itself.
void TF_NotasFiscaisDetalhe::DBEdtNotaRefExit() {
  auto& n = Nota();
  std::string numero = n.FieldByName("NUMERO_NOTA_REFERENCIADA")->AsString();
  // An emptied number removes the link: the identifier and the date go, while the species and
  // series stay, ready for the next number typed.
  if (rtl::Trim(numero).empty()) {
    if (n.State() == data::TDataSetState::dsBrowse) n.Edit();
    n.FieldByName("ID_NOTA_FISCAL_REFERENCIA")->Clear();
    n.FieldByName("DATA_EMISSAO_REFERENCIADA")->Clear();
    return;
  }
  std::string especie = n.FieldByName("ESPECIE_REFERENCIADA")->AsString();
  std::string serie = n.FieldByName("SERIE_REFERENCIADA")->AsString();
  // The number alone does not identify an invoice, so nothing is searched or changed until both
  // the species and the series are present.
  if (rtl::Trim(especie).empty() || rtl::Trim(serie).empty()) return;
  db::TQuery ref("Data_Base");
  for (const char* l :
       {"SELECT * FROM KORDA_MAT.NOTA_SAIDA ", " WHERE NOTA_SAIDA = :NOTA_SAIDA", "   AND ESPECIE = :ESPECIE",
        "   AND SERIE = :SERIE", "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA"})
    ref.SQL.Add(l);
  ref.ParamByName("NOTA_SAIDA").SetAsFloat(rtl::StrToFloat(numero));
  ref.ParamByName("ESPECIE").SetAsString(especie);
  // The series as a number; a whole one is bound as an integer so that it also matches a series
  // stored as text, as the database converts it.
  double numeroSerie = rtl::StrToFloat(serie);
  // A series "001" becomes 1 and is bound as an integer. The limit of 1e15 keeps the value inside
  // the range in which a double holds whole numbers exactly, so the conversion loses nothing.
  if (numeroSerie == std::floor(numeroSerie) && std::fabs(numeroSerie) < 1e15)
    ref.ParamByName("SERIE").SetAsLargeInt(static_cast<std::int64_t>(numeroSerie));
  else ref.ParamByName("SERIE").SetAsFloat(numeroSerie);
  ref.ParamByName("CODIGO_EMPRESA").SetAsFloat(n.FieldByName("CODIGO_EMPRESA")->AsFloat());
  ref.Open();
  if (ref.IsEmpty()) {
    ui::MessageDlg("Nota de Referência não encontrada!", ui::TMsgDlgType::mtInformation, ui::mbOK);
    if (DBEdtNotaRef->CanFocus()) DBEdtNotaRef->SetFocus();
    return;
  }
  CopiaReferencia(n, ref, false);
}

// Decides by the first rule that applies. Under METODO_A just a type 9 relationship of the
// customer counts, whatever the company's line of business. Otherwise FRIG and SOAP companies need
// a type 5 relationship, AGRI companies show the panel without one, and the rest do not show it.
bool TF_NotasFiscaisDetalhe::MostraPropriedadeRural() {
  auto& n = Nota();
  // Answers whether the invoice's customer has at least one relationship of the given type. The
  // customer is reached through its entity, so a customer code without a matching entity row gives
  // false.
  auto temRelacionamento = [&n](int tipo) {
    db::TQuery q("Data_Base");
    for (const char* l :
         {" SELECT /*PRG #6753*/ r.* from korda_ven.relacionamento_entidade r, korda_ven.tipo_entidade t, "
          "korda_fin.cliente c ",
          "  WHERE r.id_tipo_entidade = t.id_tipo_entidade AND r.id_entidade  = c.id_entidade ",
          "    AND c.codigo_cliente = :codigo_cliente  AND t.codigo_tipo_entidade = :codigo_tipo_entidade "})
      q.SQL.Add(l);
    q.ParamByName("codigo_cliente").SetAsFloat(n.FieldByName("CODIGO_CLIENTE")->AsFloat());
    q.ParamByName("codigo_tipo_entidade").SetAsInteger(tipo);
    q.Open();
    return !q.IsEmpty();
  };
  if (v_calculo_faturamento == "METODO_A") return temRelacionamento(9);
  std::string ramo = U_KORDA::RamoAtividadeEmpresa(n.FieldByName("CODIGO_EMPRESA")->AsFloat());
  if (ramo == "FRIG" || ramo == "SOAP") return temRelacionamento(5);
  return ramo == "AGRI";
}

// Saves the invoice before its discounts or tax lines are worked on, then returns to edit so that
// the user can go on typing. MainTable is pointed at the invoice first because it may have been
// left on another table. A record that is merely being browsed is left untouched.
void TF_NotasFiscaisDetalhe::SalvaCabecalhoSeEditando() {
  auto s = Nota().State();
  if (s == data::TDataSetState::dsEdit || s == data::TDataSetState::dsInsert) {
    MainTable = &Nota();
    Grava();
    Nota().Edit();
  }
}

// The header is saved before the discount enters edit. That state is also what the grid's key
// handler waits for before it accepts a letter as a type.
void TF_NotasFiscaisDetalhe::b_modifica_descontoClick(ui::TComponent*) {
  SalvaCabecalhoSeEditando();
  DBGrid3->SetFocus();
  Q_Desconto_Nota.Edit();
}

// Here and in the two methods below, MainTable is set to the invoice again once the tax-line
// editor returns, so that the next save of this form works on the invoice.
void TF_NotasFiscaisDetalhe::btnAdicionaTributacaoClick(ui::TComponent*) {
  SalvaCabecalhoSeEditando();
  F_Tributacao->NovoRegistro(Q_Tributacao_Saida);
  MainTable = &Nota();
}

void TF_NotasFiscaisDetalhe::btnModificaTributacaoClick(ui::TComponent*) {
  SalvaCabecalhoSeEditando();
  F_Tributacao->AlteraRegistro(Q_Tributacao_Saida);
  MainTable = &Nota();
}

void TF_NotasFiscaisDetalhe::btnExcluiTributacaoClick(ui::TComponent*) {
  SalvaCabecalhoSeEditando();
  F_Tributacao->ExcluiRegistro(Q_Tributacao_Saida, true, 0);
  MainTable = &Nota();
}

}  // namespace U_NotasFiscaisDetalhe
