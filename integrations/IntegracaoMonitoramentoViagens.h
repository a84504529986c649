#pragma once
// TF_IntegracaoMonitoramentoViagens: hands the trip of a billed load manifest to the company's
// trip-monitoring platform over REST ("P" Pathfind, "T" Trafegus). The form runs hidden: its caller
// sets the company and the manifest, calls FormShow and presses a button handler; every step leaves
// a coloured line in the progress log and one row in the integration log.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "integrations/RequisicaoViagem.h"
#include "platform/db/Query.h"
#include "platform/net/RESTAuthenticator.h"
#include "platform/net/RESTClient.h"
#include "platform/rtl/Types.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"

class TF_IntegracaoMonitoramentoViagens : public ui::TForm {
 public:
  explicit TF_IntegracaoMonitoramentoViagens(ui::TComponent* AOwner);
  ~TF_IntegracaoMonitoramentoViagens() override;
  std::string ClassName() const override { return "TF_IntegracaoMonitoramentoViagens"; }

  // The document-server manager's log: while the manager exists and is visible the hook takes each
  // progress line as it happens (and answers true), and the line goes nowhere else.
  using LogGerenciador = std::function<bool(const std::string& texto, ui::TColor cor)>;
  static void RegistraLogGerenciador(LogGerenciador log);  // the frame's LogGerenciador::Registra

  ui::TRichEdit* memoRetorno = nullptr;

  // Set by the caller.
  int vCodigoEmpresa = 0;
  double vSequencialRomaneio = 0;
  // Set by FormShow.
  int vIdApi = 0;
  std::string vLayout;

  std::string actionButton;
  bool vErro = false;
  bool vViagemFaturada = false;  // the platform took the trip over (Trafegus: inserted)
  // The pending exchange, written as one log row by the button handlers after a failure.
  int vStatusCode = 0;
  std::string vRecurso, vJsonEnvio, vJsonRetorno, vIdentificador, vMsgRetorno;
  std::string accessToken;

  // The clock of the token's validity (tests move it).
  std::function<rtl::TDateTime()> Relogio;

  void FormShow(ui::TComponent* Sender);
  void CarregaDadosRomaneio();
  void exibirLog(const std::string& texto, ui::TColor cor);
  bool ValidaParametrizacao(double AIdAPI, const std::string& AIntegracao);

  std::string OperacaoEnvia(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoResolve(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoCancela(double AIdAPI, const std::string& AIntegracao);
  void btn_EnviaClick(ui::TComponent* Sender);
  void btnCorrigeClick(ui::TComponent* Sender);
  // Asks "Atenção! Confirma o cancelamento?!" first; anything but Yes does nothing.
  void btnCancelaClick(ui::TComponent* Sender);

  // Bearer token (Pathfind), Basic (Trafegus); "Authenticate".
  bool Autenticacao(double AIdAPI, const std::string& ARecurso);

  // Pathfind.
  bool ConfirmarCarregamento(double AIdAPI, const std::string& ARecurso);
  bool LiberarViagem(double AIdAPI, const std::string& ARecurso);
  bool ConsultarLiberacaoViagem(double AIdAPI, const std::string& ARecurso);
  bool ReverterLiberacaoViagem(double AIdAPI, const std::string& ARecurso);

  // Trafegus.
  bool BuscarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso);
  bool EnviarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso);
  bool BuscarMotorista(double AIdAPI, const std::string& ARecurso);
  bool EnviarMotorista(double AIdAPI, const std::string& ARecurso);
  bool BuscarAjudante(double AIdAPI, const std::string& ARecurso);
  bool EnviarAjudante(double AIdAPI, const std::string& ARecurso);
  bool BuscarTransportador(double AIdAPI, const std::string& ARecurso);
  bool EnviarTransportador(double AIdAPI, const std::string& ARecurso);
  bool InserirViagem(double AIdAPI, const std::string& ARecurso);
  bool AtualizarViagem(double AIdAPI, const std::string& ARecurso);
  bool CancelarViagem(double AIdAPI, const std::string& ARecurso);

