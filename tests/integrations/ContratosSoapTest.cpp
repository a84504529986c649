// Every message type of the SMP service, the legacy trip service and the registered-only contracts
// written and read back: only the fields set reach the wire, base fields come first, each in its
// declaring type's namespace, and nil reads back as absent.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "integrations/ContratoSMP.h"
#include "integrations/ContratoSiviraFull.h"
#include "integrations/ContratosRegistrados.h"
#include "platform/net/SoapClient.h"

namespace {

using integracoes::soap::TipoDescrito;

// Groups one contract family: a label for failure messages, the call that registers its types and
// the list of those types. The first two tests walk every family through it, so a type added to a
// family's list is exercised by both, and the total checked at the end of the first test must then
// change with it.
struct Conjunto {
  const char* nome;
  std::function<void()> registra;
  // The loops iterate over the returned reference without copying, so the vector must outlive the
  // call.
  std::function<const std::vector<TipoDescrito>&()> tipos;
};

const std::vector<Conjunto>& Conjuntos() {
  // Built on the first call and shared afterwards. It holds only the functions; nothing is
  // registered until a test calls registra.
  static const std::vector<Conjunto> c = {
      {"ISMP", integracoes::smp::RegistraISMP, integracoes::smp::TiposISMP},
      {"SiviraFull", integracoes::sivira::RegistraSiviraFull, integracoes::sivira::TiposSiviraFull},
      {"Registrados", integracoes::registrados::RegistraContratos, integracoes::registrados::TiposRegistrados},
  };
  return c;
}

// Finds the type by namespace and name together. Both callers run the family's registra before
// asking.
const net::TRemotableTypeInfo& Tipo(const TipoDescrito& d) { return integracoes::soap::Tipo(d.Namespace, d.Nome); }

// A sample value for each kind of field.
net::TSoapValue Amostra(const net::TSoapField& f) {
  auto& r = net::TRemotableRegistry::Instance();
  switch (f.Kind) {
    case net::TSoapKind::Int: return 7;
    // Larger than the 32-bit maximum of 2147483647, so a value cut to 32 bits would not match when
    // read back.
    case net::TSoapKind::Long: return std::int64_t{9000000001};
    case net::TSoapKind::Boolean: return true;
    case net::TSoapKind::Double: return 2.5;
    // Given as text, as the date below is, so the expected value goes through no floating-point
    // conversion.
    case net::TSoapKind::Decimal: return "1234.5";
    case net::TSoapKind::DateTime: return "2024-05-06T07:08:09";
    // The nested object is left with no field set, so a type that refers to itself cannot make the
    // sample recurse. The key must already be registered, since the result of FindKey is
    // dereferenced.
    case net::TSoapKind::Contract: return net::TRemotableRegistry::NewInstance(*r.FindKey(f.TypeKey));
    case net::TSoapKind::Array:
      // One item is enough to show the item's element name and type.
      return net::TSoapArray{net::TSoapValue(net::TRemotableRegistry::NewInstance(*r.FindKey(f.ItemTypeKey)))};
    // The text carries the field's own name, for example "v-Origem", so values swapped between two
    // text fields are noticed.
    default: return "v-" + f.Name;
  }
}

// The contract as a parameter element, made a document of its own (its namespaces declared on it).
std::string Escreve(const net::TRemotablePtr& c) {
  // The operation and parameter names are arbitrary: Elementos looks only at what is inside the
  // parameter element.
  net::THTTPRIO rio;
  const std::string corpo = rio.BuildRequestBody("urn:teste", "op", {{"p", c, net::TSoapKind::Contract}});
  xmlDoc* doc = xmlReadMemory(corpo.data(), static_cast<int>(corpo.size()), nullptr, "UTF-8", XML_PARSE_NONET);
  // A body that does not parse gives an empty text, which Elementos turns into an empty list.
  if (!doc) return {};
  // The parameter is the root's first element child; text nodes before it are stepped over.
  xmlNode* p = xmlDocGetRootElement(doc)->children;
  while (p && p->type != XML_ELEMENT_NODE) p = p->next;
  xmlDoc* so = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  // The final 1 asks for a deep copy. The copy belongs to the new document, so each document can
  // be freed on its own.
  xmlDocSetRootElement(so, xmlDocCopyNode(p, so, 1));
  xmlChar* texto = nullptr;
  int n = 0;
  xmlDocDumpMemory(so, &texto, &n);
  // The buffer belongs to libxml2: it is copied by its length first and only then released with
  // xmlFree.
  std::string out(reinterpret_cast<const char*>(texto), static_cast<size_t>(n));
  xmlFree(texto);
  xmlFreeDoc(so);
  xmlFreeDoc(doc);
  return out;
}

// The top-level elements of a written contract: "namespace name" and whether nil.
struct Elemento {
  std::string ns, nome;
  bool nil = false;
};
// Lists only the direct children of the root, in document order, so the fields of a nested
// contract or array item are not counted with those of the outer one.
std::vector<Elemento> Elementos(const std::string& xml) {
  std::vector<Elemento> out;
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET);
  if (!doc) return out;
  for (xmlNode* n = xmlDocGetRootElement(doc)->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    Elemento e;
    // An element in no namespace has a null ns; the empty text stands for it.
    e.ns = n->ns ? reinterpret_cast<const char*>(n->ns->href) : "";
    e.nome = reinterpret_cast<const char*>(n->name);
    // The attribute is found by its namespace address, so the prefix used does not matter. Its
    // presence alone marks the element as nil; its value is not read.
    xmlChar* nil =
        xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("nil"),
                     reinterpret_cast<const xmlChar*>("http://www.w3.org/2001/XMLSchema-instance"));
    e.nil = nil != nullptr;
    // xmlGetNsProp returns a copy owned by the caller, or null when the attribute is absent, which
    // xmlFree accepts.
    xmlFree(nil);
    out.push_back(e);
  }
  xmlFreeDoc(doc);
  return out;
}

