// The NF-e event list against the loopback document server.
#include <gtest/gtest.h>

#include <filesystem>

#include "edoc/events/U_Consultar_Eventos_NFe.h"
#include "erpdb/Fixture.h"
#include "fiscalkit/foundation/Segredos.h"
#include "tests/edoc/events/Modal.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "peers/GestorEdocPeer.h"

namespace {

using U_Consultar_Eventos_NFe::TF_Consultar_Eventos_NFe;

// Digits 7 to 20 of this 44-digit key are 12345678000195, the CNPJ that the lookup test registers
// with the server, and the whole key opens the exported file name.
const char* const kChave = "50261212345678000195550010000001231000001234";

TEST(EventosNFe, ServerLinesDropEmptyFieldsAndKeepQuotedDelimiters) {
  // An empty server field is dropped: the fields after it move up one place.
  auto e = U_Consultar_Eventos_NFe::LerEventoServidor(
      "1001|2026-12-18T08:00:00-04:00|CCE||135|Evento registrado|<![CDATA[<a b=\"1|2\"/>]]>|", '|');
  // With the empty fourth field dropped, six fields remain and fill the members in order, so "135"
  // lands in protocolo instead of the member after it.
  EXPECT_EQ(e.handle, 1001);
  EXPECT_EQ(e.tipo, "CCE");
  EXPECT_EQ(e.protocolo, "135");
  EXPECT_EQ(e.situacao, "Evento registrado");
  // Motive keeps its CDATA wrapper because the unwrapping belongs to the XML position, as the full
  // line below shows.
  EXPECT_EQ(e.motivo, "<![CDATA[<a b=\"1|2\"/>]]>");
  // A line that runs out of fields before the XML is accepted and leaves xml empty.
  EXPECT_EQ(e.xml, "");
  // A full line: the delimiter inside quotes does not split the XML.
  e = U_Consultar_Eventos_NFe::LerEventoServidor("1002|2026-12-18|CCE|1352|135|ok|<![CDATA[<a b='1|2'/>]]>", '|');
  EXPECT_EQ(e.protocolo, "1352");
  EXPECT_EQ(e.motivo, "ok");
  // All seven fields are present here, so the CDATA text reaches the XML position and is stored
  // without its wrapper.
  EXPECT_EQ(e.xml, "<a b='1|2'/>");
  // Leading and doubled delimiters give no field, the quotes stay part of the field they protect,
  // and the line break before "d" is removed.
  EXPECT_EQ(GestorEdoc::ExtrairCampos("||a||\"b|c\"|\r\nd|", '|'), (std::vector<std::string>{"a", "\"b|c\"", "d"}));
  // The field count is right here; the handle "x" is what cannot be read, since it must be a
  // number.
  EXPECT_THROW(U_Consultar_Eventos_NFe::LerEventoServidor("x|2026-12-18|CCE|1|135|m|<x/>|", '|'),
               GestorEdoc::EGestorEdoc);
  // Dropping the leading empty field moves the date into the handle's place, so a missing handle
  // is refused instead of being read as zero.
  EXPECT_THROW(U_Consultar_Eventos_NFe::LerEventoServidor("|2026-12-18|CCE", '|'), GestorEdoc::EGestorEdoc);
}

TEST(EventosNFe, ServerEventsAreKeptOnceAcrossLookups) {
  erpdb::Fixture db;
  peers::GestorEdocPeer peer;
  peer.CadastraEmpresa("12345678000195", {"GX", "xml", "pwx"});
  db.Exec({"INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, XML_HOST, XML_PORTA, XML_GRUPO, XML_USUARIO, "
           "XML_SENHA, EDOC_DELIMITADOR) VALUES (1, 'M', '127.0.0.1', " + peer.Porta() + ", 'GX', 'xml', '" +
               vizGov::SegredoGuardado("pwx") + "', '|')",
           "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO, TIPO_DOCUMENTO) "
           "VALUES (900, 1, '" + std::string(kChave) + "', 'A', 1)"});
  // The two events share key, time, protocol and status and differ in type and XML. Telling events
  // apart by protocol alone would lose one of them and break the count of two below.
  for (const char* tipo : {"CCE", "CANCELAMENTO"}) {
    peers::GestorEdocPeer::Evento e;
    e.chave = kChave;
    e.tipo = tipo;
    e.dataHora = "2026-12-18T08:00:00-04:00";
    e.protocolo = "135260000000123";
    e.situacao = "135";
    e.motivo = "Evento registrado";
    e.xml = std::string("<procEventoNFe><tipo>") + tipo + "</tipo></procEventoNFe>";
    peer.CadastraEvento(e);
  }
  // The second lookup receives the same two events again; the table must still hold two rows
  // afterwards, not four.
  for (int vez = 0; vez < 2; ++vez)
    eventos_teste::RodaModal<TF_Consultar_Eventos_NFe>(
        "click B_Imprime\nexpect-disabled B_Imprime\n", [](TF_Consultar_Eventos_NFe& f) { f.ConsultaEventosNFe(900); });
  auto linhas = db.Rows("SELECT HANDLE_EDOC, TIPO, XML, TO_CHAR(DATA_HORA, 'DD/MM/YYYY') FROM "
                        "KORDA_NFE.NOTA_FISCAL_EVENTOS ORDER BY ID_NOTA_FISCAL_EVENTOS");
  // An assertion, because the checks below index both rows.
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(rtl::VarToStr(linhas[0][1]), "CCE");
  EXPECT_EQ(rtl::VarToStr(linhas[1][2]), "<procEventoNFe><tipo>CANCELAMENTO</tipo></procEventoNFe>");
  EXPECT_EQ(rtl::VarToStr(linhas[0][3]), "18/12/2026");
  // The password is kept protected in the parameters and goes out in clear only in the cookie.
  EXPECT_EQ(peer.Cookies().back(), "EdocAPIWeb=cnpj=12345678000195&grupo=GX&usuario=xml&senha=pwx;");

  // The header shows the invoice with its authorisation and cancellation; the ticks choose which
  // events' XML is saved and never reach the database.
  db.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = 123, VALOR_TOTAL = 1234567.5, FORMA_EMISSAO = 1, "
           "PROTOCOLO = '150260000000777', DATA_AUTORIZACAO = TO_DATE('17/12/2026 09:30:05', 'DD/MM/YYYY HH24:MI:SS'), "
           "USUARIO_CRIACAO = 'ANA', PROTOCOLO_CANCELAMENTO = '135260000000999', "
           "DATA_CANCELAMENTO = TO_DATE('18/12/2026 10:00:00', 'DD/MM/YYYY HH24:MI:SS'), USUARIO_CANCELAMENTO = 'BIA'"});
  TempDir pasta;
  std::string cabecalho, marcas;
  // From unticked rows, ticking row 2 gives "[ ][x]" and inverting gives "[x][ ]", so the export
  // should write the first event, the CCE, and nothing else.
  eventos_teste::RodaModal<TF_Consultar_Eventos_NFe>(
      "tick cxGrid1 2\nclick b_InverterSelecao\nclick B_Exportar\nchoose-folder " + pasta.Path() +
          "\nexpect-contains \"Arquivos salvos na pasta selecionada.\"\nanswer Não\n",
      [&](TF_Consultar_Eventos_NFe& f) {
        // The controls are read after this call returns, so they show the form as the script left
        // it, with the ticks already inverted.
        f.ConsultaEventosNFe(900);
        for (const char* c : {"txtTIPO", "txtNUMERO_DOCUMENTO", "txtVALOR_TOTAL", "txtMODO", "txtPROTOCOLO",
                              "txtUSUARIO_CRIACAO", "txtPROTOCOLO_CANCELAMENTO", "txtUSUARIO_CANCELAMENTO"})
          cabecalho += f.Find<ui::TControl>(c)->DisplayValue() + ";";
        auto* grade = f.cxGrid1;
        for (int i = 0; i < grade->RowCount(); ++i) marcas += grade->CellText(i, grade->Columns(0));
        // The server sent 08:00:00-04:00, but the event is kept by its date, so the grid shows
        // midnight.
        EXPECT_EQ(grade->CellText(0, grade->ColumnByField("DATA_HORA")), "18/12/2026 00:00:00");
      });
  // The form of issue is compared with the database function's own text for code 1, so rewording
  // it there does not break the test. Protocol and date are joined by " - ", and 1234567.5 is
  // shown as 1.234.567,50.
  EXPECT_EQ(cabecalho, "Saída;123;1.234.567,50;" + db.Scalar("SELECT KORDA_NFE.DESCRICAO_FORMA_EMISSAO(1) FROM DUAL").AsString() +
                           ";150260000000777 - 17/12/2026 09:30:05;ANA;135260000000999 - 18/12/2026 10:00:00;BIA;");
  EXPECT_EQ(marcas, "[x][ ]");
  std::vector<std::string> salvos;
  // Directory order is unspecified, which does not matter while exactly one file is expected.
  for (const auto& e : std::filesystem::directory_iterator(pasta.Path())) salvos.push_back(e.path().filename());
  ASSERT_EQ(salvos.size(), 1u);
  EXPECT_EQ(salvos[0], std::string(kChave) + "_CCE_1.xml");
}

}  // namespace
