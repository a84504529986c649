#include "integrations/ContratoSiviraFull.h"

#include <cstdlib>
#include <mutex>

#include "integrations/Registro.h"
#include "platform/net/NetExceptions.h"

namespace integracoes::sivira {

namespace {

std::vector<soap::TipoDescrito> Descreve() {
  const std::string N = Namespace();
  return {
      {N, "sgrRetornaReservasClienteResult", "", "sgrRetornaReservasCliente:@sgrRetornaReservasCliente"},
      {N, "ReturnDataset", "", "schema:x"},
      {N, "sgrRetornaReservasCliente", "", "Table:*Table1"},
      {N, "sgrAdicionarProgramacaoResult", "", "ReturnID:i! ReturnDescription:s ReturnDataset:@ReturnDataset"},
      {N, "Retorno", "", "Id:i! Mensagem:s Identificador:s"},
      {N, "Table1", "",
       "CDMONIT:s CDPROGRAMACAO:s NRPLACA:s CARRETA1:s NRCPFMOT:s DSMOT:s FLSITUACAO:s DSFLSITUACAO:s CDCIDORIG:s "
       "DSNOMECIDORIG:s CDCIDDEST:s DSNOMECIDDEST:s NRCONTROLEPROGRAMACAO1:s NRCONTROLEPROGRAMACAO2:s "
       "NRCONTROLEPROGRAMACAO3:s NRCONTROLEPROGRAMACAO4:s NRCONTROLEPROGRAMACAO6:s DTINCL:t! CARACTERISTICAVEICULO:s "
       "DSNOMEDESTINATARIO:s DTPREVORIG:t! DTPREVCHEGADA:t! DTULTPOS:t! PROGRAMADORINCLUSAO:s"},
      {N, "sgrCancelaProgramacaoResult", "", "Codigo:i! Mensagem:s"},
      {N, "sgrEditarProgramacaoResult", "", "ReturnID:i! ReturnDescription:s ReturnDataset:@ReturnDataset"},
      {N, "programacao", "",
       "nrProgramacao:s cdProduto:s vlPeso:m? cdTipoCarga:s nrCGCCPFLocalCarregamento:s dtPrevIniCarreg:t! "
       "dtPrevFimCarreg:t! dtConfirmacao:t! destinatarios:*DestinatarioProgramacao"},
      {N, "DestinatarioProgramacao", "",
       "nrCGCCPFLocalDescarga:s dsCliDestino:s cdCidDestino:s dtPrevChegada:t! cdProdutoDestinatario:s "
       "vlProdutoDestinatario:m? nrControleProgramacao1:s Observacao:s flTrocaNota:s"},
      {N, "Viagem", "",
       "Identificador:s EstimativaInicio:t! EstimativaFim:t! IdCliente:i? IdEmbarcador:i? IdUnidade:i? CNPJUnidade:s "
       "IdCooperativa:i? IdTransportadora:i? CodigoOrigem:s Origem:s CodigoDestino:s Destino:s TemperaturaMinima:i? "
       "TemperaturaMaxima:i? Produto:s Observacoes:s Motorista:s Placa:s FoneMotorista:s Tipo:s Peso:m? Valor:m? "
       "Cubagem:m? ViagemPrioritaria:i! Entregas:*Entrega NumeroOrdemCarregamento:s QtdCaixas:i! "
       "PossuiOrdemEspecial:b! InicioCarregamento:t? FimCarregamento:t? InicioPreFrio:t?"},
      {N, "Anomalia", "",
       "TipoRetorno:i! SenhaControle:s CodigoMotivo:s Motivo:s IdSetor:i! Setor:s IdArea:i! Area:s Observacao:s "
       "IdUsuario:i! IdOperador:i! LoginUsuario:s Operador:s NumeroViagem:s CNPJUnidade:s NumeroNF:s SerieNF:s "
       "Placa:s IdViagem:i! DevolucaoContabil:b! ItensDevolvidos:*ItemAnomalia"},
      {N, "CoordenadaRoteiro", "", "Latitude:m! Longitude:m! Orderm:i!"},
      {N, "Indicadores", "",
       "TripId:i! EfetividadeNF:m! Devolucao:m! Reentrega:m! ViagensAprovadasFrio:m! Homologacao:m! Largada:m! "
       "Motivo:s"},
      {N, "RoteiroViagem", "", "Identificador:s Placa:s Coordenadas:*CoordenadaRoteiro Observacoes:s"},
      {N, "ViagemPlanejada", "",
       "Id:i! Identificador:s DataCriacao:t! DataEstimada:t! CodigoRota:s IdVeiculo:i! PesoTotal:m! "
       "PesoLiquidoTotal:m! CubagemTotal:m! ValorTotal:m! QtdCaixas:i! QtdEntregas:i! DataConfirmacao:t? "
       "Observacoes:s IdEmbarcador:i? IdUnidade:i? IdCooperativa:i? IdTransportadora:i? Status:i! Placa:s "
       "CNPJUnidade:s OrdemEmbarque:s Doca:s Entregas:*EntregaPlanejada"},
      {N, "EntregaPlanejada", "",
       "Id:i! DataCriacao:t! CodigoCliente:s IdReferencia:i! PesoTotal:m! PesoLiquidoTotal:m! CubagemTotal:m! "
       "ValorTotal:m! QtdCaixas:i! Sequencia:i! Observacoes:s Status:i! EstimativaInicio:t! EstimativaFim:t!"},
      {N, "StatusVeiculo", "", "Placa:s Status:s CodigoStatus:i!"},
      {N, "ItemAnomalia", "",
       "Codigo:s QtdeDevolvida:m? PesoBrutoDevolvido:m? PesoLiquidoDevolvido:m? NFDevolucao:s SerieNFDevolucao:s "
       "CodigoMotivo:s Motivo:s IdSetor:i! Setor:s IdArea:i! Area:s"},
      {N, "NotaEntregue", "",
       "Identificador:s IdViagem:i! Placa:s NotaFiscal:s Serie:i! InicioEntrega:t! ConclusaoEntrega:t! "
       "EntregaManual:b! IdOperador:i! Operador:s"},
      {N, "Pessoa", "", "Cargo:s Celular:s Codigo:s Email:s Fone:s Nome:s"},
      {N, "Motorista", "",
       "Apelido:s Nome:s Endereco:s Complemento:s Cep:s Cidade:s Estado:s RG:s CPF:s CNH:s Categoria:s "
       "TelefoneCasa:s Celular:s Email:s DataAdmissao:t? DataDemissao:t? Ativo:b! LicencaMotoristaVencimento:t? "
       "DataLicenca:t? NomePai:s NomeMae:s TempoServico:i! DataValidadeCNH:t? TelefoneTrabalho:s"},
      {N, "Item", "",
       "Sequencia:y! Codigo:s Descricao:s Unidade:s Quantidade:m! ValorUnitario:m! PesoUnitario:m! "
       "PesoTotalBruto:m! PesoTotalLiquido:m! PesoLiquidoUnitario:m! CubagemUnitaria:m! Lote:s ValidoAte:t? "
       "FabricadoEm:t? DiasValidade:i!"},
      {N, "Entrega", "",
       "Sequencia:h! Codigo:s Referencia:s Latitude:m? Longitude:m? EstimativaInicio:t! EstimativaFim:t! Peso:m? "
       "Cubagem:m? Valor:m? Endereco:s Bairro:s Cidade:s TipoCliente:s NotasFiscais:*NotaFiscal QtdCaixas:i! "
       "TempoEntrega:i? IniRecebManha:s FimRecebManha:s IniRecebTarde:s FimRecebTarde:s"},
      {N, "NotaFiscal", "",
       "Sequencia:h! Numero:s Serie:i? TipoOperacao:s Referencia:s EstimativaInicio:t! EstimativaFim:t! Peso:m? "
       "PesoLiquido:m? Cubagem:m? Valor:m? Observacoes:s CodigoVendedor:s CodigoPromotor:s CodigoSupervisor:s "
       "CodigoGerente:s IdVendedor:s NomeVendedor:s FoneVendedor:s EmailVendedor:s NomeSupervisor:s "
       "FoneSupervisor:s EmailSupervisor:s IdPromotor:s NomePromotor:s FonePromotor:s EmailPromotor:s IdGerente:s "
       "NomeGerente:s FoneGerente:s EmailGerente:s Itens:*Item DivisaoEmpresarial:i? NumeroOrdem:s QtdCaixas:i! "
       "OrdemEspecial:b! NumeroPedido:i?"},
      {N, "RetornoDevolucao", "",
       "TipoRetorno:i! SenhaControle:s CodigoMotivo:s Motivo:s NumeroViagem:s CNPJUnidade:s NumeroNF:s Placa:s "
       "IdViagem:i! ItensDevolvidos:*ItemDevolucao"},
      {N, "ItemDevolucao", "",
       "Codigo:s QtdeDevolvida:m? ValorDevolvido:m? PesoBrutoDevolvido:m? PesoLiquidoDevolvido:m? "
       "CubagemDevolida:m? NFDevolucao:s SerieNFDevolucao:s"},
      {N, "Cliente", "",
       "Latitude:m! Longitude:m! Nome:s Cidade:s Codigo:s Endereco:s Email:s Telefone:s Cep:s Bairro:s"},
      {N, "Transportadora", "",
       "Nome:s NomeFantasia:s CNPJ:s Endereco:s Complemento:s CEP:s Cidade:s Estado:s Fone:s Fax:s Celular:s "
       "Fone2:s Email:s Skype:s Email2:s EmailsPanico:s Observacoes:s Website:s Unidade:b! Cooperativa:b!"},
      {N, "Produto", "", "Codigo:s Descricao:s Peso:m? Cubagem:m? Valor:m? Unidade:s Status:i!"},
  };
}

soap::OperacaoDescrita Op(const std::vector<soap::TipoDescrito>& t, const char* nome, const char* params,
                          const char* resultado) {
  soap::OperacaoDescrita o;
  o.Nome = nome;
  o.Parametros = soap::Parametros(std::string("Login:s Senha:s ") + params, t);
  o.Resultado = std::string(nome) + "Result";
  if (*resultado) o.TipoResultado = Namespace() + "#" + resultado;
  return o;
}

}  // namespace

std::string Namespace() {
  const char* v = std::getenv("KORDA_SIVIRA_HOST");
  std::string host = v && *v ? v : "http://localhost";
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + "/sivirafull/Service.asmx";
}

const std::vector<soap::TipoDescrito>& TiposSiviraFull() {
  static const std::vector<soap::TipoDescrito> tipos = Descreve();
  return tipos;
}

const std::vector<soap::OperacaoDescrita>& OperacoesSiviraFull() {
  static const std::vector<soap::OperacaoDescrita> ops = [] {
    const auto& t = TiposSiviraFull();
    const char* prog = "CNPJUnidade:s IdUnidade:i programacao:@programacao";
    const char* devol = "CNPJEmissor:s viagemFechadas:b viagensCanceladas:b periodoHoras:i";
    return std::vector<soap::OperacaoDescrita>{
        Op(t, "sgrImportarProgramacao", prog, "sgrAdicionarProgramacaoResult"),
        Op(t, "sgrAdicionarProgramacao", prog, "sgrAdicionarProgramacaoResult"),
        Op(t, "sgrCancelaProgramacao",
           "CNPJUnidade:s IdUnidade:i cdProgramacao:s cdMotivoCancelaProg:s dsDetalhamentoCancela:s dsEmail:s",
           "sgrCancelaProgramacaoResult"),
        Op(t, "sgrEditarProgramacao", prog, "sgrEditarProgramacaoResult"),
        Op(t, "sgrRetornaReservasCliente", "CNPJUnidade:s IdUnidade:i dtInicial:t dtFinal:t",
           "sgrRetornaReservasClienteResult"),
        Op(t, "Autenticar", "", "Retorno"),
        Op(t, "ImportarViagem", "Viagem:@Viagem", "Retorno"),
        Op(t, "ImportarVendedor", "Vendedor:@Pessoa", "Retorno"),
        Op(t, "ImportarGerente", "Gerente:@Pessoa", "Retorno"),
        Op(t, "ImportarSupervisor", "Supervisor:@Pessoa", "Retorno"),
        Op(t, "ImportarPromotor", "Promotor:@Pessoa", "Retorno"),
        Op(t, "ImportarMotorista", "Motorista:@Motorista", "Retorno"),
        Op(t, "GravarLog", "Texto:s Arquivo:s", ""),
        Op(t, "ImportarCliente", "Cliente:@Cliente", "Retorno"),
        Op(t, "ImportarTransportadora", "Transportadora:@Transportadora", "Retorno"),
        Op(t, "ImportarProduto", "Produto:@Produto", "Retorno"),
        Op(t, "RetornarViagemDevolucao", devol, ""),
        Op(t, "CancelarViagem", "IdViagem:i Identificador:s Cnpj:s Anomalia:s", "Retorno"),
        Op(t, "ConsultaIndicadores",
           "IdUnidade:i TipoRetorno:s CNPJTransportadora:s InicioPeriodo:t FimPeriodo:t", ""),
        Op(t, "ImportarRoteiroViagem", "Roteiro:@RoteiroViagem", "Retorno"),
        Op(t, "RetornarAnomalias", devol, ""),
        Op(t, "RetornarNFsEntregues", "CNPJEmissor:s viagemFechadas:b periodoHoras:i", ""),
        Op(t, "RetornarStatusVeiculo", "Placa:s", "StatusVeiculo"),
        Op(t, "ConsultarPlacaDisponivel", "Placa:s", "StatusVeiculo"),
        Op(t, "ImportarViagemFaturada", "Viagem:@Viagem", "Retorno"),
        Op(t, "ImportarViagemPlanejada", "ViagemPlanejada:@ViagemPlanejada", "Retorno"),
        Op(t, "CancelarViagemPlanejada", "IdViagem:i Identificador:s Anomalia:s", "Retorno"),
    };
  }();
  return ops;
}

const std::vector<std::string>& OperacoesSiviraFullHttp() {
  static const std::vector<std::string> ops = {
      "sgrCancelaProgramacao", "sgrRetornaReservasCliente", "Autenticar",           "GravarLog",
      "RetornarViagemDevolucao", "CancelarViagem",          "RetornarAnomalias",    "RetornarNFsEntregues",
      "RetornarStatusVeiculo", "ConsultarPlacaDisponivel", "CancelarViagemPlanejada"};
  return ops;
}

void RegistraSiviraFull() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    soap::RegistraTipos(TiposSiviraFull(), true);
    // The list answers of the operations that return a list.
    for (const char* item : {"RetornoDevolucao", "Anomalia", "NotaEntregue", "Indicadores"}) {
      net::TRemotableTypeInfo lista;
      lista.Namespace = Namespace();
      lista.XmlName = std::string("ArrayOf") + item;
      lista.IsArray = true;
      lista.ItemKind = net::TSoapKind::Contract;
      lista.ItemTypeKey = Namespace() + "#" + item;
      net::TRemotableRegistry::Instance().Register(std::move(lista));
    }
  });
}