// The expected order and namespaces come from AllFields, so the written elements are compared
// position by position with the registry, not with a list kept here. The same text is then read
// back and each field compared with its sample.
TEST(ContratosSoap, EveryTypeWrittenWithEveryFieldReadsBackTheSameFieldsInBaseFirstOrder) {
  size_t tipos = 0;
  for (const auto& conjunto : Conjuntos()) {
    // Registration must come before the lookups below. It also has to bear repetition, because the
    // next test registers the same families again and may run in the same process.
    conjunto.registra();
    for (const auto& d : conjunto.tipos()) {
      SCOPED_TRACE(std::string(conjunto.nome) + " " + d.Nome);
      const auto& tipo = Tipo(d);
      const auto campos = net::TRemotableRegistry::Instance().AllFields(tipo);
      auto c = net::TRemotableRegistry::NewInstance(tipo);
      for (const auto& rf : campos) c->Set(rf.Field->Name, Amostra(*rf.Field));
      const std::string xml = Escreve(c);
      const auto elementos = Elementos(xml);
      // Stops the test on a different count, because the loop below indexes both lists with the
      // same i.
      ASSERT_EQ(elementos.size(), campos.size()) << xml;
      for (size_t i = 0; i < campos.size(); ++i) {
        EXPECT_EQ(elementos[i].nome, campos[i].Field->Name);
        EXPECT_EQ(elementos[i].ns, campos[i].Namespace) << campos[i].Field->Name;
        EXPECT_FALSE(elementos[i].nil) << campos[i].Field->Name;
      }
      auto lido = net::THTTPRIO::ReadContract(xml, tipo);
      for (const auto& rf : campos) {
        const auto& f = *rf.Field;
        // An absent field ends the test here, before its value is asked for.
        ASSERT_TRUE(lido->IsSpecified(f.Name)) << f.Name;
        const auto& v = lido->Get(f.Name);
        if (f.Kind == net::TSoapKind::Contract) {
          auto o = integracoes::soap::Objeto(*lido, f.Name);
          ASSERT_TRUE(o) << f.Name;
          // Only the type is compared, since the sample object was written with no fields of its
          // own.
          EXPECT_EQ(o->Type().Key(), f.TypeKey);
        } else if (f.Kind == net::TSoapKind::Array) {
          auto itens = integracoes::soap::Itens(*lido, f.Name);
          ASSERT_EQ(itens.size(), 1u) << f.Name;
          EXPECT_EQ(itens[0]->Type().Key(), f.ItemTypeKey);
          // Item names lie below the top level and so are not in elementos; the raw text is
          // searched instead. An item with content closes its tag with ">", one without may be
          // written as "/>", hence the two forms.
          EXPECT_TRUE(xml.find(":" + f.ItemName + ">") != std::string::npos ||
                      xml.find(":" + f.ItemName + "/>") != std::string::npos)
              << f.ItemName;
        } else {
          // Amostra returns the same value on each call, so it can be called again for the
          // expected text.
          EXPECT_EQ(v.Text(), Amostra(f).Text()) << f.Name;
        }
      }
      ++tipos;
    }
  }
  // 44 SMP types, 30 of the legacy service (each derived twin shares its XML type), 4 registered-only.
  EXPECT_EQ(tipos, 44u + 30u + 4u);
}

