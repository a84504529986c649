// The Trafegus steps of the trip form: vehicle, driver, assistant and carrier searched and registered,
// the trip inserted, activated and cancelled.
#include <charconv>
#include <nlohmann/json.hpp>

#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using integracoes::getCamposJsonString;
using integracoes::Primeiros;
using integracoes::TextoCampo;
using json = nlohmann::ordered_json;

namespace {

// Ids and document numbers arrive as doubles; the cast drops the fraction, so 1234.0 gives "1234"
// and not the "1234.000000" that std::to_string would make of a double.
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

// Keeps the ASCII digits in their order and drops the rest, so a postal code "12345-678" becomes
// "12345678". Text without digits gives an empty string.
std::string SoDigitos(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// A money sum with two decimals at most, point as separator ("1234.5").
std::string Valor(double v) {
  char buf[64];
  // std::to_chars ignores the locale, so the separator is a point whatever the machine's settings.
  // 1234.5 comes out as "1234.50", the loop below takes the last zero, and "1234.5" remains.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string s(buf, r.ptr);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // For a whole sum the zeros go first and then the point: 100 is "100.00", then "100.", then
  // "100". The point stops the loop above, so the zeros of the whole part stay.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The trade name as the platform takes it: Ç, Ã and Õ without their marks, 30 characters.
std::string NomeFantasia(std::string s) {
  s = rtl::StringReplace(s, "Ç", "C", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "Ã", "A", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "Õ", "O", rtl::rfReplaceAll);
  return Primeiros(s, 30);
}

// Counts characters of UTF-8 text by skipping continuation bytes (binary 10xxxxxx). "São" takes
// four bytes but counts as three, so the address limit in CorpoViagem is measured in characters
// and not in bytes.
size_t Caracteres(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// One place of the trip: the origin or a delivery destination.
json Local(const std::string& descricao, const std::string& logradouro, const std::string& cep,
           const std::string& numero, const std::string& bairro, const std::string& cidade, const std::string& uf,
           const std::string& latitude, const std::string& longitude) {
  // Origin, deliveries and final destination share this one shape. The complement and the country
  // are sent blank for all of them, and the order of the keys is kept because json is the ordered
  // variant.
  return json{{"vloc_descricao", descricao},
              {"logradouro", logradouro},
              {"complemento", ""},
              {"cep", cep},
              {"numero", numero},
              {"bairro", bairro},
              {"cida_descricao_ibge", cidade},
              {"sigla_estado", uf},
              {"pais", ""},
              {"refe_latitude", latitude},
              {"refe_longitude", longitude}};
}

const char* const kDocumento[] = {"veículo", "motorista", "ajudante", "transportador"};

}  // namespace

// Reads the deliverer of the manifest afresh from the database. The left joins keep the manifest's
// row even when it has no carrier or no matching employee; without any row the default Ajudante is
// returned.
TF_IntegracaoMonitoramentoViagens::Ajudante TF_IntegracaoMonitoramentoViagens::LeAjudante() {
  db::TQuery q("Data_Base");
  q.SQL.Add("select t.razao_social, r.id_entidade_entregador, a.cpf cpf_cnpj_entregador, a.nome entregador_nome,");
  q.SQL.Add(" r.id_entidade_entregador2 from korda_ven.romaneio r");
  q.SQL.Add(" left join korda_ven.transportadora t on t.sequencial_transportadora = r.sequencial_transportadora");
  q.SQL.Add(" left join korda_rh.funcionario a on a.id_entidade = r.id_entidade_entregador");
  q.SQL.Add(" where r.sequencial_romaneio = :sequencial_romaneio");
  q.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
  q.Open();
  Ajudante a;
  if (q.IsEmpty()) return a;
  a.razaoSocial = TextoCampo(q, "razao_social");
  a.idEntregador = TextoCampo(q, "id_entidade_entregador");
  a.cpfEntregador = rtl::Trim(TextoCampo(q, "cpf_cnpj_entregador"));
  a.nomeEntregador = TextoCampo(q, "entregador_nome");
  // A second deliverer alone is enough to set possui, although the CPF and name read above belong
  // to the first one only.
  a.possui = !a.idEntregador.empty() || !TextoCampo(q, "id_entidade_entregador2").empty();
  return a;
}

// Gathers the header values of the trip. The inner joins drop a manifest without carrier or
// company, and a cancelled one ('C') is filtered out; a null situation counts as 'A' and passes.
// In those cases existe keeps its default, which CorpoViagem turns into an exception.
TF_IntegracaoMonitoramentoViagens::ViagemTrafegus TF_IntegracaoMonitoramentoViagens::LeViagemTrafegus() {
  db::TQuery q("Data_Base");
  q.SQL.Add("select r.sequencial_romaneio, pa.codigo_pgr_padrao, t.cnpj, t.razao_social,");
  q.SQL.Add(" (select count(*) from korda_mat.nota_saida n join korda_fin.cliente c on c.codigo_cliente = n.codigo_cliente");
  q.SQL.Add("   where n.sequencial_romaneio = r.sequencial_romaneio and c.uf <> e.uf) outros_estados,");
  q.SQL.Add(" (select count(*) from korda_mat.nota_saida n where n.sequencial_romaneio = r.sequencial_romaneio) notas,");
  q.SQL.Add(" (select round(sum(nvl(n.valor_total, 0)), 2) from korda_mat.nota_saida n");
  q.SQL.Add("   where n.sequencial_romaneio = r.sequencial_romaneio) valor");
  q.SQL.Add(" from korda_ven.romaneio r");
  q.SQL.Add(" join korda_ven.transportadora t on t.sequencial_transportadora = r.sequencial_transportadora");
  q.SQL.Add(" join korda_fis.empresa e on e.codigo_empresa = r.codigo_empresa");
  q.SQL.Add(" left join korda_ven.parametros pa on pa.codigo_empresa = r.codigo_empresa");
  q.SQL.Add(" where r.sequencial_romaneio = :sequencial_romaneio and nvl(r.situacao, 'A') <> 'C'");
  // The same company code is bound to both parameters, so code 0 switches the company filter off
  // and any other code must match the manifest's own.
  q.SQL.Add(" and (r.codigo_empresa = :codigo_empresa or :qualquer = 0)");
  q.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
  q.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
  q.ParamByName("qualquer").SetAsInteger(vCodigoEmpresa);
  q.Open();
  ViagemTrafegus v;
  // A manifest that exists but has no outgoing invoice is treated like one that was not found.
  // Past this line the sum of the invoices has at least one row to add up.
  if (q.IsEmpty() || q.FieldByName("notas")->AsInteger() == 0) return v;
  v.existe = true;
  v.codigoExterno = Inteiro(q.FieldByName("sequencial_romaneio")->AsFloat());
  // One invoice to a customer outside the company's state is enough for "2". With five invoices,
  // four inside and one outside, the count is 1 and the whole trip goes as "2"; with none outside
  // it is "1".
  v.ttra = q.FieldByName("outros_estados")->AsInteger() > 0 ? "2" : "1";
  v.pgr = rtl::Trim(TextoCampo(q, "codigo_pgr_padrao"));
  v.documentoTransportador = SoDigitos(TextoCampo(q, "cnpj"));
  v.razaoSocial = TextoCampo(q, "razao_social");
  v.valorCarga = Valor(q.FieldByName("valor")->AsFloat());
  return v;
}

// Lists the active transport documents of one customer on this manifest, each with its invoices
// nested inside. The limit counts documents, not invoices, and 0 means no limit. Rows (10, 501),
// (10, 502), (11, 503) give two entries with limit 0, and with limit 1 a single entry that still
// holds 501 and 502.
json TF_IntegracaoMonitoramentoViagens::Conhecimentos(const std::string& codigoCliente, size_t limite) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select c.id_cte, c.numero_documento, c.valor_prestacao_servico_total, n.nota_saida, n.sequencial_pedido,");
  q.SQL.Add(" n.valor_total from korda_fis.cte c");
  q.SQL.Add(" join korda_mat.nota_saida n on n.sequencial_nota_saida = c.sequencial_nota_saida");
  q.SQL.Add(" where n.sequencial_romaneio = :sequencial_romaneio and c.situacao = 'A' and n.codigo_cliente = :cliente");
  // The grouping below compares each row only with the one before it, so the rows of one id_cte
  // must come together. Without this order a document could be opened twice.
  q.SQL.Add(" order by c.id_cte, n.nota_saida");
  q.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
  q.ParamByName("cliente").SetAsString(codigoCliente);
  q.Open();
  json conhecimentos = json::array();
  std::string atual;
  for (; !q.Eof(); q.Next()) {
    const std::string id = TextoCampo(q, "id_cte");
    if (id != atual) {
      // Tested only when a new document starts, so the last document allowed has already received
      // all its invoices when the loop ends.
      if (limite && conhecimentos.size() == limite) break;
      atual = id;
      conhecimentos.push_back({{"vlco_numero", Inteiro(q.FieldByName("numero_documento")->AsFloat())},
                               {"vlco_valor", Valor(q.FieldByName("valor_prestacao_servico_total")->AsFloat())},
                               {"notas_fiscais", json::array()}});
    }
    // Relies on the block above having opened an entry: atual starts empty, so the first id read
    // differs from it and back() has something to return.
    conhecimentos.back()["notas_fiscais"].push_back(
        {{"vnfi_numero", Inteiro(q.FieldByName("nota_saida")->AsFloat())},
         {"vnfi_pedido", Inteiro(q.FieldByName("sequencial_pedido")->AsFloat())},
         {"vnfi_valor", Valor(q.FieldByName("valor_total")->AsFloat())}});
  }
  return conhecimentos;
}

// Builds the whole insertion body as text. It reads the plate, the driver's CPF and the polyline
// from romaneio_, so CarregaDadosRomaneio has to run before it, as InserirViagem does. Header,
// origin and deliveries come from separate queries, and a missing trip or an unknown city raises
// before anything is sent.
std::string TF_IntegracaoMonitoramentoViagens::CorpoViagem() {
  const ViagemTrafegus v = LeViagemTrafegus();
  if (!v.existe) throw rtl::Exception("Romaneio " + Manifesto() + " sem transportador ou sem notas fiscais");
  json viagem{{"viag_codigo_externo", v.codigoExterno},
              {"viag_ttra_codigo", v.ttra},
              {"viag_pgpg_codigo", v.pgr},
              {"documento_transportador", v.documentoTransportador},
              {"viag_valor_carga", v.valorCarga}};
  // json::array fixes the outer list. Braces alone around a name and a value would be read by the
  // library as an object, not as a list with one object.
  viagem["veiculos"] = json::array({json{{"placa", romaneio_.placaVeiculo}}});
  viagem["motoristas"] = json::array({json{{"cpf_moto", romaneio_.cpfCnpjMotorista}}});
  const rtl::TDateTime agora = Relogio();
  // Start and end derive from a single clock reading. Read at 08:00, the trip is planned from
  // 08:10 (600 seconds later) to 08:00 of the next day.
  viagem["viag_previsao_inicio"] = rtl::DateToISO8601(rtl::IncSecond(agora, 600), false);
  viagem["viag_previsao_fim"] = rtl::DateToISO8601(rtl::IncHour(agora, 24), false);
  viagem["coordenadas"] = romaneio_.polyline;
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("select e.nome_fantasia, e.endereco, e.cep, e.numero, e.bairro, e.cidade, e.uf,");
    // The origin's coordinates are taken from customer records that carry the company's own
    // registration number. max() reduces several such records to one value, as a subquery in the
    // select list may return only one row.
    q.SQL.Add(" (select max(c.latitude) from korda_fin.cliente c where c.cgc = e.cgc) refe_latitude,");
    q.SQL.Add(" (select max(c.longitude) from korda_fin.cliente c where c.cgc = e.cgc) refe_longitude");
    q.SQL.Add(" from korda_fis.empresa e where e.codigo_empresa = :codigo_empresa");
    q.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
    q.Open();
    viagem["origem"] = Local(TextoCampo(q, "nome_fantasia"), TextoCampo(q, "endereco"), TextoCampo(q, "cep"),
                             TextoCampo(q, "numero"), TextoCampo(q, "bairro"), TextoCampo(q, "cidade"),
                             TextoCampo(q, "uf"), TextoCampo(q, "refe_latitude"), TextoCampo(q, "refe_longitude"));
  }
  // The destinations of the manifest's orders by loading order; the lowest is the last delivery. An
  // order goes to its delivery place when it names one, else to its customer (the remittance customer
  // when it has one); the place's city code is the one of its postal code, else of its city's name.
  const auto doDestino = [](const char* campo) {
    // Makes one select column that takes the customer's value when the order names no delivery
    // place and the place's value otherwise. For "uf" it yields max(case when ... then c.uf else
    // le.uf end) uf, with a trailing comma because more columns follow. max() is there only to
    // satisfy the grouping.
    return std::string(" max(case when le.sequencial_local_entrega is null then c.") + campo + " else le." + campo +
           " end) " + campo + ",";
  };
  db::TQuery q("Data_Base");
  q.SQL.Add("select max(p.codigo_cliente) codigo_cliente, max(le.sequencial_local_entrega) sequencial_local_entrega,");
  q.SQL.Add(" max(nvl(c.nome_fantasia, c.razao_social)) nome_fantasia,");
  for (const char* campo : {"endereco", "numero", "bairro", "uf", "cep", "latitude", "longitude"})
    q.SQL.Add(doDestino(campo));
  q.SQL.Add(" max(case when le.sequencial_local_entrega is null then c.codigo_municipio_ibge");
  q.SQL.Add("     else nvl(to_char(cil.codigo_municipio_ibge), to_char(cin.codigo_municipio_ibge)) end)");
  q.SQL.Add("   codigo_municipio_ibge,");
  // An order without a loading order counts as 0 and so sorts before the numbered ones. Places
  // with lowest orders 3, 1 and none come out as none, 1, 3, and the one without a number becomes
  // the destination.
  q.SQL.Add(" min(nvl(p.ordem_carregamento, 0)) ordem");
  q.SQL.Add(" from korda_ven.pedido p");
  q.SQL.Add(" join korda_fin.cliente c on c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)");
  q.SQL.Add(" left join korda_fin.local_entrega le on le.sequencial_local_entrega = p.sequencial_local_entrega");
  q.SQL.Add(" left join korda_fin.cep cpl on replace(cpl.cep, '-', '') = replace(le.cep, '-', '')");
  q.SQL.Add(" left join korda_fin.cidade cil on cil.codigo_cidade = cpl.codigo_cidade");
  q.SQL.Add(" left join korda_fin.cidade cin on upper(cin.nome) = upper(le.cidade) and cin.uf = le.uf");
  q.SQL.Add(" where p.sequencial_romaneio = :sequencial_romaneio");
  // A stop whose state is null is handled as 'EX', and both are left out of the trip.
  q.SQL.Add(" and nvl(case when le.sequencial_local_entrega is null then c.uf else le.uf end, 'EX') <> 'EX'");
  // One stop per delivery place, or per customer when there is no place. The 'C' prefix keeps the
  // two number ranges apart: customer 15 becomes "C15" and cannot merge with delivery place 15.
  q.SQL.Add(" group by nvl(to_char(p.sequencial_local_entrega), 'C' || to_char(c.codigo_cliente))");
  // Ties in the loading order are settled by column 2 (delivery place) and then column 1
  // (customer), so the choice of the final destination doesn't depend on how the database happens
  // to return the rows.
  q.SQL.Add(" order by ordem, 2, 1");
  q.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
  q.Open();
  json locais = json::array();
  json destino;
  // Every row goes into locais. The first one is also the destination, so the last delivery
  // appears twice in the body.
  for (bool primeiro = true; !q.Eof(); q.Next(), primeiro = false) {
    const std::string rua = TextoCampo(q, "endereco"), numero = TextoCampo(q, "numero");
    std::string endereco = rua + "," + numero;
    if (Caracteres(endereco) > 50) {
      // The number is kept whole and the street gives way. With a street of 60 characters and the
      // number "1234", resto is 5, the street is cut to 45, and 45 + 1 + 4 makes 50. The test
      // against 50 keeps the unsigned subtraction from wrapping when the number alone fills the
      // limit.
      const size_t resto = Caracteres(numero) + 1;
      endereco = Primeiros(rua, resto < 50 ? 50 - resto : 0) + "," + numero;
    }
    // Reads the query's current row through the captured reference, so it must be called before
    // q.Next(). Only the street line varies between its two uses.
    auto local = [&](const std::string& logradouro) {
      return Local(NomeFantasia(TextoCampo(q, "nome_fantasia")), logradouro, SoDigitos(TextoCampo(q, "cep")), numero,
                   Primeiros(TextoCampo(q, "bairro"), 30), TextoCampo(q, "codigo_municipio_ibge"),
                   TextoCampo(q, "uf"), Primeiros(TextoCampo(q, "latitude"), 10),
                   Primeiros(TextoCampo(q, "longitude"), 10));
    };
    const std::string cliente = TextoCampo(q, "codigo_cliente");
    // A place whose city is not known here would reach the platform without its city: not sent.
    if (!q.FieldByName("sequencial_local_entrega")->IsNull() && TextoCampo(q, "codigo_municipio_ibge").empty())
      throw rtl::Exception("Local de entrega " + TextoCampo(q, "sequencial_local_entrega") +
                           " sem código IBGE do município (CEP e cidade não cadastrados); a viagem não foi enviada.");
    json entrega = local(endereco);
    // The member is added only when there are documents; a stop without them goes without the key,
    // not with an empty list.
    if (json c = Conhecimentos(cliente, 0); !c.empty()) entrega["conhecimentos"] = c;
    locais.push_back(entrega);
    if (primeiro) {
      // Unlike its entry in locais, the destination carries the street alone, uncut and without
      // the number, and at most one transport document.
      destino = local(rua);
      if (json c = Conhecimentos(cliente, 1); !c.empty()) destino["conhecimentos"] = c;
    }
  }
  viagem["locais"] = locais;
  // destino is still null when no order qualified; an empty object is sent in its place so that
  // the member is never null.
  viagem["destino"] = destino.is_null() ? json::object() : destino;
  return json{{"viagem", json::array({viagem})}}.dump(2);
}

// Stores the platform's code on our own record. The carrier (3) returns at once, as no column is
// written for it. Drivers and assistants are both employees and share one column, found by
// idEntidade, while the vehicle is found by the code held in romaneio_.
void TF_IntegracaoMonitoramentoViagens::GuardaCodigo(int qual, const std::string& idEntidade,
                                                     const std::string& codigo) {
  if (qual > 2) return;
  db::TQuery q("Data_Base");
  if (qual == 0) {
    q.SQL.Add("update korda_fro.equipamento set id_integracao_trafegus = :codigo where codigo_equipamento = :chave");
    q.ParamByName("chave").SetAsFloat(romaneio_.codigoVeiculo);
  } else {
    q.SQL.Add("update korda_rh.funcionario set id_motorista_trafegus = :codigo where id_entidade = :chave");
    q.ParamByName("chave").SetAsString(idEntidade);
  }
  q.ParamByName("codigo").SetAsString(codigo);
  q.ExecSQL();
}

// qual: 0 vehicle, 1 driver, 2 assistant, 3 carrier.
bool TF_IntegracaoMonitoramentoViagens::BuscaTrafegus(double AIdAPI, const std::string& ARecurso, int qual) {
  static const char* const inicio[] = {"Buscando veículo", "Buscando motorista", "Buscando Ajudante",
                                       "Buscando Transportador"};
  static const char* const falha[] = {"Atenção! Falha na Busca de Veículo - ", "Atenção! Falha na Busca de Motorista - ",
                                      "Atenção! Falha na Busca do Ajudante - ",
                                      "Atenção! Falha na Busca do Transportador - "};
  const Ajudante ajudante = LeAjudante();
  // Only the carrier's document comes from the trip data, so the other kinds are spared this
  // query.
  const ViagemTrafegus viagem = qual == 3 ? LeViagemTrafegus() : ViagemTrafegus{};
  exibirLog(inicio[qual], ui::clBlack);
  const auto& reg = VerificaRegistro(AIdAPI, ARecurso, ARecurso);
  std::string documento, identificador, chave, idPessoa;
  switch (qual) {
    case 0:
      documento = romaneio_.placaVeiculo;
      identificador = "BuscarVeiculo Placa: " + documento;
      chave = Manifesto();
      break;
    case 1:
      documento = romaneio_.cpfCnpjMotorista;
      identificador = "BuscarMotorista Romaneio: " + Manifesto();
      // idPessoa is filled for driver and assistant alone, because GuardaCodigo uses it as the
      // employee key. For the others it stays empty and goes unread.
      chave = idPessoa = Inteiro(romaneio_.idEntidadeMotorista);
      break;
    case 2:
      documento = ajudante.cpfEntregador;
      identificador = "BuscarAjudante Romaneio:" + Manifesto();
      chave = idPessoa = ajudante.idEntregador;
      break;
    default:
      documento = viagem.documentoTransportador;
      identificador = "BuscarTransportador Romaneio: " + Manifesto();
      chave = documento;
  }
  std::string codigo;
  try {
    // The document is appended directly to the registered resource, so that address must end
    // exactly where the value belongs. Encoding keeps characters such as a slash or a space from
    // changing the path.
    Executa(net::TRESTRequestMethod::rmGET, reg.recurso + net::UrlEncode(documento), "{}");
    if (qual == 0) integracoes::VerificaStatusHTTP(restResponse.StatusCode);
    ExigeObjeto(restResponse.Content);
    // The vehicle has its status checked before the body, the others after it. When an answer is
    // bad in both respects, the check that runs first decides which failure text is logged.
    if (qual != 0) integracoes::VerificaStatusHTTP(restResponse.StatusCode);
    if (restResponse.StatusCode >= 500) throw rtl::Exception("Falha de Comunicação");
    // The assistant's row is written as soon as the answer is accepted, so it exists even when no
    // code is found. The other kinds are logged further down, only once found.
    if (qual == 2)
      GravaLogIntegracao(ARecurso, 2, identificador, restResponse.Content, "{}", chave, restResponse.StatusCode,
                         AIdAPI);
    codigo = getCamposJsonString(restResponse.Content, "codigo");
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    // The assistant doesn't touch vMsgRetorno, here or on success, so the outcome already reported
    // for the rest of the chain survives.
    if (qual != 2) vMsgRetorno = "Falha";
    Pendente(ARecurso, qual < 2 ? "" : "{}", identificador, falha[qual] + Detalhe(e));
    throw;
  }
  if (codigo.empty()) {
    static const char* const naoAchou[] = {"Veículo não encontrado, iniciando inclusão do veículo",
                                           "Motorista não encontrado, iniciando inclusão do motorista",
                                           "Ajudante não encontrado, iniciando inclusão do ajudante",
                                           "Transportador não encontrado, iniciando inclusão do transportador"};
    exibirLog(naoAchou[qual], qual < 2 ? ui::clBlack : ui::clGreen);
    static const char* const recursoEnvio[] = {"EnviarVeiculo", "EnviarMotorista", "EnviarAjudante",
                                               "EnviarTransportador"};
    const bool enviado = EnviaTrafegus(AIdAPI, recursoEnvio[qual], qual);
    // EnviaTrafegus also returns true when the platform refuses the record. A caller that needs to
    // know about a refusal has to look at vErro, not at this result.
    return qual == 0 ? enviado : true;
  }
  vStatusCode = restResponse.StatusCode;
  if (qual != 2) vMsgRetorno = "Sucesso";
  if (qual != 2)
    GravaLogIntegracao(ARecurso, 2, identificador, restResponse.Content, "", chave, vStatusCode, AIdAPI);
  static const char* const achou[] = {"Veículo encontrado, iniciando atualização do veículo",
                                      "Motorista encontrado, iniciando atualização do motorista",
                                      "Ajudante encontrado, iniciando atualização do ajudante",
                                      "Transportador encontrado"};
  exibirLog(achou[qual], qual == 2 ? ui::clBlack : ui::clGreen);
  GuardaCodigo(qual, idPessoa, codigo);
  return true;
}

// Common registration for the four kinds, also reached from BuscaTrafegus when nothing was found.
// There are three ways out: a code in the answer is stored and logged as success, an answer
// without one is a refusal that returns true, and a failed request or unreadable answer is made
// pending and ends in rtl::Abort.
bool TF_IntegracaoMonitoramentoViagens::EnviaTrafegus(double AIdAPI, const std::string& ARecurso, int qual) {
  static const char* const inicio[] = {"Enviando veículo", "Enviando Motorista", "Enviando ajudante",
                                       "Enviando Transportador"};
  static const char* const membro[] = {"codigo_veiculo", "codigo_motorista", "codigo_embarcador",
                                       "codigo_transportador"};
  static const char* const sucesso[] = {"Veículo enviado com sucesso!", "Motorista enviado com sucesso!",
                                        "Ajudante enviado com sucesso!", "Transportador enviado com sucesso!"};
  static const char* const falha[] = {
      "Atenção! Falha no Envio de Veículo - ", "Atenção! Falha no Envio do Motorista - ",
      "Atenção! Falha no Envio do Ajudante - ", "Atenção! Falha no Envio do Transportador - "};
  const Ajudante ajudante = LeAjudante();
  const ViagemTrafegus viagem = qual == 3 ? LeViagemTrafegus() : ViagemTrafegus{};
  if (qual != 2) vMsgRetorno.clear();
  exibirLog(inicio[qual], ui::clBlack);
  const auto& reg = VerificaRegistro(AIdAPI, ARecurso, ARecurso);
  json corpo;
  std::string identificador, chave, idPessoa;
  switch (qual) {
    case 0:
      // The nested braces give a list with one object: the library turns a group of pairs into an
      // object when each pair starts with a string.
      corpo = {{"veiculo", json::array({{{"placa", romaneio_.placaVeiculo}, {"tipo_veiculo", romaneio_.tipoRodado}}})}};
      identificador = "EnviarVeiculo Placa: " + romaneio_.placaVeiculo;
      chave = Manifesto();
      break;
    case 1:
      corpo = {{"motorista",
                json::array({{{"cpf_motorista", romaneio_.cpfCnpjMotorista}, {"nome", romaneio_.nome}}})}};
      identificador = "EnviarMotorista Romaneio: " + Manifesto();
      chave = idPessoa = Inteiro(romaneio_.idEntidadeMotorista);
      break;
    case 2:
      corpo = {{"ajudante",
                json::array({{{"cpf_ajudante", ajudante.cpfEntregador}, {"nome", ajudante.nomeEntregador}}})}};
      identificador = "EnviarAjudante Romaneio: " + Manifesto();
      chave = idPessoa = ajudante.idEntregador;
      break;
    default:
      corpo = {{"transportador", json::array({{{"documento_transportador", viagem.documentoTransportador},
                                                {"tipo_pessoa", "pjur"},
                                                {"nome", viagem.razaoSocial},
                                                {"razao_social", viagem.razaoSocial}}})}};
      identificador = "EnviarTransportador Romaneio: " + Manifesto();
      chave = viagem.documentoTransportador;
  }
  const std::string envio = corpo.dump();
  std::string codigo, erro;
  try {
    Executa(net::TRESTRequestMethod::rmPOST, reg.recurso, envio);
    ExigeObjeto(restResponse.Content);
    if (qual == 2)
      GravaLogIntegracao(ARecurso, 0, identificador, restResponse.Content, envio, chave, restResponse.StatusCode,
                         AIdAPI);
    // Success needs both a 2xx status and the member named for this kind. A 200 without it, or a
    // 400 that carries it, leaves codigo empty and is treated as a refusal.
    codigo = restResponse.StatusCode >= 200 && restResponse.StatusCode <= 299
                 ? getCamposJsonString(restResponse.Content, membro[qual])
                 : std::string();
    if (codigo.empty()) {
      if (qual < 2) {
        // Parsing with exceptions switched off yields a discarded value for bad text, which fails
        // is_object(), so erro just stays empty. For the driver an error member that isn't a list
        // is raised and takes the failure path below.
        json j = json::parse(restResponse.Content, nullptr, false);
        if (j.is_object() && j.contains("error")) {
          if (qual == 1 && !j["error"].is_array()) throw rtl::Exception("error não é uma lista");
          erro = j["error"].dump();
        }
      } else {
        erro = getCamposJsonString(restResponse.Content, "error");
      }
    }
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    if (qual != 2) vMsgRetorno = "Falha";
    Pendente(ARecurso, envio, identificador, falha[qual] + Detalhe(e));
    // Pendente has already recorded the failure, so the chain is ended by Abort and not by passing
    // the original exception on, as the search does.
    rtl::Abort();
  }
  if (codigo.empty()) {
    // Refused: the chain stops (except for the assistant) and the refusal is logged as pending.
    exibirLog("Falha! " + erro, ui::clRed);
    if (qual != 2) {
      vErro = true;
      vMsgRetorno = "Falha";
    }
    // The row gets 999 and not the HTTP status, since a refusal may well arrive with a 200 and
    // would then look like a success. vStatusCode is left as it was.
    GravaLogIntegracao(ARecurso, 0, identificador, restResponse.Content, envio, chave, 999, AIdAPI);
    return true;
  }
  vStatusCode = restResponse.StatusCode;
  if (qual != 2) vMsgRetorno = "Sucesso";
  GuardaCodigo(qual, idPessoa, codigo);
  // The assistant was already logged inside the try, so a second row for the same answer is
  // avoided.
  if (qual != 2) GravaLogIntegracao(ARecurso, 0, identificador, restResponse.Content, envio, chave, vStatusCode, AIdAPI);
  exibirLog(sucesso[qual], ui::clGreen);
  return true;
}

// This and the wrappers below only fix the kind number and share one signature. The logic lives in
// BuscaTrafegus and EnviaTrafegus, where a change affects all four kinds.
bool TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso) {
  return BuscaTrafegus(AIdAPI, ARecurso, 0);
}
bool TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso) {
  return EnviaTrafegus(AIdAPI, ARecurso, 0);
}
bool TF_IntegracaoMonitoramentoViagens::BuscarMotorista(double AIdAPI, const std::string& ARecurso) {
  return BuscaTrafegus(AIdAPI, ARecurso, 1);
}
bool TF_IntegracaoMonitoramentoViagens::EnviarMotorista(double AIdAPI, const std::string& ARecurso) {
  return EnviaTrafegus(AIdAPI, ARecurso, 1);
}
bool TF_IntegracaoMonitoramentoViagens::BuscarAjudante(double AIdAPI, const std::string& ARecurso) {
  return BuscaTrafegus(AIdAPI, ARecurso, 2);
}
bool TF_IntegracaoMonitoramentoViagens::EnviarAjudante(double AIdAPI, const std::string& ARecurso) {
  return EnviaTrafegus(AIdAPI, ARecurso, 2);
}
bool TF_IntegracaoMonitoramentoViagens::BuscarTransportador(double AIdAPI, const std::string& ARecurso) {
  return BuscaTrafegus(AIdAPI, ARecurso, 3);
}
bool TF_IntegracaoMonitoramentoViagens::EnviarTransportador(double AIdAPI, const std::string& ARecurso) {
  return EnviaTrafegus(AIdAPI, ARecurso, 3);
}

