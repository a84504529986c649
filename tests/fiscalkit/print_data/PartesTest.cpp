// The parties of the DANFE and DANFCE data (emitter, recipient, delivery place): the rows both
// families print alike, and where each family reads them its own way, one row per difference.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fiscalkit/print_data/TvizNFCeDanfceDados.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "platform/data/Field.h"
#include "tests/fiscalkit/print_data/Amostras.h"

using namespace vizPrintData;
using namespace danfeteste;

namespace {

// The note with its emit, dest and entrega groups replaced by the ones given (right after ide).
std::string ComPartes(std::string nota, const std::string& aPartes) {
  for (const std::string tag : {"emit", "dest", "entrega"}) {
    const size_t a = nota.find("<" + tag + ">");
    if (a == std::string::npos) continue;
    const size_t b = nota.find("</" + tag + ">", a);
    nota.erase(a, b + tag.size() + 3 - a);
  }
  const size_t ide = nota.find("</ide>") + 6;
  return nota.insert(ide, aPartes);
}

// The field of the "Dados" row; "-" when the family's table has no such field.
std::string Campo(data::TClientDataSet* aDados, const std::string& aCampo) {
  aDados->First();
  data::TField* f = aDados->FindField(aCampo);
  return f ? f->AsString() : "-";
}

struct Lidos {
  std::unique_ptr<TvizNFeDanfeDados> danfe = CriarDanfeDados(vizNFeUtils::vm60);
  TvizNFCeDanfceDados60 danfce;
  explicit Lidos(const std::string& aPartes) {
    danfe->ValidarRegrasNegocio = false;
    danfe->Xml = ComPartes(Amostra(), aPartes);
    danfe->PopulaDataSet();
    danfce.Xml = ComPartes(Ler(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfce_com_qrcode.xml"), aPartes);
    danfce.PopulaDataSet("");
  }
};

const std::string kEmitente =
    "<emit><CNPJ>33657677000156</CNPJ><xNome>FRIGORIFICO A &amp; B</xNome><xFant>FRIGO AB</xFant>"
    "<enderEmit><xLgr>RUA UM</xLgr><nro>10</nro><xCpl>GALPAO 2</xCpl><xBairro>CENTRO</xBairro><cMun>2927408</cMun>"
    "<xMun>SALVADOR</xMun><UF>BA</UF><CEP>40000000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>"
    "<fone>7133334444</fone></enderEmit><IE>123456789</IE><IEST>987654321</IEST><IM>5555</IM><CRT>3</CRT></emit>";

}  // namespace

TEST(PartesImpressao, EachFamilyReadsItsParties) {
  const std::string destinatario =
      "<dest><CPF>12345678909</CPF><xNome>JOAO DA SILVA</xNome><enderDest><xLgr>AV DOIS</xLgr><nro>200</nro>"
      "<xBairro>BARRA</xBairro><cMun>2927408</cMun><xMun>SALVADOR</xMun><UF>BA</UF><CEP>40140000</CEP>"
      "<cPais>1058</cPais><xPais>BRASIL</xPais><fone>71999998888</fone></enderDest><indIEDest>9</indIEDest>"
      "<email>joao@example.com</email></dest>";
  struct Caso {
    std::string partes, campo, danfe, danfce;
  } casos[] = {
      // Printed alike.
      {kEmitente, "EmitNome", "FRIGORIFICO A & B", "FRIGORIFICO A & B"},
      {kEmitente, "EmitCNPJ", "33657677000156", "33657677000156"},
      {kEmitente, "EmitEnd", "RUA UM, 10", "RUA UM, 10"},
      {kEmitente, "EmitComplemento", "GALPAO 2", "GALPAO 2"},
      {kEmitente, "EmitIEST", "987654321", "987654321"},
      {kEmitente + destinatario, "DestCNPJ", "12345678909", "12345678909"},
      {kEmitente + destinatario, "DestEnd", "AV DOIS, 200", "AV DOIS, 200"},
      {kEmitente + destinatario, "DestEmail", "joao@example.com", "joao@example.com"},
      {kEmitente + destinatario + "<entrega><CNPJ>11222333000181</CNPJ><xLgr>RUA TRES</xLgr><nro>3</nro></entrega>",
       "EntCNPJ", "11222333000181", "11222333000181"},
      // The DANFE's own rows: the tax regime and the recipient's IE indicator.
      {kEmitente, "EmitCRT", "3", "-"},
      {kEmitente + destinatario, "DestIndIE", "9", "-"},
      // The DANFCE's own row: the recipient's country code.
      {kEmitente + destinatario, "DestPaisCod", "-", "1058"},
      // The DANFE prints a person's CPF as the emitter's and the delivery place's document; the
      // DANFCE their CNPJ only.
      {Trocar(kEmitente, "<CNPJ>33657677000156</CNPJ>", "<CPF>12345678909</CPF>"), "EmitCNPJ", "12345678909", ""},
      {kEmitente + "<entrega><CPF>12345678909</CPF><xLgr>RUA TRES</xLgr></entrega>", "EntCNPJ", "12345678909", ""},
      // A foreigner's id goes before the documents on the DANFE, after them on the DANFCE.
      {kEmitente +
           Trocar(destinatario, "<CPF>12345678909</CPF>", "<CPF>12345678909</CPF><idEstrangeiro>X9</idEstrangeiro>"),
       "DestCNPJ", "X9", "12345678909"},
      // A note without a recipient: the DANFE still prints the address separator, the DANFCE nothing.
      {kEmitente, "DestEnd", ", ", ""},
  };
  for (const auto& c : casos) {
    Lidos l(c.partes);
    EXPECT_EQ(Campo(l.danfe->DataSet("Dados"), c.campo), c.danfe) << "DANFE " << c.campo;
    EXPECT_EQ(Campo(l.danfce.DataSet("Dados"), c.campo), c.danfce) << "DANFCE " << c.campo;
  }
}