  // Ravex routing return ("Processa Retorno"): each route of the window becomes a manifest with
  // its stops' orders linked.
  std::string OperacaoRoteirizadorRetorno(double AIdAPI, const std::string& AIntegracao);
  void btnProcessaRetornoClick(ui::TComponent* Sender);
  bool obterRotas(double AIdAPI, const std::string& ARecurso);
  bool obterItensRota(double AIdAPI, const std::string& ARecurso, const std::string& APlaca,
                      double idRetornoRoterizador);
  // Ravex routing cancel ("Cancelar Rotas"): the routing vidRetornoRoteirizador and its orders.
  std::string OperacaoRoteirizadorCancelaRotas(double AIdAPI, const std::string& AIntegracao);
  void btnCancelaRotaClick(ui::TComponent* Sender);
  bool cancelarRota(double AIdAPI, const std::string& ARecurso);
  bool cancelarPedido(double AIdAPI, const std::string& ARecurso);
  double vidRetornoRoteirizador = 0;  // set by the routing screen
  // Ravex orders for routing ("Envia Pedidos"): each order of the IN-list key 1 with the products
  // the platform lacks, then the order and its items; an order sent completely gets its
  // PEDIDO_INTEGRACAO row. A failure ends the pass (red line and failure row).
  std::string OperacaoEnviaPedido(double AIdAPI, const std::string& AIntegracao);
  void btnEnviaPedidoClick(ui::TComponent* Sender);
  bool enviarProdutos(double AIdAPI, const std::string& ARecurso);
  bool enviarPedido(double AIdAPI, const std::string& ARecurso);
  bool enviarItensPedido(double AIdAPI, const std::string& ARecurso);
  double vSequencialPedido = 0, vSequencialProduto = 0, vSequencialItemPedido = 0;
  // The master data an order needs first: its client's type as a reference group, the Ravex ids of
  // the state and city of the client's address, and the client as a delivery point.
  bool enviarGrupoReferencia(double AIdAPI, const std::string& ARecurso);
  bool ObterEstado(double AIdAPI, const std::string& ARecurso);
  bool ObterCidade(double AIdAPI, const std::string& ARecurso);
  bool enviarPontoReferencia(double AIdAPI, const std::string& ARecurso);
  // The client type's description on the routing screen (the type's own description when empty).
  std::string vDescricaoTipoCliente;
  double vCodigoCliente = 0, vSequencialTipoCliente = 0;
  // Ravex routing vehicle ("Envia Carga"): the vehicle chosen on the routing screen with its type
  // and its owner as a carrier, each registered while the platform does not know it.
  std::string OperacaoEnviaCarga(double AIdAPI, const std::string& AIntegracao);
  void btnEnviaCargaClick(ui::TComponent* Sender);
  bool enviarTipoVeiculo(double AIdAPI, const std::string& ARecurso);
  bool localizarTransportadora(double AIdAPI, const std::string& ARecurso);
  bool enviarVeiculoRavex(double AIdAPI, const std::string& ARecurso);
  double vCodigoVeiculo = 0;  // set by the routing screen
  bool vExisteTransportadora = false;
  // Ravex billed trip (the send and the cancel of layout "X"): the trip, one delivery per order, the
  // authorised invoices of each delivery and their items; what the platform already holds (found by
  // the look-ups after a lost answer) is kept, not sent again. Every fault: red line and failure row.
  void EnviaViagemRavex(double AIdAPI);
  bool localizarViagemFaturadaIdentificador(double AIdAPI, const std::string& ARecurso);
  bool enviarViagemFaturada(double AIdAPI, const std::string& ARecurso);
  bool cancelarViagemFaturada(double AIdAPI, const std::string& ARecurso);
  double vSequencialNota = 0;
  int obterCodigoVeiculo(const std::string& APlaca, double ACodigoEmpresa, double ASequencialRomaneio);
  // Order checks of the routing return: true (after a red line) when the order must be skipped.
  bool ValidaPedidoEmpresa(double ACodigoEmpresa, double ASequencialPedido);
  bool ValidaPedidoRomaneio(double ACodigoEmpresa, double ASequencialPedido);
  bool ValidaPedidoCancelado(double ACodigoEmpresa, double ASequencialPedido, double ASequencialRomaneio);
  // The company's standard freight modality for the manifests of a routing return (the routing
  // screen's value; the company's parameter when it is not given).
  std::string vFretePadrao;
  std::string vIdRota;

  // The form's integration-log writer: secrets masked, the failed token request not stamping.
  void GravaLogIntegracao(const std::string& ARecurso, int ATipo, const std::string& AIdentificador,
                          const std::string& ARetorno, const std::string& AEnvio, const std::string& AChave,
                          int AStatus, double AIdApi, bool ACarimba = true);

