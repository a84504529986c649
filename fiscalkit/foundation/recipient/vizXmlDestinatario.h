#pragma once
// Recipient files of authorised NF-e and NFC-e: the signed document of the send log joined with
// the protocol of the receipt or key-query answer, written as UTF-8 without byte-order mark.
#include <functional>
#include <optional>
#include <string>

#include "fiscalkit/foundation/vizXMLLogs.h"

namespace rtl {
class TStringList;
}

namespace vizXmlDestinatario {

// The check of a finished recipient file (an nfeProc) that the NF-e and NFC-e components share:
// aValidarEsquema runs the component's schema check (its failure's message becomes a line), the
// note's signature must be present and verify, and the note's DigestValue must be the protocol's
// digVal. Each failure is one line; aErrorList (when given) gets the lines, empty on success, also
// when an unexpected failure ends the check. True when no line was written.
bool ValidarArquivoXmlDestinatario(const std::string& aXml, const std::function<void()>& aValidarEsquema,
                                   rtl::TStringList* aErrorList);

// Called with the file name after a recipient file is written.
using TOnXmlDestinatarioEvent = std::function<void(const std::string& aFileName)>;

// The builder shared by both families; use TvizNFeXmlDestinatario or TvizNFCeXmlDestinatario.
class TvizXmlDestinatarioBase {
 public:
  virtual ~TvizXmlDestinatarioBase() = default;
  std::string LogEnvio, LogConsRec, LogConsChave, SalvarComo, DiretorioXmlDestinatario, DiretorioLog, Template;
  // Called after a file is written.
  TOnXmlDestinatarioEvent OnXmlDestinatario;
  // When false nothing is written nor deleted.
  bool SalvarLogsEmDisco = true;

  // Builds (and writes) the recipient file of the current key; answers its text, an error text
  // (then written to "Erro-<key>") or empty when there is no protocol.
  std::string GerarXmlDestinatario();
  // Builds the files of every document of a receipt number (15 characters) or of one access key
  // (44 characters) through their index files; answers empty.
  std::string GerarXmlDestinatario(const std::string& aNumDoc, const std::string& aPathLog = "");

 protected:
  explicit TvizXmlDestinatarioBase(bool aNFCe, std::string aDiretorioLogErro)
      : fNFCe(aNFCe), fDiretorioLogErro(std::move(aDiretorioLogErro)) {}
  std::string fChave;
  bool fNFCe;
  std::string fDiretorioLogErro;

 private:
  // Raises, naming it, unless the key is 44 digits (it names the files written).
  void ChecarChave(const std::string& aChave) const;
  std::string Juntar();
  std::string Protocolo();
  // The reference a key is looked up with in a log: while a receipt's keys are joined, the log is
  // read once and its XML (itself a valid reference) stands for the file; a log that is not XML
  // keeps its reference, so each key raises what it raised. Outside a receipt, the reference.
  const std::string& LogDoLote(const std::string& aLog, int aQual);
  bool fLendoLote = false;
  // The send log and the receipt answer read for the current receipt (empty: not read yet).
  std::string fLidos[2];
  // The signed documents of the current receipt's send log by key, built at its first key.
  std::optional<vizXMLLogs::TNotasAssinadasDoLog> fNotasDoLote;
  // The signed document of the current key in the send log; empty when absent.
  std::string NotaAssinada();
  void Gravar(const std::string& aTexto);
  void GerarUm();
  std::string Sufixo() const { return fNFCe ? "-nfce.xml" : "-nfe.xml"; }
};

// NF-e recipient files.
class TvizNFeXmlDestinatario : public TvizXmlDestinatarioBase {
 public:
  TvizNFeXmlDestinatario() : TvizXmlDestinatarioBase(false, "") {}
  // The 44-digit key of the document.
  const std::string& ChaveNFe() const { return fChave; }
  void SetChaveNFe(const std::string& aValue) { fChave = aValue; }
};

// NFC-e recipient files; every exception carries DiretorioLogErro.
class TvizNFCeXmlDestinatario : public TvizXmlDestinatarioBase {
 public:
  explicit TvizNFCeXmlDestinatario(const std::string& aDiretorioLogErro)
      : TvizXmlDestinatarioBase(true, aDiretorioLogErro) {}
  // The 44-digit key of the document.
  const std::string& ChaveNFCe() const { return fChave; }
  void SetChaveNFCe(const std::string& aValue) { fChave = aValue; }
  // The error-log folder of the exceptions.
  const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
  void SetDiretorioLogErro(const std::string& aValue) { fDiretorioLogErro = aValue; }
};

}  // namespace vizXmlDestinatario
