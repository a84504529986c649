#pragma once
// The data of a DANFE print: the NF-e XML read into named in-memory tables (one "Dados" row per
// note, with its items, volumes, bills, references, places and observations as details), whose
// names, fields, order and sizes are what the DANFE report definitions bind to.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/print_data/TabelasImpressao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"

namespace vizPrintData {

namespace leitura {
class IndiceTags;
class NotaIndexada;
class Trecho;
}

using vizNFeUtils::TVersaoManual;

using vizNFeUtils::fvDesabilitado;
using vizNFeUtils::fvHorizontal;
using vizNFeUtils::fvVertical;
using vizNFeUtils::TImprimirFrenteVersoKind;

VIZ_FOLDER_EXCEPTION(EvizNFeReportException, vizNFe::EvizNFeException, vizNFe::EvizNFeException::kLogName);

// The folder of the report definitions shipped with the module ("Danfe/" beside it).
std::string PastaModelosDanfe();

// The amount text of the print data: "." becomes ",", the integer digits are grouped in threes by
// ".", and a value without decimals gets aDecimais zeros ("150" gives "150,00"); empty gives "0,00".
std::string FormatarValor(const std::string& aValor, int aDecimais = 2);

// The freight mode as printed: the code with its suffix ("9-Sem Frete", "0 - Rem." in 4.00 notes);
// empty for codes without one and for layouts before 4.0.
std::string DescricaoModFrete(const std::string& aModFrete, TVersaoManual aVersao, const std::string& aNota);

class TvizNFeDanfeDados {
 public:
  explicit TvizNFeDanfeDados(TVersaoManual aVersao = vizNFeUtils::vm40);
  virtual ~TvizNFeDanfeDados();
  TvizNFeDanfeDados(const TvizNFeDanfeDados&) = delete;
  TvizNFeDanfeDados& operator=(const TvizNFeDanfeDados&) = delete;

  TVersaoManual GetVersaoManual() const { return FVersao; }

  // Print options.
  std::string Xml;
  std::string FraseContingencia, FraseHomologacao;
  std::string ProtocoloDPEC, DataHoraDPEC, ProtocoloEPEC, DataHoraEPEC;
  std::string LineDelimiter;
  bool ValidarRegrasNegocio = true;
  int InfCplMaxCol = 68;
  int InfCplMaxRow = 7;
  bool ImprimirVolume = false, ImprimirDuplicata = false, ImprimirTarjaCancelada = false;
  bool MensagemPartilhaAutomatica = false, MensagemFCP = false, ImprimirUnidadeTributada = false;
  std::string DiretorioLogErro;
  bool ImprimirObsCont = false;
  TImprimirFrenteVersoKind ImprimirFrenteVerso = fvDesabilitado;
  bool ImprimirLocalRetiradaEntrega = false, InfCplQuebrarLinhaAut = false;
  std::string ConfigTextoRodapeEsq, ConfigTextoRodapeDir;
  bool ImprimirTarjaDenegada = false, MensagemIcmsDesonerado = false;
  std::string EmailEmitente;
  bool ImprimirVlrTotalDanfeSimplificado = false, MensagemIcmsMonofasico = false, ExibirAcrescimoEDesconto = false;

  // Fills the tables from Xml (one or more notes, with or without their protocols and events).
  void PopulaDataSet();
  // Empties every table, keeping the fields.
  void EsvaziarDataSets();

  // The table of that name (nullptr when the version has none).
  data::TClientDataSet* DataSet(const std::string& aNome) const;
  // The data sources in the order the report data lists them.
  std::vector<data::TDataSource*> DataSources() const;
  // The tables of the version in their creation order.
  std::vector<data::TClientDataSet*> DataSets() const;

  // The 36-digit bar code of the recipient data of a contingency DANFE (FS, FS-DA).
  std::string GetCodigoBarrasNFeOffline(const std::string& aNota) const;