  // The manifest's first order row (Q_Romaneio) and the company's parameters.
  struct Romaneio {
    double idViagemTrafegus = 0;
    std::string rotaMonitoramentoId = "0";
    int statusMonitoramento = 0;
    double codigoVeiculo = 0;
    std::string placaVeiculo, tipoRodado, cpfCnpjMotorista, nome, polyline;
    double idEntidadeMotorista = 0;
    bool carregado = false;
  };
  struct Parametros {
    std::string layout;
    std::string idApiPathfind, idApiTrafegus, codigoPgr, aplicacaoTrafegus, idApiRavex, fretePadrao;
    std::string idApiApisul;
  };
  const Romaneio& DadosRomaneio() const { return romaneio_; }

 private:
  // The registry row of a resource: false after the red line of a missing login or resource.
  // `ambas`: the resource check runs after a missing login too (the authentication step).
  bool ChecaRegistro(double AIdAPI, const std::string& ARecurso, const std::string& ANomeFalha, bool ambas = false);
  // Steps of one REST request: the registry check (a red line and a silent abort when it fails),
  // the client reset with the full address, the request sent, the answer read.
  const integracoes::ParametrosIntegracao& VerificaRegistro(double AIdAPI, const std::string& ARecurso,
                                                            const std::string& ANomeFalha);
  // With form fields the body is the multipart form of those fields instead of `corpo`.
  void Executa(net::TRESTRequestMethod metodo, const std::string& url, const std::string& corpo,
               const std::vector<std::pair<std::string, std::string>>& campos = {});
  // The answer as a JSON object text, or an exception.
  static void ExigeObjeto(const std::string& resposta);
  // What a failure line shows: the answer, or the error when none came.
  std::string Detalhe(const std::exception& e) const;
  // Every password and token of the run replaced by "***".
  std::string SemSegredos(const std::string& texto) const;
  // Sets the manifest's trip state (and the Trafegus trip id when given).
  void GravaStatus(int status, double idViagem = -1);
  int LeStatusRomaneio();
  std::string Manifesto() const;
  // The failure path of an operation: the pending exchange and a red line.
  void Pendente(const std::string& recurso, const std::string& envio, const std::string& identificador,
                const std::string& linha);
  // The status a failed handler shows, by its button.
  std::string MensagemFalha(const std::string& erro, bool mapeia404) const;
  void ExecutaBotao(const std::string& acao, const std::function<void()>& operacao);

  // Trafegus helpers.
  struct Ajudante {
    std::string razaoSocial, idEntregador, cpfEntregador, nomeEntregador;
    bool possui = false;
  };
  Ajudante LeAjudante();
  struct ViagemTrafegus {
    bool existe = false;
    std::string codigoExterno, ttra, pgr, documentoTransportador, razaoSocial, valorCarga;
  };
  ViagemTrafegus LeViagemTrafegus();
  std::string CorpoViagem();
  // The authorised CT-e of the manifest's invoices to a customer, each with the invoices it covers
  // (at most `limite` of them; 0: all).
  nlohmann::ordered_json Conhecimentos(const std::string& codigoCliente, size_t limite);
  bool BuscaTrafegus(double AIdAPI, const std::string& ARecurso, int qual);
  bool EnviaTrafegus(double AIdAPI, const std::string& ARecurso, int qual);
  bool StatusViagem(double AIdAPI, const std::string& ARecurso, bool cancela);
  // The platform's code of the trip kept under the manifest's external code (resource "BuscarViagem");
  // empty when it holds none, the resource is not registered or the look-up failed.
  std::string LocalizaViagemTrafegus(double AIdAPI, const std::string& codigoExterno);
  // Stores the platform's code of the vehicle (0) or of a person (1 driver, 2 assistant).
  void GuardaCodigo(int qual, const std::string& idEntidade, const std::string& codigo);

