#include "integrations/ContratosRegistrados.h"

#include <cstdlib>
#include <mutex>

namespace integracoes::registrados {

std::string NsPamCard() {
  const char* v = std::getenv("KORDA_PAMCARD_NS");
  return v && *v ? v : "http://localhost/WSTransacional";
}

std::string NsLeitorCarnes() {
  const char* v = std::getenv("KORDA_SAFETRACE_NS");
  return v && *v ? v : "http://localhost/LeitorCarnesWS";
}

const std::vector<soap::TipoDescrito>& TiposRegistrados() {
  static const std::vector<soap::TipoDescrito> tipos = {
      {NsPamCard(), "requestTO", "", "context:s fields:*fieldTO=fields"},
      {NsPamCard(), "fieldTO", "", "key:s value:s"},
      {kNsActionWebService, "CepStruct", "", "cod_munic:s! cep:s! endereco:s! uf:s! nome_munic:s! bairro:s!"},
      {kNsSdm, "NFeStruct", "",
       "chave:s! situacao:s! serie:s! dtautorizacao:s! dtemissao:s! dtcancelamento:s! docdestinatario:s! "
       "nomedestinatario:s! cnpj:s! nnf:i! codnf:i! xmldestinatario:s! eventos:i! email:s!"},
  };
  return tipos;
}

namespace {

// The data-provider operations a distribution server offers first, in slot order, then its own.
std::vector<OperacaoRegistrada> ComOperacoesDoProvedor(std::vector<OperacaoRegistrada> proprias) {
  std::vector<OperacaoRegistrada> ops = {
      {"AS_ApplyUpdates", "ProviderName:s Delta:v MaxErrors:i OwnerData:v& ErrorCount:i^", "v"},
      {"AS_GetRecords", "ProviderName:s Count:i Options:i CommandText:s Params:v& OwnerData:v& RecsOut:i^", "v"},
      {"AS_DataRequest", "ProviderName:s Data:v", "v"},
      {"AS_GetProviderNames", "", "v"},
      {"AS_GetParams", "ProviderName:s OwnerData:v&", "v"},
      {"AS_RowRequest", "ProviderName:s Row:v RequestType:i OwnerData:v&", "v"},
      {"AS_Execute", "ProviderName:s CommandText:s Params:v& OwnerData:v&", ""},
  };
  ops.insert(ops.end(), proprias.begin(), proprias.end());
  return ops;
}

}  // namespace

const std::vector<PortaRegistrada>& Portas() {
  static const std::vector<PortaRegistrada> portas = {
      {"WSTransacional", NsPamCard(), "", "", true, {{"execute", "arg0:@requestTO", "responseTO"}}},
      {"VisiLog_Rotas_PRO_WSSoap",
       "http://tempuri.org/",
       "http://tempuri.org/%operationName%",
       "utf-8",
       true,
       {{"getRotas", "SeacAut:s Lote:s status:s codRota:s date:s", "s"},
        {"deletePedidosLote", "SeacAut:s Lote:s Justificativa:s", "s"},
        {"getRotasPer", "SeacAut:s Lote:s status:s codRota:s dateI:s dateF:s", "s"}}},
      {"ISDMCep",
       kNsCep,
       kNsCep + "#%operationName%",
       "utf-8",
       false,
       ComOperacoesDoProvedor({{"ConsultaCep", "pHashAut:s cep:s pInfo:s", "CepStructArray"},
        {"ConsultaEndereco", "pHashAut:s endereco:s bairro:s nome_munic:s uf:s limit:i pInfo:s", "CepStructArray"}})},
      // The NF-e data service: the ASMX placeholder namespace, its results named texts.
      {"InvoiceCareServicesSoap",
       kNsInvoiceCare,
       kNsInvoiceCare + "%operationName%",
       "utf-8",
       true,
       {{"ObterDadosNFe", "userName:s Password:s chaveNFe:s", "ObterDadosNFeResult"},
        {"ObterListagemNFe", "userName:s Password:s tipoNfe:i PeriodoMesAno:s", "ObterListagemNFeResult"}}},
      // The NF-e distribution server's data provider.
      {"ISDM",
       kNsSdmIntf,
       kNsSdmIntf + "#%operationName%",
       "utf-8",
       false,
       ComOperacoesDoProvedor({{"XmlArmazenado", "grupo:s chave:s", "y"},
        {"ConsultaNotasDestinadas", "grupo:s cnpj:s datainicial:s datafinal:s limit:i customwhere:s",
         "NFeStructArray"}})},
      // The traceability service: documents go to it only through the traceability library.
      {"LeitorCarnesWS", NsLeitorCarnes(), "", "UTF-8", true, {{"xml", "xml:s codigoEmpresa:s senha:s", "s"}}},
  };
  return portas;
}

void RegistraContratos() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    soap::RegistraTipos(TiposRegistrados(), true);
    auto& r = net::TRemotableRegistry::Instance();
    auto lista = [&](const std::string& ns, const char* nome, const std::string& item) {
      net::TRemotableTypeInfo t;
      t.Namespace = ns;
      t.XmlName = nome;
      t.IsArray = true;
      t.ItemKind = net::TSoapKind::Contract;
      t.ItemTypeKey = item;
      r.Register(std::move(t));
    };
    lista(NsPamCard(), "responseTO", NsPamCard() + "#fieldTO");
    lista(kNsActionWebService, "CepStructArray", kNsActionWebService + "#CepStruct");
    lista(kNsSdm, "NFeStructArray", kNsSdm + "#NFeStruct");
  });
}

}  // namespace integracoes::registrados