// Looks for a trip already held under the given external code and returns its platform code, or an
// empty string for every other outcome, errors included. The request overwrites restResponse, so a
// caller that still needs the earlier answer must keep a copy.
std::string TF_IntegracaoMonitoramentoViagens::LocalizaViagemTrafegus(double AIdAPI, const std::string& codigoExterno) {
  const auto reg = integracoes::AbreParametrosIntegracao(AIdAPI, "BuscarViagem");
  if (!reg || reg->usuario.empty() || reg->senha.empty()) {
    // Without the look-up a trip the platform kept cannot be linked: the user is told which resource
    // the registry lacks (the insertion's own failure follows).
    exibirLog("Atenção, recurso BuscarViagem não parametrizado na API " + Inteiro(AIdAPI) +
                  ", verifique no console de Integração.",
              ui::clRed);
    return "";
  }
  try {
    Executa(net::TRESTRequestMethod::rmGET, reg->recurso + net::UrlEncode(codigoExterno), "{}");
    if (restResponse.StatusCode < 200 || restResponse.StatusCode > 299) return "";
    ExigeObjeto(restResponse.Content);
    // Only the trip of this manifest: the platform's external code must be the one sent.
    const std::string externo = getCamposJsonString(restResponse.Content, "viag_codigo_externo");
    // An answer that doesn't state its external code is accepted; one that states another is not.
    // For manifest 700, an answer naming 701 gives an empty result.
    if (!externo.empty() && externo != codigoExterno) return "";
    return getCamposJsonString(restResponse.Content, "cod_viagem");
  } catch (const std::exception&) {
    // Swallowed on purpose of the contract: the caller is already dealing with an insertion that
    // failed, and that failure is the one to be reported.
    return "";
  }
}

