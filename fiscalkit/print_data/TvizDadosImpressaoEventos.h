#pragma once
// The print data of the other documents of the NF-e family that the DANFE component prints: the
// correction letter (CC-e), the cancellation event and the list of NF-e summaries (resNFe). Each
// reads its XML into one table "Dados" whose fields the report definition binds to.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"

namespace vizPrintData {

class TvizDadosImpressaoEvento {
 public:
  virtual ~TvizDadosImpressaoEvento();
  TvizDadosImpressaoEvento(const TvizDadosImpressaoEvento&) = delete;
  TvizDadosImpressaoEvento& operator=(const TvizDadosImpressaoEvento&) = delete;

  // The XML text, or the name of a file that holds it.
  std::string Xml;
  std::string LineDelimiter;
  std::string DiretorioLogErro;

  data::TDataSource* DataSource() const { return FSource.get(); }
  data::TClientDataSet* DataSet() const { return FDados.get(); }

  // Empties the table and fills it from Xml.
  virtual void PopulaDataSet();
  void LimparDataSet();

 protected:
  // Fields (name, size) in their order.
  explicit TvizDadosImpressaoEvento(const std::vector<std::pair<std::string, int>>& aCampos);
  // Fills the current record (one-record documents) or appends the records (lists).
  virtual void CarregarXml() = 0;
  // Xml, or the content of the file it names.
  std::string TextoXml() const;
  void Set(const std::string& aCampo, const std::string& aValor);

  std::unique_ptr<data::TClientDataSet> FDados;
  std::unique_ptr<data::TDataSource> FSource;
};

// The correction letter: of several letters for one NF-e, the one of the highest sequence.
class TvizCCeDadosImpressao : public TvizDadosImpressaoEvento {
 public:
  TvizCCeDadosImpressao();

 protected:
  void CarregarXml() override;
};

class TvizCancDadosImpressao : public TvizDadosImpressaoEvento {
 public:
  TvizCancDadosImpressao();

 protected:
  void CarregarXml() override;
};

// One record per resNFe element.
class TvizResumoDadosImpressao : public TvizDadosImpressaoEvento {
 public:
  TvizResumoDadosImpressao();
  void PopulaDataSet() override;

 protected:
  void CarregarXml() override;
};

// The text as one XML document: several documents one after the other (the letters of one NF-e, a
// note and its events) lose their declarations and are wrapped in one "root" element.
std::string DocumentoUnico(const std::string& aXml);

// "1234.5" -> "1.234,50"; a value that does not read as a number gives "0,00".
std::string FormatarValorResumo(const std::string& aValor);

}  // namespace vizPrintData