net::TRemotablePtr Novo(const std::string& tipo) {
  RegistraSiviraFull();
  return net::TRemotableRegistry::NewInstance(soap::Tipo(Namespace(), tipo));
}

net::TRemotablePtr SiviraFullWebServiceSoap::Chama(const std::string& operacao,
                                                   std::vector<net::TSoapValue> parametros) {
  RegistraSiviraFull();
  for (const auto& op : OperacoesSiviraFull()) {
    if (op.Nome != operacao) continue;
    if (op.TipoResultado.empty())
      throw net::EIdException("A operação " + operacao + " não tem resposta legível por este cliente.");
    const auto* tipo = net::TRemotableRegistry::Instance().FindKey(op.TipoResultado);
    if (!tipo) throw net::EIdException("Tipo não registrado: " + op.TipoResultado);
    const std::string ns = Namespace();
    auto r = rio_->Invoke(ns, op.Nome, soap::Valores(op.Parametros, std::move(parametros)), ns + "/" + op.Nome, *tipo);
    if (!r) throw net::EIdException("Resposta do serviço de viagens sem " + op.Resultado + ".");
    return r;
  }
  throw net::EIdException("Operação " + operacao + " não existe em SiviraFullWebServiceSoap.");
}

net::TRemotablePtr SiviraFullWebServiceSoap::ImportarViagem(const std::string& Login, const std::string& Senha,
                                                            net::TRemotablePtr Viagem) {
  return Chama("ImportarViagem", {Login, Senha, std::move(Viagem)});
}