bool TF_IntegracaoMonitoramentoViagens::InserirViagem(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Viagem", ui::clBlack);
  const auto& reg = VerificaRegistro(AIdAPI, ARecurso, ARecurso);
  const std::string url = reg.recurso;
  // Must come before CorpoViagem, which reads romaneio_. Both run outside the try, so a manifest
  // that cannot form a body raises to the caller without a request and without a pending entry.
  CarregaDadosRomaneio();
  const std::string corpo = CorpoViagem();
  const std::string identificador = "InserirViagem Romaneio: " + Manifesto();
  vMsgRetorno.clear();
  json mensagens;
  std::string codigo;
  // The trip is kept by the platform even when its answer was lost, and a second insertion of the
  // manifest is refused (with a 4xx status or a 200 without the code): a lost or refused answer is
  // settled by the trip found under the manifest's external code.
  const auto localizada = [&]() {
    // Keeps the insertion's answer while the look-up reuses restResponse. When nothing is found it
    // is put back, so the failure is logged with its own status and content; when a trip is found,
    // the look-up's answer stays and is the one logged as success.
    const net::TRESTResponse resposta = restResponse;
    codigo = LocalizaViagemTrafegus(AIdAPI, Manifesto());
    if (codigo.empty()) {
      restResponse = resposta;
      return false;
    }
    exibirLog("Viagem já cadastrada na plataforma com o código " + codigo + ", vinculada ao romaneio", ui::clHighlight);
    return true;
  };
  try {
    Executa(net::TRESTRequestMethod::rmPOST, url, corpo);
    const json j = json::parse(restResponse.Content);
    if (!j.is_object()) throw rtl::Exception("Resposta não é um objeto JSON: " + restResponse.Content);
    // The messages are picked up before the status is checked, because that check may leave the
    // block. A refusal that explains itself is then logged with the platform's own words and not
    // with the exception's text.
    if (j.contains("mensagem") && j["mensagem"].is_array()) mensagens = j["mensagem"];
    else if (j.contains("error") && j["error"].is_array()) mensagens = j["error"];
    integracoes::VerificaStatusHTTP(restResponse.StatusCode);
    if (restResponse.StatusCode >= 500) throw rtl::Exception("Falha de Comunicação");
    codigo = getCamposJsonString(restResponse.Content, "cod_viagem");
  } catch (const std::exception& e) {
    // When the trip is found, the exception ends here and control goes on below with codigo
    // filled. Otherwise the failure is recorded and rethrown.
    if (!localizada()) {
      vStatusCode = restResponse.StatusCode;
      vMsgRetorno = "Falha";
      Pendente(ARecurso, corpo, identificador,
               "Atenção! Falha no Envio de Viagem - " + (mensagens.is_null() ? Detalhe(e) : mensagens.dump()));
      throw;
    }
  }
  // Covers the answer that parsed well but brought no code. After the catch above codigo is
  // already filled, so the short-circuit prevents a second look-up.
  if (codigo.empty() && !localizada()) {
    exibirLog(mensagens.is_null() ? "" : mensagens.dump(), ui::clRed);
    vErro = true;
    vMsgRetorno = "Falha";
    GravaLogIntegracao(ARecurso, 0, identificador, restResponse.Content, corpo, Manifesto(), 999, AIdAPI);
    return true;
  }
  vStatusCode = restResponse.StatusCode;
  double id = 0;
  const std::string digitos = SoDigitos(codigo);
  // Only the digits of the code are converted, so "0123" becomes 123. With no digits from_chars
  // fails and leaves id at its initial 0.
  std::from_chars(digitos.data(), digitos.data() + digitos.size(), id);
  // Records the trip as inserted (1) together with its platform id. StatusViagem later moves the
  // state to 2 or 3 and needs that id for its address.
  GravaStatus(1, id);
  exibirLog("Viagem enviado com sucesso!", ui::clGreen);
  vMsgRetorno = "Sucesso";
  vViagemFaturada = true;
  GravaLogIntegracao(ARecurso, 0, identificador, restResponse.Content, corpo, Manifesto(), vStatusCode, AIdAPI);
  return true;
}

