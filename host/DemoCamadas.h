#pragma once
// The host's tour of the layers below the module, telling the story of one invoice of the demo ERP
// database: its company and customer, its NF-e built from a TX2 batch, signed and checked against
// the shipped schemas, its bank slips with the remittance file, and a report and a text-printer
// page, each written into the output folder.
#include <ostream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/rtl/DateUtils.h"

namespace U_eDoc_Nativo {
class TF_eDoc_Nativo;
}

namespace host {

// A throw-away secret of this run (no password is built into the demo).
std::string SegredoDaExecucao();

// The first column of the first row of a query on the tour's database; empty without rows.
std::string ValorSql(const std::string& sql);

// A material of the ERP's catalogue.
struct Material {
  int codigo = 0;
  std::string descricao, unidade;
};

// What the tour reads from the demo ERP database.
struct DadosDemo {
  std::string empresa, empresaCnpj, empresaCnpjFormatado, empresaUf;
  int nota = 0;
  std::string serie, chave, marca;
  rtl::TDateTime data = 0;
  double total = 0, peso = 0;
  int cliente = 0;
  std::string clienteNome, clienteUf;
  std::vector<Material> materiais;
};

// A private folder of one step of the tour, removed with it: nothing of it reaches the output folder.
class PastaPrivada {
 public:
  // Creates "/tmp/<prefixo>-XXXXXX"; raises when it cannot.
  explicit PastaPrivada(const std::string& prefixo);
  ~PastaPrivada();
  PastaPrivada(const PastaPrivada&) = delete;
  PastaPrivada& operator=(const PastaPrivada&) = delete;
  const std::filesystem::path& Caminho() const { return caminho_; }

 private:
  std::filesystem::path caminho_;
};

// The manager on the load manifest's tab with every invoice of the manifest ticked.
void AbreRomaneio(U_eDoc_Nativo::TF_eDoc_Nativo& f, int romaneio);
// The manager's stand-alone CT-e tab on CT-e `id` of the company, its row ticked.
void AbreCTe(U_eDoc_Nativo::TF_eDoc_Nativo& f, int empresa, int id);

// The slip registration client pointed at the tour's in-process service while it lives (its
// principal and PDF hosts, the CA of its certificate).
class RegBoletoDoTour {
 public:
  RegBoletoDoTour(const std::string& principal, const std::string& secundario, const std::string& ca);
  ~RegBoletoDoTour();
  RegBoletoDoTour(const RegBoletoDoTour&) = delete;
  RegBoletoDoTour& operator=(const RegBoletoDoTour&) = delete;

 private:
  struct Antes;
  std::unique_ptr<Antes> antes_;
};

class DemoCamadas {
 public:
  // The invoice of the demo database whose story the tour tells (the one the user's script edits).
  static constexpr int kNota = 1005;
  // Writes into outFolder; reads the demo ERP database at dbPath (created with its demo data when
  // missing). The NF-e dictionary and the schemas are found beside the program (vizPaths).
  DemoCamadas(std::string outFolder, std::string dbPath, std::ostream& out);
  // Runs every step in order; a failed step is reported and the next one still runs.
  // Answers how many steps failed.
  int Run();

  // The NF-e written by the last run ("" when that step failed).
  const std::string& ArquivoNFe() const { return arquivoNFe_; }

 private:
  void LeBanco();
  void Produtos();
  void NFe();
  void NFeHomologacao();
  void CTeHomologacao();
  void MDFeHomologacao();
  // MDF-e 4751 of manifest 4790 sent by the native manager, given a driver and closed.
  void MDFeGerenciador();
  void MDFeServidor();
  void AverbacaoCTe();
  void Boletos();
  void EmissaoBoletos();
  void ImagemBoletoEFaixa();
  // Receivable 9705 registered at the in-process slip registration service (server certificate, key, CA).
  void RegistroRegBoleto(const std::string& certificado, const std::string& chave, const std::string& ca);
  // Delivers the outbox's pending e-mails to the SMTP server on the port (errors told); how many went.
  int EntregaNotificacoes(int portaSmtp);
  void Relatorios();
  void Transporte();
  void Viagens();
  // Manifest 1101 on Trafegus with an order at its own delivery place, the insertion's answer lost
  // and settled by the trip's external code.
  void ViagemLocalEntrega();
  void Smp();
  // Manifest 1701 (layout "R") sent to the in-process legacy trip service (server certificate, key,
  // the service's password).
  void ViagemLegada(const std::string& certificado, const std::string& chave, const std::string& senha);
  void Pedidos();
  void Expedicao();
  // The document prints: freight letter, paper invoice, expedition files, a guide through the print
  // parameters and the merged contract, into "impressao/".
  void Impressao();
  void Regras();
  // The invoices of the "FRIG" and "SOAP" companies in the invoice screens, into "ramos/".
  void RamosAtividade();
  void NFCe();
  // The coupon of the TX2 lines issued, authorised, printed and cancelled by the NFC-e component.
  void EmitirNFCe(const std::string& aTx2, const std::string& aChave);
  // The coupon the NFC-e step authorised, as text (format 3) beside its PDF.
  void DanfceTexto();
  void Danfe();
  void Dacte();
  void EventosNFe();
  void GestorEdoc();
  // A CF-e SAT coupon of the shop authorised by its terminal's SAT host and printed.
  void CupomSat();
  void CupomNFCe();
  // The NFC-e, CT-e and MDF-e components on their own documents: an EPEC coupon issued and settled,
  // a denied coupon's record, the public CT-e samples read back and the public MDF-e samples signed.
  void ComponentesFiscais();
  // The service invoices of company 44 through the document server from the server-mode screen.
  void NFSeGestor();
  // The NFS-e tab's ticks, a received NF-e and the fuelling orders on the server-mode screen.
  void AbasServidor();
  void CupomServidor();
  // The e-document manager on the demo invoice and manifest, through the controller.
  void GerenciadorEdoc();
  void EnvioNFeGerenciador();
  void RecipientesNFe();
  void ContingenciaGerenciador();
  void RecipientesGerenciador();
  void AbaMDFeRomaneio();
  void AbaOrdemCompra();
  // The CT-e road of both managers on company 47's trip and stand-alone CT-e.
  void CTeGerenciador();
  void PosFaturamento();
  void PosFaturamentoServidor();
  // Each demo invoice's NF-e TX2 from the bound builder, into the folder (a line when none is bound).
  void EscreveTx2Notas(const std::string& pasta);
  void Linha(const std::string& texto);

  std::string out_;
  std::string banco_;
  std::ostream& saida_;
  DadosDemo dados_;
  data::TClientDataSet produtos_{"Produtos"};
  std::string tx2Cupom_;  // the NFC-e step's coupon TX2, issued again by the components' step
  std::string loteNota_;  // the invoice's TX2 batch, sent again by the homologation tour
  std::string arquivoNFe_;
};

}  // namespace host