// The expectation is derived from each field's description. With an optional text A, a required
// Int B and a required DateTime C, the elements must be B and C, and only C nil.
TEST(ContratosSoap, AnObjectWithNothingSetCarriesOnlyItsRequiredFieldsAndNilForAbsentNillableObjects) {
  for (const auto& conjunto : Conjuntos()) {
    conjunto.registra();
    for (const auto& d : conjunto.tipos()) {
      SCOPED_TRACE(std::string(conjunto.nome) + " " + d.Nome);
      const auto& tipo = Tipo(d);
      const auto elementos = Elementos(Escreve(net::TRemotableRegistry::NewInstance(tipo)));
      std::vector<std::string> esperados, nulos, nomes, nomesNulos;
      for (const auto& rf : net::TRemotableRegistry::Instance().AllFields(tipo)) {
        const auto& f = *rf.Field;
        if (f.Optional) continue;
        esperados.push_back(f.Name);
        // A required field of one of these three kinds is written as nil when unset. Any other
        // required kind still gets an element, but without the nil mark.
        if (f.Kind == net::TSoapKind::Decimal || f.Kind == net::TSoapKind::DateTime ||
            f.Kind == net::TSoapKind::Contract)
          nulos.push_back(f.Name);
      }
      for (const auto& e : elementos) {
        nomes.push_back(e.nome);
        if (e.nil) nomesNulos.push_back(e.nome);
      }
      // Comparing whole vectors checks the order as well as the names.
      EXPECT_EQ(nomes, esperados);
      EXPECT_EQ(nomesNulos, nulos);
    }
  }
  // Every SMP field is optional: an empty request is an empty element.
  integracoes::smp::RegistraISMP();
  EXPECT_TRUE(Elementos(Escreve(integracoes::smp::Novo("SMPModeloIntegracao"))).empty());
}

