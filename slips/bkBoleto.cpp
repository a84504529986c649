/*
 * Draws, fills and outputs a bank payment slip in four parts: delivery receipt, payer's receipt,
 * registration slip and compensation slip. MontaDefinicao lays out each of the four forms as
 * report bands in code, and DefinicaoBoleto hands out copies of them. PreencherBoleto then finds
 * the controls by name and writes the title's values into them, so the names built while drawing
 * and those looked up while filling must agree. The filled report goes to a PDF file, a printer,
 * the screen or a PNG image. The logo folder is the one setting shared between calls; it sits
 * behind a mutex.
 */
#include "slips/bkBoleto.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/report/Image.h"
#include "platform/report/OutputDevice.h"
#include "platform/report/Printers.h"
#include "platform/report/PrintJobs.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkBancos.h"
#include "slips/bkCobCodBar.h"
#include "slips/bkCobranca.h"
#include "slips/bkFuncoes.h"

namespace bkCobranca {
namespace {

using report::Align;
using report::Band;
using report::Element;
using report::ElementKind;

// The forms are drawn in screen pixels (96 per inch); the report engine works in millimetres.
constexpr double kPx = 25.4 / 96.0;
// Character heights in pixels of the design, as points.
constexpr double Pt(double px) { return px * 0.75; }

// Edit masks for FormataMascaraBoleto: a CPF is grouped 3-3-3-2 digits and a CNPJ 2-3-3-4-2.
// DocumentoMascarado picks between them by the person's registration type.
const char* const kCpf = "!000\\.000\\.000\\-00;0; ";
const char* const kCnpj = "!00\\.000\\.000\\/0000\\-00;0; ";

// Name of a control of parts 2 to 4: no suffix in part 2, "2" in part 3, "3" in part 4.
std::string N(const std::string& base, int parte) {
  return parte == 2 ? base : base + std::to_string(parte - 1);
}

// Builds the controls of one part, in form pixels.
class Desenho {
 public:
  explicit Desenho(Band& b) : b_(b) {}
  // Positions come in as form pixels and are stored in millimetres, the font height as points: the
  // default 11 px becomes 8.25 pt. The returned reference points into the band's vector, so finish
  // with it before adding another control, because a later push_back may move the elements.
  Element& Texto(const std::string& nome, double x, double y, double w, double h, const std::string& texto,
                 double px = 11, bool negrito = false, Align al = Align::Left) {
    Element e;
    e.kind = ElementKind::Text;
    e.name = nome;
    e.x = x * kPx;
    e.y = y * kPx;
    e.width = w * kPx;
    e.height = h * kPx;
    e.text = texto;
    e.font.size = Pt(px);
    e.font.bold = negrito;
    e.align = al;
    b_.elements.push_back(std::move(e));
    return b_.elements.back();
  }
  // A box caption: 8 px in the box's top left corner.
  Element& Legenda(double x, double y, double w, const std::string& texto, const std::string& nome = "") {
    return Texto(nome, x + 2, y + 1, w - 3, 9, texto, 8);
  }
  // A height of 0 gives a horizontal rule and a width of 0 a vertical one. The thickness is stored
  // as given, without the pixel conversion that the other measures get.
  void Linha(double x, double y, double w, double h, double espessura = 0.2) {
    Element e;
    e.kind = ElementKind::Line;
    e.x = x * kPx;
    e.y = y * kPx;
    e.width = w * kPx;
    e.height = h * kPx;
    e.lineWidth = espessura;
    b_.elements.push_back(std::move(e));
  }
  // Only the place and the symbology are set here. The content is the element's text, which
  // PreencherBoleto writes later.
  Element& Codigo(const std::string& nome, report::Symbology s, double x, double y, double w, double h) {
    Element e;
    e.kind = ElementKind::Barcode;
    e.name = nome;
    e.symbology = s;
    e.x = x * kPx;
    e.y = y * kPx;
    e.width = w * kPx;
    e.height = h * kPx;
    b_.elements.push_back(std::move(e));
    return b_.elements.back();
  }
  // The dotted cut line across the page.
  void Corte(double y) {
    // Dashes of 3 px start every 6 px from 0 to 714, which makes 120 separate line elements for
    // each cut.
    for (double x = 0; x < 716; x += 6) Linha(x, y, 3, 0, 0.15);
  }