  Parametros parametros_;
  Romaneio romaneio_;
  integracoes::ParametrosIntegracao registro_;
  std::vector<std::string> segredos_;
  net::TRESTClient restClient;
  net::TRESTResponse restResponse;
  net::THTTPBasicAuthenticator HTTPBasicAuthenticator;
  net::TOAuth2Authenticator OAuth2Authenticator;
  bool trafegus_ = false;
  // Log rows of a route, written once its transaction has ended.
  std::vector<integracoes::LogViagem> pendentesRota_;
  // Ravex: status 200 and the member "success" "true".
  bool SucessoRavex() const;
  // One PUT of the routing cancel; false (after a red line) when it was refused.
  bool CancelaRoteirizacao(double AIdAPI, const std::string& ARecurso, const char* inicio);
  // One POST of the order send: true with the answer's "data"; otherwise the pending exchange and
  // the red line `falha` + answer + `sufixo`, nothing stored.
  bool EnviaRavex(const std::string& url, const std::string& corpo, const std::string& nomeFalha,
                  const std::string& identificadorFalha, const std::string& falha, const std::string& sufixo,
                  std::string& id);
  // The order's item at the platform of `produtoId` that no item of the order holds here (`id`
  // empty when there is none); false after the red line of a failed search.
  bool LocalizaItemPedido(double AIdAPI, const std::string& pedidoId, const std::string& produtoId, std::string& id);
  // The order's client as the delivery point needs it (codigo_cliente, sequencial_tipo_cliente,
  // tipo_descricao, tipo_integracao_ravex, cliente_integracao_ravex, the address and its Ravex ids).
  void AbreClienteRavex(db::TQuery& q);
  // Steps before the order: the client's type, the state and city ids, the delivery point; false
  // after the red line of a failure (the pending exchange set).
  bool PreparaClienteRavex(double AIdAPI);
  // The state's (false) or the city's (true) Ravex id of the client's address, stored when found.
  bool ObtemLocalRavex(double AIdAPI, const std::string& ARecurso, bool cidade);
  // The chosen vehicle with its type and owner (codigo_equipamento, placa, frota, tara, tipo_rodado,
  // equipamento_id; codigo_tipo, tipo_nome, peso, cubagem, tara_tipo, tipo_id; codigo_proprietario,
  // cnpj_cpf, transportador_id).
  void AbreVeiculoRavex(db::TQuery& q);
  // One look-up: true with `achou` and the answer's id, or false after the pending exchange and the
  // red line `falha` + answer + the console suffix. Not found is a 404 or a 200 with "success" not "true".
  bool BuscaRavex(const std::string& url, const std::string& nomeFalha, const std::string& identificadorFalha,
                  const std::string& falha, bool& achou, std::string& id);
  // Ravex billed trip: the rows it sends, each with its body.
  struct ViagemRavex {
    bool existe = false;
    std::string identificador, idMonitoramento, corpo;
  };
  struct EntregaRavex {
    double pedido = 0;
    std::string idEntrega, ponto, corpo;
  };
  struct NotaRavex {
    double idNotaFiscal = 0;
    std::string numero, serie, idMonitoramento, idEntrega, corpo;
  };
  struct ItemNotaRavex {
    double idItemNota = 0;
    std::string idMonitoramento, corpo;
  };
  ViagemRavex LeViagemRavex();
  std::vector<EntregaRavex> LeEntregasRavex();
  std::vector<NotaRavex> LeNotasRavex();
  std::vector<ItemNotaRavex> LeItensNotaRavex(double idNotaFiscal);
  enum class ResultadoRavex { Aceito, Recusado, Falhou };
  // One request of the billed trip: accepted (`id`, when asked, the answer's id), refused by the
  // platform, or failed; both of the last two leave a red line and a failure row (`busca`: a search,
  // whose "not found" is neither).
  ResultadoRavex PedeRavex(net::TRESTRequestMethod metodo, const std::string& url, const std::string& corpo,
                           const std::string& nomeFalha, const std::string& identificadorFalha,
                           const std::string& falha, std::string* id, bool busca = false);
  void FalhaRavex(const std::string& recurso, const std::string& corpo, const std::string& identificador,
                  const std::string& linha);
  bool localizarEntrega(double AIdAPI, const std::string& ARecurso, const EntregaRavex& entrega,
                        const std::string& idViagem, std::set<std::string>& tomadas);
  bool enviarEntrega(double AIdAPI, const std::string& ARecurso, const EntregaRavex& entrega,
                     const std::string& idViagem);
  std::string CaminhoNota(const std::string& recurso, const std::string& idViagem, const NotaRavex& nota) const;
  bool enviarNotasFiscais(double AIdAPI, const std::string& ARecurso, NotaRavex& nota, const std::string& idViagem);
  bool EnviaItensNota(double AIdAPI, const NotaRavex& nota, const std::string& idViagem);
  bool enviarItensNotasFiscais(double AIdAPI, const std::string& ARecurso, const ItemNotaRavex& item,
                               const NotaRavex& nota, const std::string& idViagem);
  // The route's transaction on the module's connection.
  void IniciaTransacao();
  void EncerraTransacao(bool confirma);
};