TEST(ContratosSoap, OnlyTheFieldsSetAreWrittenAndAnswersReadWithTheirDefaults) {
  auto busca = integracoes::smp::Novo("BuscaSMPModeloIntegracao");
  // Assigned before AnoSMP but expected after it below: the written order does not follow the
  // order of assignment.
  busca->Set("NumeroSMP", 4711);
  busca->Set("AnoSMP", 2024);
  std::vector<std::string> nomes;
  for (const auto& e : Elementos(Escreve(busca))) nomes.push_back(e.nome);
  EXPECT_EQ(nomes, (std::vector<std::string>{"AnoSMP", "NumeroSMP"}));

  // A text assigned empty is present and empty; never assigned, it is absent.
  auto viagem = integracoes::sivira::Novo("Viagem");
  viagem->Set("Origem", "");
  const std::string xml = Escreve(viagem);
  EXPECT_NE(xml.find(":Origem/>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("Destino"), std::string::npos) << xml;

  // Two namespaces meet in one answer: the error list and TransacaoOk are under R (prefix a), SMP
  // is under IR (prefix b). The answer types themselves are looked up under IR.
  const std::string R = integracoes::smp::NsContrato("ApisulLog.Modelo.Retorno");
  const std::string IR = integracoes::smp::NsContrato("ApisulLog.Integracao.Modelo.Retorno");
  const std::string xsi = "http://www.w3.org/2001/XMLSchema-instance";
  struct Caso {
    const char* tipo;
    std::string corpo;
    bool transacaoOk;
    size_t erros;
    bool smp;
  };
  // An empty answer must read as false with no errors, and a nil list as an empty one. A message
  // whose text is nil still counts as an item, so the third case expects 2.
  const std::vector<Caso> casos = {
      {"RetornoInsereSMP", "", false, 0, false},
      {"RetornoInsereSMP", "<a:MensagensErro xsi:nil=\"true\"/><a:TransacaoOk>true</a:TransacaoOk>", true, 0, false},
      {"RetornoInsereSMP",
       "<a:MensagensErro><a:RetornoMensagem><a:Codigo>12</a:Codigo><a:Mensagem>Placa inválida</a:Mensagem>"
       "</a:RetornoMensagem><a:RetornoMensagem><a:Codigo>13</a:Codigo><a:Mensagem xsi:nil=\"true\"/>"
       "</a:RetornoMensagem></a:MensagensErro><a:TransacaoOk>false</a:TransacaoOk>",
       false, 2, false},
      {"RetornoBuscaSMP", "<a:TransacaoOk>true</a:TransacaoOk><b:SMP xsi:nil=\"true\"/>", true, 0, false},
      {"RetornoBuscaSMP", "<a:TransacaoOk>true</a:TransacaoOk><b:SMP><Status>x</Status></b:SMP>", true, 0, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.corpo);
    const std::string doc = "<r xmlns:a=\"" + R + "\" xmlns:b=\"" + IR + "\" xmlns:xsi=\"" + xsi + "\">" +
                            caso.corpo + "</r>";
    auto r = net::THTTPRIO::ReadContract(doc, integracoes::soap::Tipo(IR, caso.tipo));
    EXPECT_EQ(integracoes::soap::Logico(*r, "TransacaoOk"), caso.transacaoOk);
    EXPECT_EQ(integracoes::soap::Itens(*r, "MensagensErro").size(), caso.erros);
    // The smp column has a meaning only for the search answer; the insertion rows leave it false.
    if (std::string(caso.tipo) == "RetornoBuscaSMP") {
      EXPECT_EQ(integracoes::soap::Objeto(*r, "SMP") != nullptr, caso.smp);
    }
  }
}

TEST(ContratosSoap, OperationTablesNameEveryOperationWithItsParametersAndAnswer) {
  const auto& smp = integracoes::smp::OperacoesISMP();
  // Checked with ASSERT because fixed positions up to 11 are read next.
  ASSERT_EQ(smp.size(), 12u);
  EXPECT_EQ(smp[0].Nome, "InsereSMP");
  EXPECT_EQ(smp[11].Nome, "InserePreSMP");
  for (const auto& op : smp) {
    ASSERT_FALSE(op.Parametros.empty());
    EXPECT_EQ(op.Parametros[0].Nome, "token");
    // The result element is the operation's name plus a suffix: InsereSMP answers in
    // InsereSMPResult.
    EXPECT_EQ(op.Resultado, op.Nome + "Result");
    EXPECT_FALSE(op.TipoResultado.empty()) << op.Nome;
  }
  const auto& sivira = integracoes::sivira::OperacoesSiviraFull();
  ASSERT_EQ(sivira.size(), 27u);
  EXPECT_EQ(sivira[6].Nome, "ImportarViagem");
  EXPECT_EQ(sivira[17].Nome, "CancelarViagem");
  for (const auto& op : sivira) {
    ASSERT_GE(op.Parametros.size(), 2u);
    // Joining the two names checks both, and their order, in one comparison.
    EXPECT_EQ(op.Parametros[0].Nome + op.Parametros[1].Nome, "LoginSenha") << op.Nome;
  }
  EXPECT_EQ(integracoes::sivira::OperacoesSiviraFullHttp().size(), 11u);
  const auto& portas = integracoes::registrados::Portas();
  ASSERT_EQ(portas.size(), 6u);
  EXPECT_EQ(portas[0].Nome, "WSTransacional");
  EXPECT_EQ(portas[1].Operacoes.size(), 3u);
  EXPECT_EQ(portas[2].Operacoes.size(), 9u);
  // The table keeps the operation placeholder as literal text, not replaced by a name.
  EXPECT_EQ(portas[2].AcaoSoap, "urn:U_SDM-ISDMCep#%operationName%");
  // The NF-e data service (document style, actions under the ASMX namespace) and the NF-e
  // distribution server (RPC), their operations in slot order.
  const struct {
    size_t porta;
    const char *nome, *ns, *acao;
    bool documento;
    std::vector<std::string> operacoes;
  } esperadas[] = {
      {3, "InvoiceCareServicesSoap", "http://tempuri.org/", "http://tempuri.org/%operationName%", true,
       {"ObterDadosNFe", "ObterListagemNFe"}},
      {4, "ISDM", "urn:U_SDM-ISDM", "urn:U_SDM-ISDM#%operationName%", false,
       {"AS_ApplyUpdates", "AS_GetRecords", "AS_DataRequest", "AS_GetProviderNames", "AS_GetParams", "AS_RowRequest",
        "AS_Execute", "XmlArmazenado", "ConsultaNotasDestinadas"}},
  };
  for (const auto& e : esperadas) {
    const auto& p = portas[e.porta];
    EXPECT_EQ(p.Nome, e.nome);
    EXPECT_EQ(p.Namespace, e.ns);
    EXPECT_EQ(p.AcaoSoap, e.acao);
    EXPECT_EQ(p.Codificacao, "utf-8");
    EXPECT_EQ(p.DocumentoLiteral, e.documento);
    std::vector<std::string> nomes;
    for (const auto& o : p.Operacoes) nomes.push_back(o.Nome);
    EXPECT_EQ(nomes, e.operacoes);
  }
  // Parameters are held as one text of name:type pairs separated by blanks, so order and spacing
  // are part of the comparison.
  EXPECT_EQ(portas[3].Operacoes[1].Parametros, "userName:s Password:s tipoNfe:i PeriodoMesAno:s");
  EXPECT_EQ(portas[4].Operacoes[8].Resultado, "NFeStructArray");
  // The traceability service: document style, no action, one operation of three texts.
  const auto& leitor = portas[5];
  // The empty action shows as two bars in a row. The encoding is in capitals here and in lower
  // case for ports 3 and 4; the comparison tells them apart.
  EXPECT_EQ(leitor.Nome + "|" + leitor.Namespace + "|" + leitor.AcaoSoap + "|" + leitor.Codificacao,
            "LeitorCarnesWS|http://localhost/LeitorCarnesWS||UTF-8");
  EXPECT_TRUE(leitor.DocumentoLiteral);
  ASSERT_EQ(leitor.Operacoes.size(), 1u);
  EXPECT_EQ(leitor.Operacoes[0].Nome + "(" + leitor.Operacoes[0].Parametros + "):" + leitor.Operacoes[0].Resultado,
            "xml(xml:s codigoEmpresa:s senha:s):s");
  // Needed for the type lookups that follow; the operation tables above are read in this test
  // without it.
  integracoes::registrados::RegistraContratos();
  const auto& lista = integracoes::soap::Tipo("urn:U_SDM", "NFeStructArray");
  EXPECT_TRUE(lista.IsArray);
  // A type key is the namespace, a "#" and the type's name.
  EXPECT_EQ(lista.ItemTypeKey, "urn:U_SDM#NFeStruct");
  EXPECT_EQ(integracoes::soap::Tipo("urn:U_SDM", "NFeStruct").Fields.size(), 14u);
}

}  // namespace

namespace {

// A service description as the providers publish it: the service's ports, each with its address.
std::string EscreveWsdl(const std::string& nome, const std::string& servico, const std::string& portas) {
  // A name used again overwrites the earlier description, so each case below has its own file
  // name.
  const std::string caminho = testing::TempDir() + nome;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the path is returned. The root declares the wsdl, soap and soap12 prefixes that the
  // port fragments rely on.
  std::ofstream(caminho) << "<?xml version=\"1.0\"?>\n<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
                            "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\"><wsdl:service name=\""
                         << servico << "\">" << portas << "</wsdl:service></wsdl:definitions>\n";
  return caminho;
}

}  // namespace

// Bound through the service description, each factory takes its port's address and SOAP version;
// a description without the port, or whose port is no SOAP port, is refused naming it.
TEST(ContratosSoap, BothFactoriesBindFromTheServiceDescription) {
  const std::string smp = EscreveWsdl(
      "smp.wsdl", "SMP",
      "<wsdl:port name=\"BasicHttpBinding_ISMP\" binding=\"x\"><soap:address "
      "location=\"https://smp.example/ApisulLog.Integracao.SMP.svc\"/></wsdl:port>");
  // With true the second argument is the path of a description; with false, as further below, it
  // is the service address itself.
  auto ismp = integracoes::smp::ObterISMP(true, smp);
  EXPECT_EQ(ismp->Cliente().URL, "https://smp.example/ApisulLog.Integracao.SMP.svc");
  EXPECT_EQ(ismp->Cliente().Version, net::TSOAPVersion::SOAP11);

  // Two ports with different addresses: picking the first one listed would give SiviraFull.asmx,
  // so the expected SiviraFull12.asmx shows the choice was made for the SOAP 1.2 port.
  const std::string sivira = EscreveWsdl(
      "sivira.wsdl", "SiviraFullWebService",
      "<wsdl:port name=\"SiviraFullWebServiceSoap\" binding=\"x\"><soap:address "
      "location=\"https://viagens.example/SiviraFull.asmx\"/></wsdl:port>"
      "<wsdl:port name=\"SiviraFullWebServiceSoap12\" binding=\"y\"><soap12:address "
      "location=\"https://viagens.example/SiviraFull12.asmx\"/></wsdl:port>");
  auto porta = integracoes::sivira::GetSiviraFullWebServiceSoap(true, sivira);
  EXPECT_EQ(porta->Cliente().URL, "https://viagens.example/SiviraFull12.asmx");
  EXPECT_EQ(porta->Cliente().Version, net::TSOAPVersion::SOAP12);
  // Without the description the address is used as given.
  EXPECT_EQ(integracoes::sivira::GetSiviraFullWebServiceSoap(false, "https://v.example/s.asmx")->Cliente().URL,
            "https://v.example/s.asmx");

  const std::string semPorta = EscreveWsdl("vazio.wsdl", "SMP", "");
  // Caught by hand because the whole message is compared, including the port, the service and the
  // file path. ADD_FAILURE covers the case in which the call returns normally.
  try {
    integracoes::smp::ObterISMP(true, semPorta);
    ADD_FAILURE() << "bound without the port";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "A porta BasicHttpBinding_ISMP do serviço SMP não tem endereço no WSDL " + semPorta + ".");
  }
  // The element is also called address but lies in another namespace, so matching on the local
  // name alone would wrongly accept it.
  const std::string http = EscreveWsdl("http.wsdl", "SMP",
                                       "<wsdl:port name=\"BasicHttpBinding_ISMP\"><http:address "
                                       "xmlns:http=\"http://schemas.xmlsoap.org/wsdl/http/\" location=\"x\"/></wsdl:port>");
  EXPECT_THROW(integracoes::smp::ObterISMP(true, http), std::exception);
  EXPECT_THROW(integracoes::smp::ObterISMP(true, testing::TempDir() + "nao-existe.wsdl"), std::exception);
}