 private:
  Band& b_;
};

// The height is converted to millimetres here, so callers stay in form pixels throughout.
Band NovaBanda(report::BandKind tipo, const std::string& nome, double alturaPx) {
  Band b;
  b.kind = tipo;
  b.name = nome;
  b.height = alturaPx * kPx;
  return b;
}

// Part 1: the delivery receipt.
Band ParteEntrega() {
  // The band name is how PreencherBoleto finds this part to show or hide it. Controls with an
  // empty name are fixed print; the named ones are filled from the title.
  Band b = NovaBanda(report::BandKind::Title, "QRBandComprovanteEntrega", 187);
  Desenho d(b);
  d.Texto("txtNomeBancoEntrega", 4, 2, 131, 33, "", 13, true, Align::Center).wordWrap = true;
  d.Linha(137, 0, 0, 37);
  d.Texto("txtCodigoBancoEntrega", 141, 4, 84, 30, "000-0", 21, true, Align::Center);
  d.Linha(227, 0, 0, 37);
  d.Texto("", 229, 14, 481, 20, "Comprovante de Entrega", 15, false, Align::Right);
  for (double y : {37, 61, 84, 109, 134, 160}) d.Linha(0, y, 716, 0);
  d.Linha(300, 37, 0, 72);
  d.Linha(443, 37, 0, 97);
  d.Legenda(0, 37, 300, "Beneficiário");
  d.Texto("txtNomeCedenteEntrega", 3, 48, 294, 12, "", 9);
  d.Legenda(300, 37, 143, "Agência/Código Beneficiário");
  d.Texto("txtAgenciaCodigoCedenteEntrega", 304, 48, 135, 12, "", 9);
  d.Legenda(443, 37, 273, "Motivos de não entrega(para uso da empresa entregadora)");
  const char* motivos[3][3] = {{"(  ) Mudou-se", "(  ) Recusado", "(  ) Desconhecido"},
                               {"(  ) Ausente", "(  ) Não Procurado", "(  ) Endereço insuficiente"},
                               {"(  ) Não existe n. indicado", "(  ) Falecido", "(  ) Outros(anotar no verso)"}};
  // The table is indexed column first: motivos[2][1], "Falecido", lands in the third column and
  // second row, at x = 446 + 180 = 626 and y = 52 + 18 = 70.
  for (int c = 0; c < 3; ++c)
    for (int l = 0; l < 3; ++l) d.Texto("", 446 + c * 90, 52 + l * 18, 90, 10, motivos[c][l], 7);
  d.Legenda(0, 61, 300, "Pagador");
  d.Texto("txtSacadoNomeEntrega", 3, 72, 291, 12, "", 9);
  d.Legenda(300, 61, 143, "Nosso Número");
  d.Texto("txtNossoNumeroEntrega", 304, 72, 137, 12, "", 9);
  d.Legenda(0, 84, 85, "Vencimento");
  d.Texto("txtDataVencimentoEntrega", 3, 96, 80, 12, "", 9);
  d.Linha(85, 84, 0, 25);
  d.Legenda(85, 84, 118, "N. do Documento");
  d.Texto("txtNumeroDocumentoEntrega", 87, 96, 113, 12, "", 9);
  d.Linha(203, 84, 0, 25);
  d.Legenda(203, 84, 97, "Espécie Moeda");
  d.Texto("txtEspecieMoedaEntrega", 206, 96, 63, 12, "R$", 9, false, Align::Center);
  d.Legenda(300, 84, 143, "Valor do Documento");
  d.Texto("txtValorDocumentoEntrega", 304, 96, 134, 12, "", 9);
  // Six edges delimit five boxes, so box i runs from marcos[i] to marcos[i + 1]. The first box
  // gets no divider because it starts at the form's left edge.
  const double marcos[] = {0, 142, 231, 439, 529, 716};
  const char* recebi[] = {"Recebi(emos) o bloqueto", "Data", "Assinatura", "Data", "Entregador"};
  for (int i = 0; i < 5; ++i) {
    if (i > 0) d.Linha(marcos[i], 109, 0, 25);
    d.Legenda(marcos[i], 109, marcos[i + 1] - marcos[i], recebi[i]);
  }
  // This caption has a name, unlike its neighbours, because CaixaDoBanco rewrites it according to
  // the bank.
  d.Legenda(0, 134, 616, "Local de Pagamento", "lblLocalPagamentoEntrega");
  d.Texto("txtLocalPagamentoEntrega", 3, 145, 613, 12, "", 9);
  d.Linha(617, 134, 0, 26);
  d.Legenda(617, 134, 99, "Data Processamento");
  d.Texto("txtDataProcessamentoEntrega", 619, 145, 90, 12, "", 9);
  d.Corte(173);
  return b;
}

// Parts 2 (payer's receipt), 3 (registration slip) and 4 (compensation slip).
Band ParteFicha(TbkFormaBoleto forma, int parte) {
  // One routine draws three parts in four variants, so a coordinate changed here moves in all of
  // them unless it sits behind one of these flags or a test on the part.
  const bool f104 = forma == TbkFormaBoleto::Boleto104, f021 = forma == TbkFormaBoleto::Boleto021;
  const bool cnr = forma == TbkFormaBoleto::BoletoSemRegistro;
  // Indexed by part number; the two blanks stand for parts 0 and 1, which are not drawn here.
  const char* nomes[] = {"", "", "QRSubDetail1", "QRFichaRegistro", "bandDetalhe"};
  // The height has to reach past the cut line drawn near the end of the part: the standard part 2
  // is 367 px high with its cut at 343, and part 3 is 339 px high with its cut at 333.
  double altura = parte == 2 ? (cnr ? 388 : f104 ? 390 : 367) : parte == 3 ? 339 : (f104 ? 380 : 378);
  Band b = NovaBanda(parte == 4 ? report::BandKind::Summary : report::BandKind::Detail, nomes[parte], altura);
  Desenho d(b);
  const std::string benef = cnr ? "Cedente" : "Beneficiário";
  const std::string pagador = cnr ? "Sacado" : "Pagador";
  // Header: bank box, bank-code box, the part's heading.
  d.Texto(N("txtNomeBanco", parte), 2, 4, 131, 28, "", 13, true, Align::Center).wordWrap = true;
  d.Linha(135, 0, 0, 35);
  d.Texto(N("txtCodigoBanco", parte), 136, 3, 84, 30, "000-0", 24, true, Align::Center);
  d.Linha(220, 0, 0, 35);
  if (parte == 2 && f104) {
    d.Texto("", 581, 0, 125, 14, "Recibo do Pagador", 12, false, Align::Right);
    d.Texto("txtLinhaDigitavel4", 224, 16, 481, 18, "", 13, false, Align::Center);
  } else if (parte == 2 && cnr) {
    d.Texto("", 225, 12, 285, 20, "CNR - COBRANÇA NÃO REGISTRADA", 16);
    d.Texto("", 406, 12, 296, 20, "Recibo do Sacado", 16, false, Align::Right);
  } else if (parte == 2) {
    // These three controls share the same strip of the header. PreencherBoleto leaves visible
    // either this large heading alone or the typeable line with the small heading above it.
    d.Texto("lblReciboSacado", 224, 14, 481, 20, "Recibo do Pagador", 15, false, Align::Right);
    d.Texto("txtLinhaDigitavel", 224, 14, 481, 20, "", 13, false, Align::Right);
    d.Texto("lblReciboPagador", 224, 0, 481, 13, "Recibo do Pagador", 13, false, Align::Right);
  } else if (parte == 3) {
    d.Texto("lblFichaCaixa", 224, 12, 481, 22, "Ficha de Registro", 16, false, Align::Right);
  } else {
    d.Texto("txtLinhaDigitavel3", 224, 12, 481, 22, "", 13, true, Align::Center);
  }
  const double dy = cnr ? 30 : 0;  // the unregistered form has two beneficiary address lines more
  // Grid.
  for (double y : {35.0, 59.0, 84 + dy, 108 + dy, 132 + dy, 252 + dy, 309 + dy}) d.Linha(0, y, 716, 0);
  for (double y : {156.0, 180.0, 204.0, 228.0}) d.Linha(512, y + dy, 204, 0);
  // The vertical rule runs from 35 down to 309 + dy, the last horizontal rule, so its height must
  // grow with dy as well.
  d.Linha(512, 35, 0, 274 + dy);
  // Place of payment and due date.
  d.Legenda(0, 36, 510, f104 ? "Local de Pagamento"
                               : "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)",
            N("lblLocalPagamento", parte));
  d.Texto(N("txtLocalPagamento", parte), 8, 46, 502, 12, "");
  if (cnr) {
    d.Linha(600, 35, 0, 24);
    d.Legenda(512, 36, 88, "Parcela");
    d.Texto(N("txtParcela", parte), 519, 45, 78, 13, "", 12, true, Align::Center);
    d.Legenda(600, 36, 116, "Vencimento");
    d.Texto(N("txtDataVencimento", parte), 615, 45, 98, 13, "", 12, true, Align::Center);
  } else {
    d.Legenda(512, 36, 204, "Vencimento");
    d.Texto(N("txtDataVencimento", parte), 515, 45, 197, 13, "", 12, true, Align::Right);
  }
  // Beneficiary.
  d.Legenda(0, 59, cnr ? 510 : 46, benef, N("lblNomeCedente", parte));
  // On forms with an address line, the position given here is only a start: PreencherBoleto moves
  // the name depending on whether the title has an address to print.
  d.Texto(N("txtNomeCedente", parte), cnr ? 8 : 48, cnr ? 70 : 61, cnr ? 502 : 460, 11, cnr ? "NOME DO CEDENTE" : "");
  if (cnr) {
    if (parte == 2) {
      d.Texto("txtCedenteRuaNumeroComplementoBairro", 8, 86, 475, 11, "");
      d.Texto("txtCedenteCEPEstado", 8, 100, 475, 11, "");
    }
    d.Legenda(512, 59, 204, "Agência/Código Cedente");
    d.Legenda(512, 84, 204, "Para Uso do Banco", "lbUsoBanco");
  } else {
    d.Texto(N("txtEnderecoCedente", parte), 2, 74, 507, 8, "", 7);
    d.Legenda(512, 59, 204, parte == 2 ? "Agência/Código Beneficiario" : "Agência/Código Beneficiário");
  }
  d.Texto(N("txtAgenciaCodigoCedente", parte), 515, 69, 197, 13, "", 11, false, Align::Right);
  // Document row.
  const double r1 = 84 + dy, r2 = 108 + dy, r3 = 132 + dy, r4 = 252 + dy;
  // One box of a row: its left and right edges in pixels, its caption, the base name of its
  // control before N adds the part's suffix, and the text it shows until it is filled.
  struct Caixa {
    double x0, x1;
    std::string legenda, controle, padrao;
  };
  const std::vector<Caixa> docs = {
      {0, f104 ? 101.0 : 120.0, cnr ? "Data de Emissão" : "Data do Documento", "txtDataDocumento", ""},
      {f104 ? 113.0 : 120.0, 230, "Número do Documento", "txtNumeroDocumento", ""},
      {230, 309, "Espécie Doc.", "txtEspecieDocumento", ""},
      {309, 380, "Aceite", "txtAceite", ""},
      {380, 512, "Data do Processamento", "txtDataProcessamento", ""}};
  // The row of bank-use boxes differs by form, and only the standard and 021 layout has a CIP box.
  // In part 3 that control is spelled "txtCip", so its full name is "txtCip2", and the filling
  // code looks for exactly that spelling.
  std::vector<Caixa> usos;
  if (f104)
    usos = {{0, 110, "Uso do Banco", "txtUsoBanco", ""},    {110, 170, "Carteira", "txtCarteira", ""},
            {170, 230, "Espécie Moeda", "txtEspecieMoeda", "R$"}, {230, 380, "Quantidade Moeda ", "txtQuantidadeMoeda", ""},
            {380, 512, "xValor", "txtValorMoeda", ""}};
  else if (cnr)
    usos = {{0, 129, "Uso do Banco", "txtUsoBanco", ""},    {129, 181, "Carteira", "txtCarteira", ""},
            {181, 230, "Espécie", "txtEspecieMoeda", "R$"}, {230, 380, "Quantidade", "txtQuantidadeMoeda", ""},
            {380, 512, "Valor", "txtValorMoeda", ""}};
  else
    usos = {{0, 96, "Uso do Banco", "txtUsoBanco", ""},
            {96, 126, "CIP", parte == 3 ? "txtCip" : "txtCIP", ""},
            {126, 179, "Carteira", "txtCarteira", ""},
            {179, 230, "Espécie", "txtEspecieMoeda", "R$"},
            {230, 380, "Quantidade", "txtQuantidadeMoeda", ""},
            {380, 512, "Valor", "txtValorMoeda", ""}};
  // Draws a row of boxes 24 px high, each with its caption on top and a centred value 11 px below
  // the row's top. A box starting at 0 gets no divider, since that is the form's edge.
  auto fila = [&](const std::vector<Caixa>& caixas, double y) {
    for (const Caixa& c : caixas) {
      if (c.x0 > 0) d.Linha(c.x0, y, 0, 24);
      d.Legenda(c.x0, y, c.x1 - c.x0, c.legenda);
      d.Texto(N(c.controle, parte), c.x0 + 2, y + 11, c.x1 - c.x0 - 4, 12, c.padrao, 11, false, Align::Center);
    }
  };
  fila(docs, r1);
  fila(usos, r2);
  d.Legenda(512, r1, 204, "Nosso Número");
  d.Texto(N("txtNossoNumero", parte), 515, r1 + 11, 197, 12, "", 11, false, Align::Right);
  d.Legenda(512, r2, 204, "(=) Valor do Documento");
  d.Texto(N("txtValorDocumento", parte), 515, r2 + 10, 197, 13, "", 12, true, Align::Right);
  // Instructions, the PIX code and the value boxes.
  const std::string instrucoes =
      cnr ? "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do cedente.)"
          : "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)";
  d.Legenda(0, r3, 510, instrucoes, N("lblInstrucoes", parte));
  // The reference is used up on the next line, before another control is added to the band and
  // could invalidate it. The 021 form gets a shorter memo, 96 px instead of 105, to leave room for
  // the key line below it.
  Element& memo = d.Texto(N("txtInstrucoes", parte), 7, r3 + 12, f104 ? 500 : 502, f021 ? 96 : 105, "", f104 ? 8 : 9);
  memo.wordWrap = true;
  // The suffix is the part number less one in every part, so the names end in 1, 2 and 3. N would
  // leave part 2 without a suffix, which is why it is not used here.
  if (f021) d.Texto("txtChaveASBACE" + std::to_string(parte - 1), 5, r3 + 108, 504, 10, "", 8, true);
  // The QR code starts hidden and is switched on while filling, once the title is known to have a
  // PIX code. The control exists on the standard form alone, so other forms must not look it up.
  if (forma == TbkFormaBoleto::Boleto)
    d.Codigo(N("ImgQRCode", parte), report::Symbology::QrCode, 381, r3 + 8, 123, 97).visible = false;
  const char* valores[][2] = {
      {f104 ? "(-) Desconto" : "(-) Desconto/Abatimento", "txtValorDescontoAbatimento"},
      {f104 ? "(-) Outras Deduções/Abatimentos" : "(-) Outras Deduções", "txtValorDescontoAbatimentoB"},
      {f104 ? "(+) Mora/Multa/Juros" : "(+) Mora/Multa", "txtValorMoraMulta"},
      {"(+) Outros Acréscimos", "txtValorMoraMultaB"},
      {"(=) Valor Cobrado", "txtValorCobrado"}};
  // The five value boxes stack at 24 px steps beside the instructions. Only the second and fourth
  // captions get names, because those are the two that PreencherBoleto may blank.
  for (int i = 0; i < 5; ++i) {
    const double y = r3 + 24 * i;
    const std::string rot = i == 1 ? "lblOutrasDeducoes" : i == 3 ? "lblOutrosAcrescimos" : "";
    d.Legenda(512, y, 204, valores[i][0], rot.empty() ? "" : N(rot, parte));
    d.Texto(N(valores[i][1], parte), 515, y + 10, 197, 12, "", 11, false, Align::Right);
  }
  // Payer and guarantor.
  d.Legenda(0, r4, 512, pagador, N("lblSacado", parte));
  d.Texto(N("txtSacadoNome", parte), 32, r4 + 4, 475, 11, cnr ? "NOME DO SACADO" : "");
  d.Texto(N("txtSacadoRuaNumeroComplemento", parte), 32, r4 + 18, 475, 11, "");
  d.Texto(N("txtSacadoCEPBairroCidadeEstado", parte), 32, r4 + 32, 475, 11, "");
  d.Legenda(512, r4, 204, cnr ? "CPF/CNPJ do Sacado" : "CPF/CNPJ do Pagador");
  d.Texto(N("txtSacadoCPFCGC", parte), 528, r4 + 10, 181, 12, "");
  d.Linha(512, r4 + 30, 204, 0);
  d.Legenda(512, r4 + 31, 204, "Código de Baixa");
  d.Texto(N("txtCodigoBaixa", parte), 515, r4 + 42, 197, 12, "", 11, false, Align::Right);
  // The registration slip has no guarantor line, so these three names do not exist for part 3 and
  // looking them up there would throw.
  if (parte != 3) {
    d.Texto(N("lblSacadoAvalista", parte), 2, r4 + 46, 70, 10, "Sacador / Avalista ", 8);
    d.Texto(N("txtSacadoAvalistaNome", parte), 70, r4 + 46, 306, 10, "", 8, true);
    d.Texto(N("txtSacadoAvalistaCPFCGC", parte), 381, r4 + 46, 121, 10, "", 8, true);
  }
  const double r5 = 309 + dy;
  d.Texto("", 515, r5 + 1, 200, 10, parte == 4 ? "Autenticação mecânica - Ficha de Compensação" : "Autenticação mecânica",
          8);
  if (parte == 2) {
    d.Texto("", 8, r5 + 2, 500, 10, "Recebimento através do cheque núm." + std::string(29, ' ') + "do banco", 8);
    d.Texto("", 8, r5 + 12, 500, 10, "Esta quitação só terá validade após o pagamento do cheque pelo", 8);
    d.Texto("", 8, r5 + 22, 500, 10, cnr ? "banco sacado." : "banco pagador.", 8);
    if (f104) {
      Element& sac = d.Texto("QRMemo1", 43, 343, 633, 36,
                             "SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)\n"
                             "Para pessoas com deficiência auditiva ou de fala: 0800 726 2492\n"
                             "Ouvidoria: 0800 725 7474    www.caixa.gov.br",
                             9, false, Align::Center);
      sac.wordWrap = true;
    }
    // The cut falls at 380 px on the 104 form, below its extra memo, at 383 on the unregistered
    // form and at 343 on the others. Part 4 is the last and has no cut.
    d.Corte(f104 || cnr ? (f104 ? 380 : 383) : 343);
  } else if (parte == 3) {
    d.Corte(333);
  } else {
    d.Codigo("imgCodigoBarras3", report::Symbology::Interleaved2of5, f104 ? 21 : 0, r5 + 7, f104 ? 413 : cnr ? 389 : 415,
             f104 ? 50 : 49);
  }
  return b;
}

// The settings are fixed to Brazilian ones and built once, so the printed date does not follow the
// locale of the machine.
std::string Data(rtl::TDateTime d) {
  static const rtl::TFormatSettings fs = rtl::TFormatSettings::Brazilian();
  return rtl::FormatDateTime("dd/mm/yyyy", d, fs);
}
// Prints two decimals with thousands grouping, so 1234.5 comes out as 1.234,50 on any machine.
std::string Valor(rtl::Currency v) {
  static const rtl::TFormatSettings fs = rtl::TFormatSettings::Brazilian();
  return rtl::FormatCurr("#,##0.00", v, fs);
}
std::string Maiusculas(std::string_view s) { return rtl::AnsiUpperCase(s); }

// The form's controls, found by name; a control the form lacks is a fault of the form.
class Controles {
 public:
  explicit Controles(report::Report& r) : r_(r) {}
  Element& operator[](const std::string& nome) {
    Element* e = r_.FindElement(nome);
    // A wrong name stops the filling with an exception that names the control, so a mismatch
    // between drawing and filling cannot go unnoticed as a blank box.
    if (!e) throw report::EReportError("O boleto não tem o campo " + nome);
    return *e;
  }
  void Texto(const std::string& nome, const std::string& v) { (*this)[nome].text = v; }
  Element* Talvez(const std::string& nome) { return r_.FindElement(nome); }