net::TRemotablePtr SiviraFullWebServiceSoap::CancelarViagem(const std::string& Login, const std::string& Senha,
                                                            int IdViagem, const std::string& Identificador,
                                                            const std::string& Cnpj, const std::string& Anomalia) {
  return Chama("CancelarViagem", {Login, Senha, IdViagem, Identificador, Cnpj, Anomalia});
}

std::shared_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(bool useWSDL, const std::string& addr,
                                                                      std::shared_ptr<net::THTTPRIO> cliente) {
  RegistraSiviraFull();
  // Through the WSDL: the service SiviraFullWebService and its port SiviraFullWebServiceSoap12.
  soap::LigacaoWsdl ligacao;
  if (useWSDL) ligacao = soap::LigaPeloWsdl(addr.empty() ? Namespace() + "?WSDL" : addr, "SiviraFullWebService",
                                            "SiviraFullWebServiceSoap12");
  else ligacao.endereco = addr.empty() ? Namespace() : addr;
  if (!cliente) {
    cliente = std::make_shared<net::THTTPRIO>();
    cliente->SSLOptions = TlsIntegracao();
    cliente->MaxResponseSize = net::kServiceMaxResponseBytes;
  }
  cliente->URL = ligacao.endereco;
  cliente->Version = ligacao.versao;
  cliente->Style = net::TSOAPStyle::DocumentWrapped;
  return std::make_shared<SiviraFullWebServiceSoap>(std::move(cliente));
}

}  // namespace integracoes::sivira
