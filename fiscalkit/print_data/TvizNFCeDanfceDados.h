#pragma once
// The data of a DANFCE print: the NFC-e XML (model 65) read into named in-memory tables, one
// "Dados" row per note with its items, volumes, bills, references, payments and observations for
// the tax authority as details linked by "nNF". Names, fields, order and sizes are what the
// DANFCE report definitions bind to.
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/print_data/TabelasImpressao.h"

namespace vizPrintData {

// Cutting of formatted amounts ("1.234,5678" style, decimal comma).
// Exactly two (four) decimals: padded with zeros and cut.
std::string TruncarDuasCasas(const std::string& aValor);
std::string TruncarQuatroCasas(const std::string& aValor);
// True when a digit 1-9 stands after the n-th decimal.
bool ExcedeCasasDecimais(const std::string& aValor, int n);
// Cut right after the last significant decimal.
std::string TruncarUltimaCasaSignificativa(const std::string& aValor);
// The name of the payment method of a tPag code ("03" gives "Cartão de Crédito"); an unknown code
// gives itself; raises rtl::EConvertError for a code that is not a number.
std::string DescricaoFormaPagamento(const std::string& aTPag);

// The value of the entry of a ";"-separated name=value list (names in any case); empty when absent.
std::string ValorEntrada(const std::string& aLista, const std::string& aNome);
// The value of the line "ParamsAvancados" of the print parameters.
std::string ParamsAvancados(const std::string& aParametros);

class TvizNFCeDanfceDados {
 public:
  virtual ~TvizNFCeDanfceDados();
  TvizNFCeDanfceDados(const TvizNFCeDanfceDados&) = delete;
  TvizNFCeDanfceDados& operator=(const TvizNFCeDanfceDados&) = delete;

  std::string Xml;
  std::string FraseContingencia, FraseHomologacao;
  std::string ProtocoloEPEC, DataHoraEPEC;
  std::string LineDelimiter;
  bool ValidarRegrasNegocio = true;
  int InfCplMaxCol = 68;
  int InfCplMaxRow = 7;
  bool ImprimirVolume = false, ExibirDetalhamento = false, ExibirAcrescimoEDesconto = false;
  std::string DiretorioLogErro;
  bool ImprimirTarjaCancelada = false, InfCplQuebrarLinhaAut = false, ImprimirFrete = false;
  bool ImprimirFreteProduto = false, ImprimirISSQNProduto = false, ImprimecAut = false;
  bool MensagemIcmsMonofasico = false;

  // Fills every table from Xml; aParametros is the whole print-parameter text (its
  // "ParamsAvancados" line is read by the readers of free text, copy name and payments).
  void PopulaDataSet(const std::string& aParametros);
  // Empties every table, keeping the fields.
  void LimparDataSets();

  data::TClientDataSet* DataSet(const std::string& aNome) const { return FTabelas.DataSet(aNome); }
  data::TDataSource* Source(const std::string& aNome) const { return FTabelas.Source(aNome); }
  // The sources of the report data: "Dados" and its details.
  std::vector<data::TDataSource*> DataSources() const;
  // The tables in their creation order.
  std::vector<data::TClientDataSet*> DataSets() const;
  // A field of the current "Dados" row.
  std::string Dados(const std::string& aCampo) const { return FTabelas.Get("Dados", aCampo); }
  void SetDados(const std::string& aCampo, const std::string& aValor) { FTabelas.Set("Dados", aCampo, aValor); }

  bool IsVersao60() const { return FVersao60; }

 protected:
  explicit TvizNFCeDanfceDados(bool aVersao60);

 private:
  void Set(const std::string& t, const std::string& c, const std::string& v) { FTabelas.Set(t, c, v); }
  std::string Get(const std::string& t, const std::string& c) const { return FTabelas.Get(t, c); }

  void PrepararXml();
  void ValidarNota();
  int GetTipoEmissao() const;
  std::string ObterXmlNota(int n);
  std::string Grupo(const std::string& aTag, const std::string& aXml, bool aLinhas = false) const;

  void PreencherEmitente();
  void PreencherDestinatario();
  void PreencherMensagemProtocolo();
  void PreencherEntrega();
  void PreencherIdentificacao();
  void PreencherTotais();
  void PreencherTransporte();
  void PreencherVeiculo();
  void PreencherVolumes();
  void PreencherVolumesCabecalho();
  void PreencherCodigoBarras();
  void PreencherInformacoesComplementares();
  std::string TextoIcmsMonofasico() const;
  void PreencherTotaisISSQN();
  void PreencherDigestValue();
  void PreencherParametrosAvancados(const std::string& aParametros);
  void PreencherItens(const std::string& aInfNFe);
  void PreencherItem(const std::string& aItem, const std::string& aNumero);
  void PreencherReferencias(const std::string& aInfNFe);
  void PreencherPagamentos(const std::string& aInfNFe, const std::string& aParametros);
  void PreencherDuplicatas();
  void PreencherObservacoesFisco();

  bool FVersao60;
  bool FNamespace = false;
  std::string FXmlNF;  // the note being read
  int FItensXml = 0;
  TabelasImpressao FTabelas;
};

// The layout of the manuals 5.0, 5.0a and 5.0b.
class TvizNFCeDanfceDados50 : public TvizNFCeDanfceDados {
 public:
  TvizNFCeDanfceDados50() : TvizNFCeDanfceDados(false) {}

 protected:
  explicit TvizNFCeDanfceDados50(bool aVersao60) : TvizNFCeDanfceDados(aVersao60) {}
};

// The layout of the manual 6.0: consult address, one payment row per detPag.
class TvizNFCeDanfceDados60 : public TvizNFCeDanfceDados50 {
 public:
  TvizNFCeDanfceDados60() : TvizNFCeDanfceDados50(true) {}
};

// Splits the additional information at the box size: the part that fits (InfCplMaxRow lines of
// InfCplMaxCol characters, or refilled by words when aAutomatico) and the continuation, headed
// "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES".
struct InformacoesQuebradas {
  std::string parte, continuacao;
};
InformacoesQuebradas QuebrarInformacoesComplementares(const std::string& aTexto, int aColunas, int aLinhas,
                                                      bool aAutomatico);

}  // namespace vizPrintData