 private:
  void CriarTabela(const std::string& aNome, const std::vector<std::string>& aCampos);
  void Ligar(const std::string& aDetalhe, const std::string& aMestre, const std::string& aCampo) {
    FTabelas.Ligar(aDetalhe, aMestre, aCampo);
  }
  void Set(std::string_view aTabela, std::string_view aCampo, const std::string& aValor) {
    FTabelas.Set(aTabela, aCampo, aValor);
  }
  void Novo(std::string_view aTabela) { FTabelas.Novo(aTabela); }
  void Gravar(std::string_view aTabela) { FTabelas.Gravar(aTabela); }
  std::string Get(std::string_view aTabela, std::string_view aCampo) const { return FTabelas.Get(aTabela, aCampo); }

  // A note's items read with the note: each det's markup and its number (the markups are taken by
  // the reading of the items).
  using Itens = std::vector<std::pair<std::string, std::string>>;
  // aId: the Id of the first infNFe of aNota that has one (the access key with its prefix).
  void PreencherNota(const std::string& aNota, const std::string& aInfNFe, const std::string& aId,
                     Itens& aItens);
  void PreencherIdentificacao(const std::string& aNota);
  void PreencherEmitente(const std::string& aNota);
  void PreencherDestinatario(const std::string& aNota);
  void PreencherCodigoBarras(const std::string& aNota, const std::string& aId);
  void PreencherVolumes(const std::string& aNota);
  void PreencherVeiculo(const std::string& aNota);
  void PreencherInformacoesComplementares(const std::string& aNota);
  void PreencherTotais(const std::string& aNota);
  void PreencherTransporte(const std::string& aNota);
  void PreencherProtocolo(const std::string& aNota);
  void PreencherItens(Itens& aItens);
  void PreencherItem(const leitura::Trecho& aItem, const std::string& aNumero);
  void PreencherDuplicatas(const std::string& aNota);
  void PreencherPagamentos(const std::string& aNota);
  void ValidarNota(size_t aNotas, const std::vector<std::string>& aProcessadas);
  void PreencherReferencias(const std::string& aInfNFe);
  void PreencherDetalhesItem(const leitura::Trecho& aItem);
  std::string ObservacaoItem(const leitura::Trecho& aItem, const leitura::Trecho& aIcms) const;
  // The note's text indexed for its reads of groups past the items: the note being filled (FNota),
  // indexed again after each write; any other text is indexed for the read alone.
  leitura::Trecho Nota(const std::string& aNota) const;
  std::unique_ptr<leitura::NotaIndexada> FNota;

  TVersaoManual FVersao;
  TabelasImpressao FTabelas;
};

// One class per layout version of the taxpayer manual.
class TvizNFeDanfeDados202 : public TvizNFeDanfeDados {
 public:
  TvizNFeDanfeDados202() : TvizNFeDanfeDados(vizNFeUtils::vm202a) {}
};
class TvizNFeDanfeDados30 : public TvizNFeDanfeDados {
 public:
  TvizNFeDanfeDados30() : TvizNFeDanfeDados(vizNFeUtils::vm30) {}
};
class TvizNFeDanfeDados40 : public TvizNFeDanfeDados {
 public:
  TvizNFeDanfeDados40() : TvizNFeDanfeDados(vizNFeUtils::vm40) {}
};
class TvizNFeDanfeDados50 : public TvizNFeDanfeDados {
 public:
  TvizNFeDanfeDados50() : TvizNFeDanfeDados(vizNFeUtils::vm50) {}
};
class TvizNFeDanfeDados50a : public TvizNFeDanfeDados {
 public:
  TvizNFeDanfeDados50a() : TvizNFeDanfeDados(vizNFeUtils::vm50a) {}
};
class TvizNFeDanfeDados60 : public TvizNFeDanfeDados {
 public:
  TvizNFeDanfeDados60() : TvizNFeDanfeDados(vizNFeUtils::vm60) {}
};

// The data object of the version.
std::unique_ptr<TvizNFeDanfeDados> CriarDanfeDados(TVersaoManual aVersao);

}  // namespace vizPrintData