// Activates or cancels an inserted trip with the same request and a different body. The two differ
// on failure: activation aborts the chain, whereas cancelling records the failure and returns
// false, leaving the decision to the caller.
bool TF_IntegracaoMonitoramentoViagens::StatusViagem(double AIdAPI, const std::string& ARecurso, bool cancela) {
  exibirLog(cancela ? "CancelarViagem" : "Efetivando Viagem", ui::clBlack);
  const auto& reg = VerificaRegistro(AIdAPI, ARecurso, cancela ? "CancelarViagem" : ARecurso);
  CarregaDadosRomaneio();
  // The id comes from romaneio_, hence the reload just before. A resource
  // "viagem/:id_viagem/status" with trip 812 becomes "viagem/812/status".
  const std::string url = rtl::StringReplace(reg.recurso, ":id_viagem",
                                             net::UrlEncode(Inteiro(romaneio_.idViagemTrafegus)), rtl::rfReplaceAll);
  // These are the platform's state numbers and not the ones given to GravaStatus: activating sends
  // 1 and stores 2, cancelling sends 2 and stores 3.
  const std::string corpo = cancela ? " {\"status_viagem\": {\"id_novo_status\": 2}}"
                                    : " {\"status_viagem\": {\"id_novo_status\": 1}}";
  const std::string identificador = cancela ? "Cancelamento viagem" : "Efetivando viagem";
  if (!cancela) vMsgRetorno.clear();
  try {
    Executa(net::TRESTRequestMethod::rmPUT, url, corpo);
    ExigeObjeto(restResponse.Content);
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    if (!cancela) {
      vMsgRetorno = "Falha";
      Pendente(ARecurso, corpo, "Efetivando viagem Pendente", "Atenção! Falha na efetivação da viagem - " + Detalhe(e));
      rtl::Abort();
    }
    Pendente(ARecurso, corpo, "Cancelamento viagem Pendente",
             "Atenção! Falha no cancelamento da viagem - " + Detalhe(e) + ", verique no console de integração");
    GravaLogIntegracao(ARecurso, 0, vIdentificador, Detalhe(e), corpo, Manifesto(), vStatusCode, AIdAPI);
    return false;
  }
  vStatusCode = restResponse.StatusCode;
  // Only 201 counts as done. Even a 200 leaves the stored state unchanged, and the method still
  // returns true, so true doesn't prove that the state moved.
  if (vStatusCode != 201) {
    // Not taken: the state stays. The activation's row keeps the answer's status; the cancel writes none.
    exibirLog(restResponse.Content, ui::clRed);
    if (!cancela) {
      vMsgRetorno = "Falha";
      GravaLogIntegracao(ARecurso, 0, identificador, restResponse.Content, corpo, Manifesto(), vStatusCode, AIdAPI);
    }
    return true;
  }
  GravaStatus(cancela ? 3 : 2);
  if (cancela) {
    exibirLog("Viagem Cancelada com sucesso!", ui::clGreen);
  } else {
    exibirLog("Viagem Efetivada com sucesso!", ui::clGreen);
    vMsgRetorno = "Sucesso";
  }
  GravaLogIntegracao(ARecurso, 0, identificador, restResponse.Content, corpo, Manifesto(), vStatusCode, AIdAPI);
  return true;
}

bool TF_IntegracaoMonitoramentoViagens::AtualizarViagem(double AIdAPI, const std::string& ARecurso) {
  return StatusViagem(AIdAPI, ARecurso, false);
}

bool TF_IntegracaoMonitoramentoViagens::CancelarViagem(double AIdAPI, const std::string& ARecurso) {
  return StatusViagem(AIdAPI, ARecurso, true);
}