 private:
  report::Report& r_;
};

// Guards pastaLogotipos, which DefinePastaLogotipos may replace while another thread is filling a
// slip.
std::mutex muLogotipos;
std::string pastaLogotipos;

// The picture the installation keeps for the bank ("<code>.png", ".jpg" or ".bmp" in its logo folder);
// empty when it keeps none.
std::string LogotipoInstalado(const std::string& banco) {
  // The folder is copied under the lock and the lock released before the disk is touched, so a
  // slow read does not hold up other threads.
  std::string pasta;
  {
    std::lock_guard<std::mutex> l(muLogotipos);
    pasta = pastaLogotipos;
  }
  if (pasta.empty()) return {};
  // The first extension that exists wins: with both a .png and a .bmp in the folder, the .png is
  // used.
  for (const char* ext : {".png", ".jpg", ".bmp"}) {
    const std::filesystem::path p = std::filesystem::path(pasta) / (banco + ext);
    // With the error code passed in, a folder that cannot be read counts as having no picture
    // instead of throwing and stopping the slip.
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return rtl::LoadFileBytes(p.string());
  }
  return {};
}

// The bank's slot shows the installation's picture in place of the drawn name.
void MostraLogotipo(Element& nome, const std::string& banco) {
  std::string figura = LogotipoInstalado(banco);
  // Without a picture the element stays a text control, and the bank's name is printed as set by
  // the caller.
  if (figura.empty()) return;
  nome.kind = report::ElementKind::Image;
  nome.imageBytes = std::move(figura);
  nome.stretch = true;
  nome.text.clear();
}

// Banks whose box on the standard form is treated as a logo slot. Being listed also empties the
// label that CaixaDoBanco puts in its default heading, whether or not a picture is installed.
bool BancoComLogotipo(const std::string& b) {
  for (const char* c : {"748", "341", "653", "033", "246", "756", "707", "224", "212", "643", "329", "604", "457",
                        "094", "274", "336"})
    if (b == c) return true;
  return false;
}

// The bank box and the place-of-payment heading of one part of the standard and unregistered forms.
void CaixaDoBanco(const TbkTitulo& t, TbkFormaBoleto forma, Controles& c, int parte, const std::string& rotulo,
                  const std::string& cabecalho) {
  const std::string banco = t.Cedente.ContaBancaria.Banco.Codigo();
  const std::string corresp = t.Cedente.ContaBancaria.BancoCorrespondente;
  Element& nome = c[rotulo];
  nome.text = t.Cedente.ContaBancaria.Banco.Nome();
  // Font sizes here are in points, not form pixels, so this replaces the 9.75 pt that the 13 px of
  // the drawing gave.
  nome.font.size = 10;
  if (forma == TbkFormaBoleto::Boleto021) {
    // The part's own picture: drawn as the bank's name in the slot.
    nome.font.size = 13 * 0.75;
    MostraLogotipo(nome, banco);
    return;
  }
  if (forma == TbkFormaBoleto::Boleto104) {
    c.Texto(cabecalho, "Local de Pagamento");
    return;
  }
  std::string rotuloLido = nome.text;  // what the heading reads from the label after the bank box
  if (banco == "594") {
    nome.text = rotuloLido = "ASA";
    nome.font.size = 19;
  } else if (banco == "004") {
    nome.font.size = 8;
  } else if (forma == TbkFormaBoleto::Boleto && BancoComLogotipo(banco)) {
    // No logo ships: the slot keeps the bank's name drawn where the logo would be, and the heading
    // reads the blank label the logo covers.
    rotuloLido.clear();
    // On the delivery receipt these two banks leave the box empty, with neither name nor picture;
    // in parts 2 to 4 they are handled like the rest of the list.
    if (parte == 1 && (banco == "707" || banco == "224")) nome.text.clear();
    else MostraLogotipo(nome, banco);
  }
  // Headings with wording of their own are tested first and the general one comes last. For bank
  // 237 the short heading applies only with correspondent 229 or 707; with any other it gets the
  // general text.
  std::string h;
  if (forma == TbkFormaBoleto::Boleto104) h = "Local de Pagamento";
  else if (banco == "341") h = "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)";
  else if (banco == "399") h = "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
  else if (banco == "409") h = "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.";
  else if (banco == "001" || banco == "329" || (banco == "237" && (corresp == "229" || corresp == "707")))
    h = "Local de Pagamento";
  else h = "Local de Pagamento (Pagável preferencialmente em qualquer Agência " + rotuloLido + ")";
  c.Texto(cabecalho, h);
}

// Texts worked out once per title and then printed in several parts. All but cip pass through
// FormatarBoletoDoTitulo, which may give them the bank's own format.
struct Trabalho {
  std::string agenciaCodigo, nossoNumero, carteira, especie, usoBanco, cip;
};

// A person who is neither of the two known types gets the number as stored, with no prefix and no
// mask.
std::string DocumentoMascarado(const TbkPessoa& p) {
  switch (p.TipoInscricao) {
    case tiPessoaFisica: return "CPF: " + FormataMascaraBoleto(kCpf, p.NumeroCPFCGC);
    case tiPessoaJuridica: return "CNPJ: " + FormataMascaraBoleto(kCnpj, p.NumeroCPFCGC);
    default: return p.NumeroCPFCGC;
  }
}

}  // namespace

// Registration matters for bank 399 alone: its unregistered titles get the form of their own and
// its registered ones the standard form. Banks 104 and 021 have fixed forms, and every other bank
// falls through to the standard one.
TbkFormaBoleto FormaDoTitulo(const TbkTitulo& t) {
  const std::string& b = t.Cedente.ContaBancaria.Banco.Codigo();
  if (b == "399" && t.CobrancaRegistrada == 0) return TbkFormaBoleto::BoletoSemRegistro;
  if (b == "104") return TbkFormaBoleto::Boleto104;
  if (b == "021") return TbkFormaBoleto::Boleto021;
  return TbkFormaBoleto::Boleto;
}

namespace {

report::ReportDefinition MontaDefinicao(TbkFormaBoleto forma) {
  report::ReportDefinition def;
  // Indexed by the enum's numeric value, as is the array in DefinicaoBoleto. Reordering or
  // extending TbkFormaBoleto means changing both lists to match.
  const char* nomes[] = {"TBoleto", "TBoleto021", "TBoleto104", "TBoletoSemRegistro"};
  def.name = nomes[static_cast<int>(forma)];
  def.title = "Boleto";
  def.page.left = 10;
  def.page.right = 10;
  def.page.top = 5;
  def.page.bottom = 0;
  // Bands are added in printing order: the receipt as the title band, parts 2 and 3 as detail
  // bands, and the compensation slip as the summary.
  def.bands.push_back(ParteEntrega());
  for (int parte = 2; parte <= 4; ++parte) def.bands.push_back(ParteFicha(forma, parte));
  return def;
}

}  // namespace

report::ReportDefinition DefinicaoBoleto(TbkFormaBoleto forma) {
  // Drawn once per form; each slip fills its own copy.
  static const report::ReportDefinition formas[] = {
      MontaDefinicao(TbkFormaBoleto::Boleto), MontaDefinicao(TbkFormaBoleto::Boleto021),
      MontaDefinicao(TbkFormaBoleto::Boleto104), MontaDefinicao(TbkFormaBoleto::BoletoSemRegistro)};
  return formas[static_cast<int>(forma)];
}

// Builds the instruction lines printed in parts 2 to 4 and also returned by GerarPDF. The
// generated lines come before the title's own, except for bank 329 on the standard form, where the
// title's own come first.
std::vector<std::string> InstrucoesDoBoleto(const TbkTitulo& t, TbkFormaBoleto forma) {
  std::vector<std::string> l;
  const bool padrao = forma == TbkFormaBoleto::Boleto;
  const std::string& banco = t.Cedente.ContaBancaria.Banco.Codigo();
  const bool primeiroAsDoTitulo = padrao && banco == "329";
  if (primeiroAsDoTitulo) l.insert(l.end(), t.Instrucoes.begin(), t.Instrucoes.end());
  // The generated lines appear only when the flag is exactly 1. A date of 0 means not set and an
  // amount of zero drops its line.
  if (t.GeraObsevacaoPadraoVariaveis == 1) {
    const rtl::Currency zero{};
    if (t.DataProtesto != 0) l.push_back("Protestar em " + Data(t.DataProtesto));
    // An abatement always names a deadline: without a date of its own it uses the due date. The
    // discount and interest lines below simply leave out the date phrase instead.
    if (t.ValorAbatimento != zero)
      l.push_back("Conceder abatimento de R$ " + Valor(t.ValorAbatimento) + " para pagamento até " +
                  Data(t.DataAbatimento != 0 ? t.DataAbatimento : t.DataVencimento));
    if (t.ValorDesconto != zero)
      l.push_back("Conceder desconto de R$ " + Valor(t.ValorDesconto) +
                  (t.DataDesconto != 0 ? " para pagamento até " + Data(t.DataDesconto) : std::string()));
    if (t.ValorMoraJuros != zero)
      l.push_back("Cobrar juros de R$ " + Valor(t.ValorMoraJuros) + " por dia de atraso" +
                  (t.DataMoraJuros != 0 ? " para pagamento a partir de " + Data(t.DataMoraJuros) : std::string()));
  }
  if (!primeiroAsDoTitulo) l.insert(l.end(), t.Instrucoes.begin(), t.Instrucoes.end());
  // The correspondent's notice is added whatever the flag above says, and after all other lines.
  // The unregistered form gets the identification and the address but not the warning about paying
  // the assignor directly.
  if (std::string(t.Cedente.ContaBancaria.BancoCorrespondente) == "320" && forma != TbkFormaBoleto::Boleto021) {
    const TbkEndereco& e = t.Cedente.Endereco;
    const std::string razao = t.Cedente.RazaoSocial;
    if (forma != TbkFormaBoleto::BoletoSemRegistro)
      l.push_back("Titulo cedido fiduciariamente, não pagar diretamente a " + razao);
    l.push_back(razao + " CNPJ: " + t.Cedente.NumeroCPFCGC);
    l.push_back(std::string(e.Rua) + ", " + std::string(e.Numero) + " - " + e.CEP() + " " + std::string(e.Bairro) +
                " " + std::string(e.Cidade) + " " + e.Estado());
  }
  return l;
}

// The code printed beside the bank's name. Forms 021 and 104 leave before the exceptions, which
// replace the computed digit with a fixed one for certain banks and correspondents.
std::string CodigoBancoDaParte(const TbkTitulo& t, TbkFormaBoleto forma, int parte) {
  const std::string& banco = t.Cedente.ContaBancaria.Banco.Codigo();
  const std::string corresp = t.Cedente.ContaBancaria.BancoCorrespondente;
  const std::string comum = banco + "-" + t.Cedente.ContaBancaria.Banco.Digito();
  if (forma == TbkFormaBoleto::Boleto021 || forma == TbkFormaBoleto::Boleto104) return comum;
  if (banco == "237" && corresp == "229") return "237-2";
  // The only code that depends on the part: "094-9" on the delivery receipt of the standard form
  // and "094-1" everywhere else.
  if (banco == "094") return parte == 1 && forma == TbkFormaBoleto::Boleto ? "094-9" : "094-1";
  if (banco == "748") return "748-X";
  if (banco == "237" && corresp == "707") return "237-4";
  if (banco == "329") return "329-8";
  return comum;
}

// The report must have been built from the definition of this same form, since the controls are
// looked up by names that vary with it. The title is not const because producing the bar code can
// set its ASBACE key. An unusable Nosso Número throws before anything is written to the report.
void PreencherBoleto(TbkTitulo& t, TbkFormaBoleto forma, report::Report& form) {
  Controles c(form);
  const std::string banco = t.Cedente.ContaBancaria.Banco.Codigo();
  const std::string corresp = t.Cedente.ContaBancaria.BancoCorrespondente;
  const bool cnr = forma == TbkFormaBoleto::BoletoSemRegistro;
  const bool f021 = forma == TbkFormaBoleto::Boleto021, f104 = forma == TbkFormaBoleto::Boleto104;
  const bool padrao = forma == TbkFormaBoleto::Boleto;
  // The form is given by the caller and need not be the one FormaDoTitulo would pick: the image
  // functions put every title on the standard form. That is why this flag is tested together with
  // cnr further down.
  const bool cnr399 = banco == "399" && t.CobrancaRegistrada == 0;
  // Unregistered titles of bank 341 on the standard form print no carteira, no amounts in the
  // discount, addition and charged boxes, and no captions on two of those boxes.
  const bool sem341 = padrao && banco == "341" && t.CobrancaRegistrada == 0;
  // Working values.
  Trabalho w;
  // Agency and assignor code are joined by a slash, except for bank 399 on the standard and
  // unregistered forms, where the assignor code stands alone.
  w.agenciaCodigo = (f021 || f104) ? t.Cedente.ContaBancaria.CodigoAgencia + "/" + t.Cedente.CodigoCedente
                    : banco == "399" ? t.Cedente.CodigoCedente.str()
                                     : t.Cedente.ContaBancaria.CodigoAgencia + "/" + t.Cedente.CodigoCedente;
  // The empty test comes first so that StrToFloat is not handed an empty text. A number made only
  // of zeros, such as "000", is refused as well.
  if (t.NossoNumero.empty() || rtl::StrToFloat(t.NossoNumero, rtl::TFormatSettings::Brazilian()) == 0)
    throw rtl::Exception("Nosso Número em branco ou Inválido (" + t.NossoNumero + ")!");
  // On the unregistered 399 slip the number is printed bare, without a check digit or the bank's
  // formatting; especie and usoBanco then stay empty.
  const bool soNumero = cnr && cnr399;
  w.nossoNumero = !soNumero && t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1
                      ? t.NossoNumero + "-" + t.DigitoNossoNumero()
                      : t.NossoNumero;
  w.carteira = t.Carteira;
  w.cip = t.Cedente.ContaBancaria.CIP;
  // The texts go in with the plain values worked out above and are read back afterwards. Species
  // and bank use go in empty, so whatever is printed for them comes from this call.
  if (!soNumero) {
    TbkTextosBoleto x{w.agenciaCodigo, w.nossoNumero, w.carteira, w.especie, w.usoBanco};
    FormatarBoletoDoTitulo(t, x);
    w.agenciaCodigo = x.AgenciaCodigoCedente;
    w.nossoNumero = x.NossoNumero;
    w.carteira = x.Carteira;
    w.especie = x.EspecieDocumento;
    w.usoBanco = x.UsoBanco;
  }
  const std::vector<std::string> instrucoes = InstrucoesDoBoleto(t, forma);
  std::string juntas;
  // The line break is put before a line, not after it, so the memo does not end in an empty line.
  for (const auto& l : instrucoes) juntas += (juntas.empty() ? "" : "\n") + l;
  const std::string nomeBanco = t.Cedente.ContaBancaria.Banco.Nome();
  form.Definition().title = cnr ? "Cobrança - " + t.NumeroDocumento + " - " + nomeBanco + " - Sacado: " + t.Sacado.Nome
                                : " Cobrança - " + t.NumeroDocumento + "  " + nomeBanco + " - Sacado: " + t.Sacado.Nome;
  // The bar code first, so bank 021's ASBACE key is set before its lines are written.
  const TbkCobCodBar barras = t.CodigoBarra();
  const std::string linha = barras.LinhaDigitavel();
  const std::string hoje = Data(Agora());
  // The place of payment is printed in capitals, except for bank 409 on the standard and
  // unregistered forms, which keep it as typed.
  const std::string localPagamento =
      banco == "409" && !f021 && !f104 ? std::string(t.LocalPagamento) : Maiusculas(std::string(t.LocalPagamento));
  // The name's suffix depends on the part. Correspondent 707 is tested first and so wins over the
  // CNPJ. Form 021 carries either correspondent's suffix in part 3 only. The unregistered form
  // shows the CNPJ in parts 2 to 4 whenever there is a number, and part 1 never shows it.
  auto nomeCedente = [&](int parte) {
    std::string n = Maiusculas(t.Cedente.Nome);
    if (corresp == "707" && (!f021 || parte == 3)) return n + " / BANCO DAYCOVAL S.A";
    const bool cnpj = !t.Cedente.NumeroCPFCGC.empty() && parte > 1;
    if (cnpj && ((cnr && parte > 1) || (corresp == "637" && (!f021 || parte == 3))))
      return n + "      CNPJ: " + t.Cedente.NumeroCPFCGC;
    return n;
  };

  // Part 1: delivery receipt.
  Band* entrega = form.FindBand("QRBandComprovanteEntrega");
  // A hidden receipt is not filled at all, so its controls keep the text they were drawn with.
  entrega->visible = t.ImprimeComprovanteEntrega == aSim;
  if (entrega->visible) {
    CaixaDoBanco(t, forma, c, 1, "txtNomeBancoEntrega", "lblLocalPagamentoEntrega");
    c.Texto("txtCodigoBancoEntrega", CodigoBancoDaParte(t, forma, 1));
    c.Texto("txtLocalPagamentoEntrega", localPagamento);
    c.Texto("txtDataVencimentoEntrega", Data(t.DataVencimento));
    c.Texto("txtNomeCedenteEntrega", nomeCedente(1));
    c.Texto("txtAgenciaCodigoCedenteEntrega", w.agenciaCodigo);
    c.Texto("txtNumeroDocumentoEntrega", t.NumeroDocumento);
    c.Texto("txtDataProcessamentoEntrega", hoje);
    c.Texto("txtNossoNumeroEntrega", w.nossoNumero);
    c.Texto("txtEspecieMoedaEntrega", f021 || f104 ? "R$" : banco == "399" ? "REAL" : "R$");
    c.Texto("txtValorDocumentoEntrega", Valor(t.ValorDocumento));
    c.Texto("txtSacadoNomeEntrega", Maiusculas(t.Sacado.Nome));
  }
  // Parts 2 to 4.
  form.FindBand("QRFichaRegistro")->visible = t.ImprimeFichaRegistro == tSim;
  // Three things must hold before a QR code is shown: the standard form, generation switched on
  // and a code text that is not empty.
  const bool qr = padrao && t.EmissaoQrCode().Gerar == 1 && !t.QRCodePix().QrCode.empty();
  for (int parte = 2; parte <= 4; ++parte) {
    // The registration slip was hidden above when it is not wanted, so filling its controls would
    // be wasted work.
    if (parte == 3 && t.ImprimeFichaRegistro != tSim) continue;
    CaixaDoBanco(t, forma, c, parte, N("txtNomeBanco", parte), N("lblLocalPagamento", parte));
    c.Texto(N("txtCodigoBanco", parte), CodigoBancoDaParte(t, forma, parte));
    if (padrao) {
      Element& img = c[N("ImgQRCode", parte)];
      img.visible = qr;
      img.text = qr ? t.QRCodePix().QrCode : std::string();
      Element& memo = c[N("txtInstrucoes", parte)];
      // With a QR code the memo narrows to 368 px. It starts at x = 7 and so ends at 375, short of
      // the code, which starts at 381; the font drops to 6 pt to make up for the lost width.
      memo.width = (qr ? 368 : 502) * kPx;
      memo.font.size = qr ? 6 : 7;
    }
    Element& local = c[N("txtLocalPagamento", parte)];
    local.text = localPagamento;
    // The other two forms keep the 8.25 pt they were drawn with.
    if (padrao || f021) local.font.size = padrao && banco == "001" ? 7 : 8;
    c.Texto(N("txtDataVencimento", parte), Data(t.DataVencimento));
    c.Texto(N("txtNomeCedente", parte), nomeCedente(parte));
    if (!cnr) {
      Element& end = c[N("txtEnderecoCedente", parte)];
      Element& nome = c[N("txtNomeCedente", parte)];
      const std::string endereco = t.Cedente.EnderecoCedente;
      // The compensation slip of form 021 does not print the assignor's address even when the
      // title has one.
      const bool mostra = !endereco.empty() && !(f021 && parte == 4);
      end.text = mostra ? endereco : std::string();
      end.visible = mostra;
      // With an address below it, the name sits beside its caption at x = 48. Without one it moves
      // left to x = 8 and down about 10 px, under the caption, to use the free line.
      nome.x = (mostra ? 48 : 8) * kPx;
      // Both tables are indexed by part number, with two unused slots in front; part 2 moves from
      // 61 to 71 px when there is no address.
      const double topo[] = {0, 0, 61, 59, 63};
      const double semEnd[] = {0, 0, 71, 68, 72};
      nome.y = (mostra ? topo[parte] : semEnd[parte]) * kPx;
    } else {
      c.Texto(N("txtParcela", parte), t.Parcela);
      if (parte == 2) {
        c.Texto("txtCedenteRuaNumeroComplementoBairro", t.Cedente.Endereco.Rua);
        c.Texto("txtCedenteCEPEstado", t.Cedente.Endereco.Complemento);
      }
    }
    c.Texto(N("txtAgenciaCodigoCedente", parte), w.agenciaCodigo);
    if (parte == 2 && (padrao || f021)) {
      // On the standard and 021 forms the assignor decides whether the payer's receipt shows the
      // typeable line. The three header controls overlap, so their visibility is always switched
      // together.
      const bool noRecibo = std::string(t.Cedente.LinhaDigitavelRecibPagador) == "1";
      c.Texto("txtLinhaDigitavel", noRecibo ? linha : std::string());
      c["txtLinhaDigitavel"].visible = noRecibo;
      c["lblReciboSacado"].visible = !noRecibo;
      c["lblReciboPagador"].visible = noRecibo;
      c.Texto("lblReciboPagador", noRecibo ? "Recibo Pagador" : "");
    }
    const bool responsabilidade = std::string(t.Cedente.ContaBancaria.BoletoResponsabilidade) == "S";
    // The caption names who answers for the instructions, the guarantor or the beneficiary,
    // depending on the account's setting. The unregistered form keeps the caption it was drawn
    // with.
    if (f104)
      c.Texto(N("lblInstrucoes", parte),
              responsabilidade ? (parte == 3 ? "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"
                                             : "Instruções (Texto de Responsabilidade do Sacador/Avalista)")
                               : "Instruções (Texto de Responsabilidade do Beneficiário)");
    else if (!cnr)
      c.Texto(N("lblInstrucoes", parte),
              responsabilidade
                  ? "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do "
                    "Sacador/Avalista.)"
                  : "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do "
                    "beneficiário.)");
    c.Texto(N("txtDataDocumento", parte), Data(t.DataDocumento));
    c.Texto(N("txtNumeroDocumento", parte), t.NumeroDocumento);
    // Part 3 spells this control differently from parts 2 and 4, as it was drawn; using N with
    // "txtCIP" for every part would throw at part 3.
    if (padrao) c.Texto(parte == 3 ? "txtCip2" : N("txtCIP", parte), w.cip);
    // The unregistered 399 slip leaves species, acceptance, processing date and write-off code
    // blank.
    const bool brancos399 = cnr && cnr399;
    c.Texto(N("txtEspecieDocumento", parte), brancos399 ? "" : padrao && banco == "399" ? "PD" : w.especie);
    c.Texto(N("txtAceite", parte), brancos399 ? "" : t.AceiteDocumento == adSim ? "S" : "N");
    c.Texto(N("txtDataProcessamento", parte), brancos399 ? "" : hoje);
    c.Texto(N("txtNossoNumero", parte), w.nossoNumero);
    c.Texto(N("txtUsoBanco", parte), w.usoBanco);
    c.Texto(N("txtEspecieMoeda", parte), f021 || f104 ? "R$" : banco == "399" ? "REAL" : "R$");
    c.Texto(N("txtQuantidadeMoeda", parte), "");
    c.Texto(N("txtValorMoeda", parte), "");
    c.Texto(N("txtValorDocumento", parte), Valor(t.ValorDocumento));
    c.Texto(N("txtInstrucoes", parte), juntas);
    // A fresh copy for each part, so the substitutions below affect what is printed and leave
    // w.carteira as it was formatted.
    std::string carteira = w.carteira;
    if ((padrao || cnr) && banco == "033" && carteira == "101") carteira = "RCR";
    if (sem341) carteira.clear();
    c.Texto(N("txtCarteira", parte), carteira);
    // The key must already be on the title here; the CodigoBarra call above the loop puts it
    // there.
    if (f021) c.Texto("txtChaveASBACE" + std::to_string(parte - 1), "CHAVE ASBACE: " + std::string(t.ChaveASBACE));
    const rtl::Currency zero{};
    // Only amounts above zero are printed; a zero leaves the box blank rather than showing 0,00.
    // The second discount box and the fine box are emptied on every slip.
    c.Texto(N("txtValorDescontoAbatimento", parte),
            t.DescontoAbatimento > zero && !sem341 ? Valor(t.DescontoAbatimento) : "");
    c.Texto(N("txtValorCobrado", parte), t.ValorCobrado > zero && !sem341 ? Valor(t.ValorCobrado) : "");
    c.Texto(N("txtValorMoraMultaB", parte),
            t.ValorOutrosCreditos > zero && !sem341 ? Valor(t.ValorOutrosCreditos) : "");
    c.Texto(N("txtValorDescontoAbatimentoB", parte), "");
    c.Texto(N("txtValorMoraMulta", parte), "");
    // These captions are among the few in the value boxes that have a name, which is what lets
    // them be cleared here.
    if (sem341) {
      c.Texto(N("lblOutrasDeducoes", parte), "");
      c.Texto(N("lblOutrosAcrescimos", parte), "");
    }
    c.Texto(N("txtSacadoNome", parte), Maiusculas(t.Sacado.Nome));
    c.Texto(N("txtSacadoCPFCGC", parte), DocumentoMascarado(t.Sacado));
    const TbkEndereco& e = t.Sacado.Endereco;
    c.Texto(N("txtSacadoRuaNumeroComplemento", parte),
            Maiusculas(std::string(e.Rua) + ", " + std::string(e.Numero) + "   " + std::string(e.Complemento)));
    // The postal code is masked as five digits, a hyphen and three, so 12345678 prints as
    // 12345-678. The fields are set apart by four spaces, and an empty field still leaves its
    // spaces.
    c.Texto(N("txtSacadoCEPBairroCidadeEstado", parte),
            Maiusculas(FormataMascaraBoleto("00000-000;0; ", e.CEP()) + "    " + std::string(e.Bairro) + "    " +
                       std::string(e.Cidade) + "    " + e.Estado()));
    c.Texto(N("txtCodigoBaixa", parte), brancos399 ? "" : w.nossoNumero);
    // Part 3 was drawn without guarantor controls. In the other parts a title without a guarantor
    // gets the caption cleared too, so that no label stands without a name.
    if (parte != 3) {
      const TbkPessoa& av = t.SacadoAvalista();
      const bool tem = !av.Nome.empty();
      c.Texto(N("txtSacadoAvalistaNome", parte), tem ? Maiusculas(av.Nome) : "");
      c.Texto(N("txtSacadoAvalistaCPFCGC", parte), tem ? DocumentoMascarado(av) : "");
      c.Texto(N("lblSacadoAvalista", parte), tem ? "Sacador / Avalista " : "");
    }
  }
  // This control exists on the 104 form alone, while the typeable line and bar code of part 4
  // exist on all four. All are taken from the same barras object, so the printed digits and the
  // bars belong together.
  if (f104) c.Texto("txtLinhaDigitavel4", linha);
  c.Texto("txtLinhaDigitavel3", linha);
  c.Texto("imgCodigoBarras3", barras.Codigo);
}

// Keeps only letters and digits, so separators such as "/" and "." never reach the file name.
// Numbers "123-4" and "A/5" give "Tit1234A5", followed by the fourteen digits of day, month, year,
// hour, minute and second.
std::string NomeArquivoPDFBoleto(const TbkTitulo& t, double agora) {
  std::string nome = "Tit";
  for (const std::string* s : {&t.NossoNumero, &t.NumeroDocumento.str()})
    for (char ch : *s)
      if (std::isalnum(static_cast<unsigned char>(ch))) nome += ch;
  for (char ch : rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", agora, rtl::TFormatSettings::Brazilian()))
    if (ch >= '0' && ch <= '9') nome += ch;
  return nome;
}

namespace {

// A filled form of the title.
std::unique_ptr<report::Report> FormPreenchido(TbkTitulo& t) {
  const TbkFormaBoleto forma = FormaDoTitulo(t);
  auto form = std::make_unique<report::Report>(DefinicaoBoleto(forma));
  PreencherBoleto(t, forma, *form);
  return form;
}

// Sends a filled form to a device without showing a print dialog. An empty printer name stands for
// the system's default, and files the job may need go to the temporary folder.
void Saida(report::Report& form, const std::string& dispositivo, const std::string& impressora = "") {
  report::ReportJob job(form);
  report::PrintSettings s;
  s.device = dispositivo;
  s.printerName = impressora;
  s.showPrintDialog = false;
  s.outputFolder = std::filesystem::temp_directory_path().string();
  report::Print(job, s);
}

// Writes the slip under a new name in the folder (a slip made in the same second gets its own):
// the file appears under its name whole, so a crash never leaves an empty or half slip behind.
std::string GravaArquivoNovo(const std::string& pasta, const std::string& base, const std::string& pdf) {
  // The first try uses the plain name and later ones add "_2", "_3" and so on up to "_999". A
  // false result from the save is taken as the name being in use; after the last try the function
  // throws.
  for (int n = 1; n < 1000; ++n) {
    const std::string caminho = pasta + base + (n == 1 ? std::string() : "_" + std::to_string(n)) + ".pdf";
    if (rtl::SaveFileBytesIfAbsent(caminho, pdf)) return caminho;
  }
  throw rtl::EFCreateError("Não foi possível criar o arquivo " + pasta + base + ".pdf");
}

}  // namespace

// Takes the first installed printer whose name contains "PDF" in any letter case. When there is
// none, the argument keeps the value it came with.
void SelecionaImpressoraPDF(std::string& impressora) {
  for (const std::string& nome : report::InstalledPrinters()) {
    if (rtl::AnsiUpperCase(nome).find("PDF") == std::string::npos) continue;
    if (nome != impressora) impressora = nome;
    return;
  }
}

namespace {

constexpr double kDpiImagem = 96;  // the slip pictures' resolution (screen pixels)

// Converts millimetres on the page to image pixels, rounded to the nearest: 25.4 mm is 96 px. It
// has to use the resolution the page is rendered at, or the cropped region would miss its place.
int Px(double mm) { return static_cast<int>(std::lround(mm / 25.4 * kDpiImagem)); }

// The standard form filled with the title and laid out.
std::unique_ptr<report::Report> FormPadraoPreparado(TbkTitulo& t) {
  // The standard layout is used here whatever the bank, so the images can differ from the PDF for
  // banks 104 and 021 and for unregistered 399 titles. Prepare has to come after the filling, as
  // it lays out the pages from the values.
  auto form = std::make_unique<report::Report>(DefinicaoBoleto(TbkFormaBoleto::Boleto));
  PreencherBoleto(t, TbkFormaBoleto::Boleto, *form);
  form->Prepare();
  return form;
}

}  // namespace

// Renders only the first page; parts that run on to a second page are not in this image.
std::string ImagemBoleto(TbkTitulo& t) { return FormPadraoPreparado(t)->RenderPageMonochromePng(0, kDpiImagem); }

std::string ImagemFichaCompensacao(TbkTitulo& t) {
  // The payment slip's part from its top row down, x 35 to 762, on the page it lies on (the second when
  // the delivery receipt and the registration slip come first). The part starts where this form lays it
  // out (not at a fixed row), so a slip with or without its other parts gives the whole payment slip; and
  // the region keeps its width: widened to the slip's 794 pixels its bars come out uneven and the bar code
  // no longer reads.
  auto form = FormPadraoPreparado(t);
  const report::Element* barras = form->FindElement("imgCodigoBarras3");
  const auto& paginas = form->Pages();
  // Finds the bar code as it was placed on the pages. Square codes are passed over, because the
  // PIX QR code is also a bar code item. If the form has no such element, the loop does not run
  // and the function throws.
  for (std::size_t p = 0; barras && p < paginas.size(); ++p)
    for (const auto& item : paginas[p].items)
      if (item.kind == report::PageItem::Kind::Barcode && item.barcode && !item.barcode->square) {
        // The item's y is measured on the page and the element's y inside its band, so their
        // difference is the top of the band. In the standard form the bars sit at 316 px in the
        // band; found at 900 px on the page, they put the top at 584.
        const int topo = Px(item.y - barras->y);
        const std::string pagina = form->RenderPageMonochromePng(static_cast<int>(p), kDpiImagem);
        const auto img = report::Image::FromBytes(pagina);
        // The output width of 762 - 35 = 727 px equals that of the region cut out, so the bars are
        // not rescaled sideways.
        return report::RegionPng(pagina, 35, topo, 762, img->Height(), 762 - 35, img->Height() - topo + 1);
      }
  throw rtl::Exception("A ficha de compensação não está no boleto.");
}

// Fills the slip, writes the PDF and returns its path; printing or previewing comes last. If that
// last step throws, the file is already on disk but the caller does not get its path. The
// instruction list passed in is replaced, not added to.
std::string GerarPDF(TbkTitulo& t, std::string_view operacao, std::string_view origemGeracao,
                     std::vector<std::string>& mensagemInstrucao, const std::string& pastaDada) {
  std::string pasta = pastaDada.empty() ? std::filesystem::temp_directory_path().string() : pastaDada;
  // GravaArquivoNovo joins folder and name by plain concatenation, so the separator has to be
  // there already.
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  const std::string base = NomeArquivoPDFBoleto(t, Agora());
  auto form = FormPreenchido(t);
  mensagemInstrucao = InstrucoesDoBoleto(t, FormaDoTitulo(t));
  std::string impressora;  // the report's printer: the system's default
  if (origemGeracao != "A") SelecionaImpressoraPDF(impressora);
  // The whole PDF is made in memory before a file name is claimed, so a failure while rendering
  // leaves nothing in the folder.
  const std::string pdf = form->RenderPdfBytes();
  const std::string caminho = GravaArquivoNovo(pasta, base, pdf);
  if (!operacao.empty() && (operacao[0] == 'I' || operacao[0] == 'V')) Saida(*form, operacao[0] == 'I' ? "Printer" : "Screen", impressora);
  return caminho;
}

// Preview and print fill a new form on each call, use the default printer name and do not store a
// PDF through GravaArquivoNovo.
void Visualizar(TbkTitulo& t) { Saida(*FormPreenchido(t), "Screen"); }
void Imprimir(TbkTitulo& t) { Saida(*FormPreenchido(t), "Printer"); }

// Takes effect for slips filled from now on; a form already filled holds its own copy of the
// picture. An empty folder turns the pictures off, and the bank's name is drawn instead.
void DefinePastaLogotipos(const std::string& pasta) {
  std::lock_guard<std::mutex> l(muLogotipos);
  pastaLogotipos = pasta;
}

}  // namespace bkCobranca
