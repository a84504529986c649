#include "integrations/ContratoSMP.h"

#include <cstdlib>
#include <mutex>

#include "integrations/Registro.h"
#include "platform/net/NetExceptions.h"

namespace integracoes::smp {

namespace {

std::string Ambiente(const char* nome, const char* padrao) {
  const char* v = std::getenv(nome);
  return v && *v ? std::string(v) : std::string(padrao);
}

std::vector<soap::TipoDescrito> Descreve() {
  const std::string R = NsContrato("ApisulLog.Modelo.Retorno");
  const std::string IR = NsContrato("ApisulLog.Integracao.Modelo.Retorno");
  const std::string NIR = NsContrato("ApisulLog.Negocio.Integracao.Modelo.Retorno");
  const std::string C = NsContrato("ApisulLog.Integracao.Modelo.Chamada");
  const std::string F = NsContrato("ApisulLog.Modelo.Filtro.SMPPlanoViagem");
  const std::string M = NsContrato("ApisulLog.Integracao.Modelo");
  const std::string P = NsContrato("ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP");
  return {
      {R, "RetornoModelo", "", "MensagensErro:*RetornoMensagem? TransacaoOk:b"},
      {R, "RetornoMensagemModelo", "RetornoModelo", "MensagensAviso:*RetornoMensagem? MensagensSucesso:*RetornoMensagem?"},
      {R, "RetornoMensagem", "", "Codigo:i Mensagem:s?"},
      {IR, "RetornoInsereSMP", "RetornoMensagemModelo", "AnoSMP:h IdSMP:l NumeroSMP:i"},
      {IR, "RetornoBuscaSMP", "RetornoModelo", "SMP:@SMPModeloIntegracao?"},
      {IR, "RetornoBuscaListaSMP", "RetornoModelo", "ListaResumidaSMPs:*SMPResumidaModeloIntegracao?"},
      {IR, "RetornoCancelaSMP", "RetornoModelo", "SMPCancelada:b"},
      {IR, "RetornoInserePontoSMP", "RetornoMensagemModelo", ""},
      {IR, "RetornoFinalizaSMP", "RetornoModelo", "SMPFinalizada:b"},
      {IR, "RetornoBuscaTiposCarga", "RetornoModelo", "TiposCarga:*TipoCargaModeloIntegracao?"},
      {IR, "RetornoBuscaTipoCarga", "RetornoModelo", "TipoCarga:@TipoCargaModeloIntegracao?"},
      {IR, "RetornoBuscaSMPPlanoViagem", "RetornoModelo", "ListaSMPPlanoViagem:*SMPPlanoViagemModeloIntegracao?"},
      {IR, "RetornoAtualizaPreSMPCarregamento", "RetornoMensagemModelo", "AnoSMP:h NumeroSMP:i"},
      {IR, "RetornoReprogramaSMP", "RetornoMensagemModelo", "AnoSMP:h IdSMP:l NumeroSMP:i"},
      {NIR, "RetornoInserePreSMP", "RetornoMensagemModelo", "AnoSMP:h NumeroSMP:i"},
      {C, "BuscaSMPModeloIntegracao", "", "AnoSMP:h IdSMP:l NumeroSMP:i"},
      {C, "CancelaSMPModeloIntegracao", "", "AnoSMP:h NumeroSMP:i"},
      {C, "FinalizaSMPModeloIntegracao", "", "AnoSMP:h NumeroSMP:i"},
      {C, "BuscaTiposCargaModeloIntegracao", "", "TipoCarga:s?"},
      {C, "BuscaTipoCargaModeloIntegracao", "", "TipoCarga:s?"},
      {C, "BuscaSMPPlanoViagemModeloIntegracao", "", "BuscaSMPPlanoViagem:*FiltroBuscaSMPPlanoViagem?"},
      {F, "FiltroBuscaSMPPlanoViagem", "", "AnoSMP:h NumeroSMP:i"},
      {M, "BaseModeloIntegracao", "", ""},
      {M, "SMPModeloIntegracao", "BaseModeloIntegracao",
       "AnoSMP:h CNPJEmbarcador:s? CNPJTransportadora:s? DataInicioViagem:t DocumentoControle:s? "
       "IdEmitenteEmbarcador:i IdEmitenteTransportadora:i IdRota:i? IdSMP:l IdTipoOperacao:h Manifesto:s? "
       "Motoristas:*MotoristaModeloIntegracao? NomeRota:s? NomeSolicitante:s? NumeroSMP:i Observacao:s? "
       "Pontos:*SMPPontoModeloIntegracao? Rastreadores:*RastreadorModeloIntegracao? Status:s? "
       "Veiculos:*VeiculoModeloIntegracao?"},
      {M, "VeiculoModeloIntegracao", "BaseModeloIntegracao",
       "ANTT:s? Altura:i? AnoFabricacao:h? AnoModelo:h? Autonomo:b Capacidade:i? Chassi:s? Emblemado:b "
       "EmitenteCNPJ:s? Frota:s? IdCor:h? IdPerfil:h? IdTipoClassificacao:h IdTipoCombustivel:h? "
       "IdTipoFaturamento:y? IdVeiculo:i Largura:i? Marca:s? Modelo:s? Observacao:s? Placa:s? Profundidade:i? "
       "Rastreadores:*RastreadorModeloIntegracao? Renavam:s? TipoVeiculo:s? VelocidadeMedia:h?"},
      {M, "RastreadorModeloIntegracao", "BaseModeloIntegracao",
       "EmitenteCNPJ:s? EquipamentoMovel:b IdFabricante:i IdRastreador:i IdTipoComunicacao:y Numero:s?"},
      {M, "MotoristaModeloIntegracao", "BaseModeloIntegracao",
       "Ativo:b DataInclusao:t? IdMotorista:i IdPais:i? IdTipoDocumento:h IdTipoMotorista:h Nome:s? "
       "NumeroDocumento:s? Sobrenome:s?"},
      {M, "SMPPontoModeloIntegracao", "BaseModeloIntegracao",
       "Apelido:s? ApelidoRota:s? CEP:s? CNPJ:s? Cargas:*SMPPontoCargaModeloIntegracao? Cidade:s? "
       "CodigoIBGECidade:i? Coordenadas:*Coordenada? Documentos:*SMPPontoDocumentoSMPModeloIntegracao? "
       "Endereco:s? Estado:s? IdPontoGeografico:i? IdSMPPonto:l IdTipoPontoSMP:y Identificador:s? "
       "JanelaFinal:t? JanelaInicial:t? NomeRota:s? Pais:s? PrevisaoChegada:t? Raio:i? Telefone:s? "
       "TempoPermanencia:i?"},
      {M, "SMPPontoCargaModeloIntegracao", "BaseModeloIntegracao",
       "CNPJRemetente:s? IdEmitente:i IdProjeto:i IdSMPPonto:l IdTipoCarga:i Projeto:s? TipoCarga:s? ValorCarga:m"},
      {M, "SMPPontoDocumentoSMPModeloIntegracao", "BaseModeloIntegracao",
       "Documento:s? IdTipoDocumentoSMP:y ListDocumentoSMP:*SMPPontoDocumentoSMPModeloIntegracao? Valor:m"},
      {M, "Coordenada", "", "Latitude:d Longitude:d"},
      {M, "SMPPontoReprogramacaoModeloIntegracao", "SMPPontoModeloIntegracao", "StatusPonto:i"},
      {M, "ReprogramaSMPModeloIntegracao", "BaseModeloIntegracao",
       "AnoSMP:h NomeRota:s? NumeroSMP:i Pontos:*SMPPontoReprogramacaoModeloIntegracao?"},
      {M, "PreSMPCarregamentoModeloIntegracao", "BaseModeloIntegracao",
       "AnoSMP:h CNPJEmbarcador:s? CNPJTransportadora:s? DataInicioCarregamento:t DocumentoControle:s? "
       "IdTipoOperacao:h NumeroSMP:i Pontos:*SMPPontoModeloIntegracao? Veiculos:*VeiculoModeloIntegracao?"},
      {M, "SMPResumidaModeloIntegracao", "",
       "CNPJTransportadora:s? DataInicioViagem:t DocumentoControle:s? Frota:s? NumeroSMP:i Placa:s? Status:s?"},
      {M, "SMPPlanoViagemModeloIntegracao", "",
       "AnoSMP:h DescricaoRota:s? DocumentoControle:s? Embarcador:s? LocalizacaoDestino:s? LocalizacaoOrigem:s? "
       "Motoristas:*MotoristaModeloIntegracao? NumeroSMP:i ObservacaoSMP:s? OrientacoesGerais:s? "
       "Pontos:*SMPPontoModeloIntegracao? PontosInteresse:*SMPPlanoViagemPontoInteresseModeloIntegracao? "
       "PrevisaoChegada:t PrevisaoInicio:t TipoOperacao:s? Transportador:s? Veiculos:*VeiculoModeloIntegracao?"},
      {M, "SMPPlanoViagemPontoInteresseModeloIntegracao", "",
       "Cidade:s? Endereco:s? Identificador:s? Tipo:s? UF:s?"},
      {M, "TipoCargaModeloIntegracao", "", "IdTipoCarga:i TipoCarga:s?"},
      {P, "PreSMPModeloIntegracao", "BaseModeloIntegracao",
       "CNPJEmbarcador:s? CNPJTransportadora:s? DataInicioViagem:t DocumentoControle:s? IdTipoOperacao:h "
       "Motoristas:*PreSMPMotoristaModeloIntegracao? NomeRota:s? Observacao:s? Pontos:*PreSMPPontoModeloIntegracao? "
       "Rastreadores:*PreSMPRastreadorModeloIntegracao? Veiculos:*PreSMPVeiculoModeloIntegracao?"},
      {P, "PreSMPVeiculoModeloIntegracao", "BaseModeloIntegracao",
       "ANTT:s? Altura:i? AnoFabricacao:h? AnoModelo:h? Autonomo:b? Capacidade:i? Chassi:s? Emblemado:b? "
       "EmitenteCNPJ:s? Frota:s? IdCor:h? IdPerfil:h? IdTipoClassificacao:h? IdTipoCombustivel:h? "
       "IdTipoFaturamento:y? Largura:i? Marca:s? Modelo:s? Observacao:s? Placa:s? Profundidade:i? Renavam:s? "
       "TipoVeiculo:s?"},
      {P, "PreSMPRastreadorModeloIntegracao", "BaseModeloIntegracao",
       "EmitenteCNPJ:s? EquipamentoMovel:b IdFabricante:i IdTipoComunicacao:y Numero:s?"},
      {P, "PreSMPMotoristaModeloIntegracao", "BaseModeloIntegracao",
       "IdTipoDocumento:h IdTipoMotorista:h Nome:s? NumeroDocumento:s? Sobrenome:s?"},
      {P, "PreSMPPontoModeloIntegracao", "BaseModeloIntegracao",
       "Apelido:s? ApelidoRota:s? CEP:s? CNPJ:s? Cargas:*PreSMPPontoCargaModeloIntegracao? Cidade:s? "
       "CodigoIBGECidade:i? Coordenadas:*Coordenada? Endereco:s? Estado:s? IdTipoPontoSMP:y Identificador:s? "
       "JanelaFinal:t? JanelaInicial:t? NomeRota:s? Pais:s? PrevisaoChegada:t? Raio:i? Telefone:s? "
       "TempoPermanencia:i?"},
      {P, "PreSMPPontoCargaModeloIntegracao", "BaseModeloIntegracao",
       "CNPJRemetente:s? Projeto:s? TipoCarga:s? ValorCarga:m"},
  };
}

std::vector<soap::OperacaoDescrita> DescreveOperacoes() {
  const auto& t = TiposISMP();
  auto op = [&](const char* nome, const char* params, const char* tipoResultado) {
    soap::OperacaoDescrita o;
    o.Nome = nome;
    o.Parametros = soap::Parametros(std::string("token:i ") + params, t);
    o.Resultado = std::string(nome) + "Result";
    for (const auto& d : t)
      if (d.Nome == tipoResultado) o.TipoResultado = d.Namespace + "#" + d.Nome;
    return o;
  };
  return {
      op("InsereSMP", "smp:@SMPModeloIntegracao", "RetornoInsereSMP"),
      op("BuscaSMP", "buscaSMPModeloIntegracao:@BuscaSMPModeloIntegracao", "RetornoBuscaSMP"),
      op("BuscaListaSMP", "", "RetornoBuscaListaSMP"),
      op("CancelaSMP", "cancelaSMPModeloIntegracao:@CancelaSMPModeloIntegracao", "RetornoCancelaSMP"),
      op("InserePontoSMP", "listPontoSMP:*SMPPontoModeloIntegracao idSMP:l", "RetornoInserePontoSMP"),
      op("FinalizaSMP", "finalizaSMPModeloIntegracao:@FinalizaSMPModeloIntegracao", "RetornoFinalizaSMP"),
      op("BuscaTiposCarga", "buscaTiposCargaModeloIntegracao:@BuscaTiposCargaModeloIntegracao",
         "RetornoBuscaTiposCarga"),
      op("BuscaTipoCarga", "buscaTipoCargaModeloIntegracao:@BuscaTipoCargaModeloIntegracao", "RetornoBuscaTipoCarga"),
      op("BuscaSMPPlanoViagem", "buscaSMPPlanoViagem:@BuscaSMPPlanoViagemModeloIntegracao",
         "RetornoBuscaSMPPlanoViagem"),
      op("AtualizaPreSMPCarregamento", "preSMPModeloIntegracao:@PreSMPCarregamentoModeloIntegracao",
         "RetornoAtualizaPreSMPCarregamento"),
      op("ReprogramaSMP", "reprogramacaoModeloIntegracao:@ReprogramaSMPModeloIntegracao", "RetornoReprogramaSMP"),
      op("InserePreSMP", "preSMP:@PreSMPModeloIntegracao", "RetornoInserePreSMP"),
  };
}

}  // namespace

std::string NsContrato(const std::string& caminho) {
  return Ambiente("KORDA_SMP_NS_CONTRATO", "http://schemas.datacontract.org") + "/2004/07/" + caminho;
}

std::string NsServico() { return Ambiente("KORDA_SMP_NS_SERVICO", "http://tempuri.org/"); }

std::string EnderecoPadrao(bool descricao) {
  std::string host = Ambiente("KORDA_SMP_HOST", "");
  if (host.empty()) throw net::EIdException("Endereço do serviço SMP não configurado (KORDA_SMP_HOST).");
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + "/ApisulLog.Integracao.SMP.svc" + (descricao ? "?singleWsdl" : "");
}

const std::vector<soap::TipoDescrito>& TiposISMP() {
  static const std::vector<soap::TipoDescrito> tipos = Descreve();
  return tipos;
}

const std::vector<soap::OperacaoDescrita>& OperacoesISMP() {
  static const std::vector<soap::OperacaoDescrita> ops = DescreveOperacoes();
  return ops;
}

void RegistraISMP() {
  static std::once_flag uma;
  std::call_once(uma, [] { soap::RegistraTipos(TiposISMP(), false); });
}

net::TRemotablePtr Novo(const std::string& tipo) {
  RegistraISMP();
  for (const auto& d : TiposISMP())
    if (d.Nome == tipo) return net::TRemotableRegistry::NewInstance(soap::Tipo(d.Namespace, d.Nome));
  throw net::EIdException("Tipo não registrado: " + tipo);
}

net::TRemotablePtr ISMP::Chama(const std::string& operacao, std::vector<net::TSoapValue> parametros) {
  RegistraISMP();
  for (const auto& op : OperacoesISMP()) {
    if (op.Nome != operacao) continue;
    const auto* tipo = net::TRemotableRegistry::Instance().FindKey(op.TipoResultado);
    if (!tipo) throw net::EIdException("Tipo não registrado: " + op.TipoResultado);
    const std::string ns = NsServico();
    auto resposta = rio_->Invoke(ns, op.Nome, soap::Valores(op.Parametros, std::move(parametros)),
                                 ns + "ISMP/" + op.Nome, *tipo);
    if (!resposta) throw net::EIdException("Resposta do serviço SMP sem " + op.Resultado + ".");
    return resposta;
  }
  throw net::EIdException("Operação " + operacao + " não existe em ISMP.");
}

net::TRemotablePtr ISMP::InsereSMP(int token, net::TRemotablePtr smp) { return Chama("InsereSMP", {token, smp}); }

net::TRemotablePtr ISMP::BuscaSMP(int token, net::TRemotablePtr busca) { return Chama("BuscaSMP", {token, busca}); }

net::TRemotablePtr ISMP::CancelaSMP(int token, net::TRemotablePtr cancela) {
  return Chama("CancelaSMP", {token, cancela});
}

std::shared_ptr<ISMP> ObterISMP(bool usaDescricao, const std::string& endereco,
                                std::shared_ptr<net::THTTPRIO> cliente) {
  RegistraISMP();
  // With the description the address is the one its port BasicHttpBinding_ISMP of the service SMP gives.
  soap::LigacaoWsdl ligacao;
  if (usaDescricao) ligacao = soap::LigaPeloWsdl(endereco.empty() ? EnderecoPadrao(true) : endereco, "SMP",
                                                 "BasicHttpBinding_ISMP");
  else ligacao.endereco = endereco.empty() ? EnderecoPadrao(false) : endereco;
  if (!cliente) {
    cliente = std::make_shared<net::THTTPRIO>();
    cliente->SSLOptions = TlsIntegracao();
    cliente->MaxResponseSize = net::kServiceMaxResponseBytes;
  }
  cliente->URL = ligacao.endereco;
  cliente->Version = ligacao.versao;
  cliente->Style = net::TSOAPStyle::DocumentWrapped;
  return std::make_shared<ISMP>(std::move(cliente));
}

}  // namespace integracoes::smp
