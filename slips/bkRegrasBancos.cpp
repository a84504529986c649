// The slip rules of the 31 banks: a table with one row per bank (code, name, file support)
// and the small formulas of each bank's our-number digit, bar-code free field and printed texts.
#include <map>
#include <string>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkArquivoCobranca.h"
#include "slips/bkBancos.h"
#include "slips/bkCnab.h"
#include "slips/bkCobranca.h"
#include "slips/bkFuncoes.h"
#include "slips/bkRegistroCnab.h"
#include "slips/bkRetorno400.h"

namespace bkCobranca {
namespace {

using T = TbkTitulo;
using S = std::string;

// Right-aligned, "0" fill.
S F(std::string_view x, int n) { return FormataCampoBoleto(x, n, false, '0'); }
// Right-aligned, blank fill.
S B(std::string_view x, int n) { return FormataCampoBoleto(x, n, false, ' '); }
// Left-aligned, blank fill.
S L(std::string_view x, int n) { return FormataCampoBoleto(x, n, true, ' '); }
// Strips every byte up to 0x20 at both ends, so tabs and line ends go as well as blanks. The
// unsigned cast matters: accented letters are bytes above 127, which a signed char would make
// negative and strip. A text of blanks only ends with i equal to f and gives "".
S Trim(std::string_view x) {
  std::size_t i = 0, f = x.size();
  while (i < f && static_cast<unsigned char>(x[i]) <= ' ') ++i;
  while (f > i && static_cast<unsigned char>(x[f - 1]) <= ' ') --f;
  return S(x.substr(i, f - i));
}
bool EmBranco(std::string_view x) { return Trim(x).empty(); }
// A shorter text comes back whole. Callers pass the result to F to choose which end survives: the
// first 11 characters of a 12-digit number already fit a width of 11, so its tail is what goes.
S Ini(std::string_view x, std::size_t n) { return S(x.substr(0, std::min(n, x.size()))); }
// Characters i..j (from 1) of a text, as Delphi's Copy.
S Sub(std::string_view x, std::size_t i, std::size_t j) {
  // A start past the end gives "" here, because substr would raise std::out_of_range. An end past
  // the text is merely clamped: Sub("12345", 3, 9) is "345". The count is unsigned, so j must not
  // fall below i - 1.
  if (i < 1 || i > x.size()) return {};
  return S(x.substr(i - 1, j - i + 1));
}

S Estrito(std::string_view x, int n, const char* campo, const T& t) { return CampoNumericoEstrito(x, n, campo, t); }
const TbkContaBancaria& Conta(const T& t) { return t.Cedente.ContaBancaria; }
// Ag and Cc serve the bar code and the digits, where a cut branch or account would name another
// one, so they raise with the field and the title. The printed texts mostly use the plain fill of
// F or Ag4 instead.
S Ag(const T& t, int n) { return Estrito(Conta(t).CodigoAgencia, n, "Agência", t); }
S Cc(const T& t, int n) { return Estrito(Conta(t).NumeroConta, n, "Conta", t); }

// Two-digit year of the computer's clock (the portfolio year some banks put in the our-number).
S AnoAtual2() {
  int a, m, d;
  // The clock is read again on each call, so the result belongs to the moment of issue and not to
  // a date of the title: 2031 gives "31" and 2005 gives "05".
  rtl::DecodeDate(Agora(), a, m, d);
  return F(std::to_string(a % 100), 2);
}

// Meant for the results of the modulus functions, which are short numbers. Text that does not
// start with a number raises std::invalid_argument, not one of the rtl exceptions.
int Int(const S& s) { return std::stoi(s); }

// ---- Layout of bank 237 and its members -------------------------------------------------

// Modulus 11 weights 2-7: remainder 1 gives "P", 0 gives "0".
S DigitoP(const S& digitos, bool restoComoDigito = false) {
  // The last argument asks for the raw remainder instead of a finished digit, since remainders 0
  // and 1 each have a form of their own below.
  const int r = Int(Modulo11Boleto(digitos, 7, true));
  if (r == 1) return "P";
  if (r == 0) return "0";
  // Remainders 0 and 1 are gone by now, so 11 - r lies between 1 and 9 and stays one character.
  // Remainder 4 gives "7", or "4" when the bare remainder is asked for.
  return restoComoDigito ? std::to_string(r) : std::to_string(11 - r);
}

// The digit covers the portfolio (2) and 11 more positions. A correspondent bank changes how those
// 11 are filled: 320 puts its 2-digit branch code before 9 digits of the number, and 422 puts the
// year, 8 digits and their own check digit.
S Dv237(const T& t) {
  const S corr = Trim(Conta(t).BancoCorrespondente);
  if (corr == "320")
    return DigitoP(F(t.Carteira, 2) + F(Conta(t).CodigoAgenciaCorrespondente, 2) + F(t.NossoNumero, 9));
  if (corr == "422")
    return DigitoP(F(t.Carteira, 2) + AnoAtual2() + F(t.NossoNumero, 8) + Modulo11Caixa(F(t.NossoNumero, 8), 9));
  return DigitoP(F(t.Carteira, 2) + F(t.NossoNumero, 11));
}
// The 25 positions are branch 4, portfolio 2, number 11, account 7 and a final "0". Correspondents
// 229 and 707 put the beneficiary code where the account goes; 422 builds the 11 positions as
// Dv237 does, and the two must stay in step. Correspondent 320 changes the digit only and takes
// the last return.
S Livre237(const T& t) {
  const S corr = Trim(Conta(t).BancoCorrespondente);
  if (corr == "229" || corr == "707")
    return Ag(t, 4) + F(t.Carteira, 2) + F(t.NossoNumero, 11) + F(t.Cedente.CodigoCedente, 7) + "0";
  if (corr == "422")
    return Ag(t, 4) + F(t.Carteira, 2) + AnoAtual2() + F(t.NossoNumero, 8) + Modulo11Caixa(F(t.NossoNumero, 8), 9) +
           Cc(t, 7) + "0";
  return Ag(t, 4) + F(t.Carteira, 2) + F(t.NossoNumero, 11) + Cc(t, 7) + "0";
}
// Width of the printed beneficiary code: at least 7, and growing with the code so that no digit is
// cut. A code of 4 characters is filled to 7, one of 9 keeps its 9.
int W(const T& t) { return std::max<int>(7, static_cast<int>(t.Cedente.CodigoCedente.size())); }
// Branch 123 with digit 4 and code 4567 with digit 8 print as "0123-4/0004567-8". The two check
// digits are printed as stored, without fill.
S AgDigCed(const T& t) {
  return F(Conta(t).CodigoAgencia, 4) + "-" + Conta(t).DigitoAgencia + "/" + F(t.Cedente.CodigoCedente, W(t)) + "-" +
         t.Cedente.DigitoCodigoCedente;
}
// With a blank UsoBanco the text already in `uso` stays. FormatarBoleto starts from the caller's
// texts, so the caller's value survives; the layouts that assign UsoBanco directly replace it even
// with a blank.
void UsoSeNaoBranco(const T& t, S& uso) {
  if (!EmBranco(Conta(t).UsoBanco)) uso = F(Conta(t).UsoBanco, 7);
}
void Fmt237(const T& t, TbkTextosBoleto& x) {
  const S corr = Trim(Conta(t).BancoCorrespondente);
  const S dv = Dv237(t);
  x.AgenciaCodigoCedente = AgDigCed(t);
  x.EspecieDocumento = "DM";
  // The rule applies only without a correspondent bank; with one set, NossoNumeroRegraPadrao is
  // ignored.
  if (corr.empty() && Conta(t).NossoNumeroRegraPadrao == 1) {
    // An 11-digit number is split 4 and 7: portfolio 9 and number 12345678901 print as
    // "009/1234/5678901-" and the digit.
    x.NossoNumero = F(t.Carteira, 3) + "/" + F(Ini(t.NossoNumero, 4), 4) + "/" + F(t.NossoNumero, 7) + "-" + dv;
    x.Carteira = F(t.Carteira, 3);
    UsoSeNaoBranco(t, x.UsoBanco);
  } else if (corr == "422") {
    x.NossoNumero =
        F(t.Carteira, 2) + "/" + F(AnoAtual2(), 2) + F(t.NossoNumero, 8) + Modulo11Caixa(t.NossoNumero, 9) + "-" + dv;
    x.Carteira = F(t.Carteira, 2);
    // The account's own text wins; "CIP130" is only the default for a blank one.
    x.UsoBanco = Trim(Conta(t).UsoBanco).empty() ? S("CIP130") : Trim(Conta(t).UsoBanco);
  } else {
    // Correspondents 229, 320 and 707 also end here, as does a slip without correspondent whose
    // rule is not 1.
    x.NossoNumero = F(t.Carteira, 2) + "/" + F(t.NossoNumero, 11) + "-" + dv;
    x.Carteira = F(t.Carteira, 2);
    x.UsoBanco = Conta(t).UsoBanco;
  }
}

// Same 13 digits as the last return of Dv237, but with no look at a correspondent bank. Banks 274,
// 329 and 457 share this digit and the free field below, so a change here reaches all three.
S Dv329(const T& t) { return DigitoP(F(t.Carteira, 2) + F(t.NossoNumero, 11)); }
S Livre329(const T& t) { return Ag(t, 4) + F(t.Carteira, 2) + F(t.NossoNumero, 11) + Cc(t, 7) + "0"; }
void Fmt329(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente =
      F(Conta(t).CodigoAgencia, 4) + "/" + F(t.Cedente.CodigoCedente, W(t)) + "-" + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = F(Ini(t.NossoNumero, 11), 11) + "-" + Dv329(t);
  x.Carteira = F(t.Carteira, 3);
  x.EspecieDocumento = "DM";
  UsoSeNaoBranco(t, x.UsoBanco);
}
// Also prints bank 274. Unlike Fmt329 it shows the branch digit and puts the portfolio in front of
// the number, though both print the same check digit.
void Fmt457(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = AgDigCed(t);
  x.NossoNumero = F(t.Carteira, 2) + "/" + F(t.NossoNumero, 11) + "-" + Dv329(t);
  x.Carteira = F(t.Carteira, 2);
  x.EspecieDocumento = "DM";
  x.UsoBanco = Conta(t).UsoBanco;
}
S Dv094(const T& t) { return DigitoP(F(t.Carteira, 2) + F(t.NossoNumero, 10)); }
// Here the number has 10 digits and the beneficiary code takes 12 positions in place of branch and
// account: 12 + 10 + 2 + 1 = 25.
S Livre094(const T& t) { return F(t.Cedente.CodigoCedente, 12) + F(t.NossoNumero, 10) + F(t.Carteira, 2) + "3"; }
void Fmt094(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = AgDigCed(t);
  x.NossoNumero = F(Ini(t.NossoNumero, 10), 10) + "-" + Dv094(t);
  x.Carteira = F(t.Carteira, 2);
  x.EspecieDocumento = "DM";
  UsoSeNaoBranco(t, x.UsoBanco);
}
// Bank 336 prints the bare remainder (2 to 10) as its digit.
S Dv336(const T& t) { return DigitoP(F(t.Carteira, 3) + F(t.NossoNumero, 11), true); }
S Livre336(const T& t) {
  // Branch and code are joined before the fill, so the zeros go in front of the pair and not
  // between them: "0001" and "12345" become "000000112345". The last position depends on
  // TipoImpressaoBoleto: zero gives "3", any other value "4".
  return F(Conta(t).CodigoAgencia + t.Cedente.CodigoCedente, 12) + F(t.NossoNumero, 10) + F(t.Carteira, 2) +
         (t.TipoImpressaoBoleto != 0 ? "4" : "3");
}
void Fmt336(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = AgDigCed(t);
  x.NossoNumero = F(t.Carteira, 3) + F(t.NossoNumero, 10) + Dv336(t);
  x.Carteira = F(t.Carteira, 3);
  x.EspecieDocumento = "DM";
  x.UsoBanco = Conta(t).UsoBanco;
}

// ---- Layout of bank 707 and its members -------------------------------------------------

S Dv707(const T& t) { return Modulo10Boleto(F(Conta(t).CodigoAgencia, 4) + F(t.Carteira, 3) + F(t.NossoNumero, 10)); }
// The agreement code stands where other layouts carry the account: 4 + 3 + 7 + 10 + 1 = 25. The
// branch goes through Ag, so one that is too long raises instead of reaching the bar code.
S Livre707(const T& t) {
  return Ag(t, 4) + F(t.Carteira, 3) + F(t.Cedente.CodigoConvenio, 7) + F(t.NossoNumero, 10) + Dv707(t);
}
// Plain fill without the strict check of Ag, used for the printed texts.
S Ag4(const T& t) { return F(Conta(t).CodigoAgencia, 4); }
S Cart3(const T& t) { return F(t.Carteira, 3); }
S Nn10(const T& t) { return F(t.NossoNumero, 10); }
// Branch 1 with digit 9, portfolio 121 and number 45 print as "00019/121/0000000045-" and the
// digit. The other members of this layout keep the order and vary widths and separators.
void Fmt707(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente =
      Ag4(t) + "-" + Conta(t).DigitoAgencia + "/" + F(t.Cedente.CodigoCedente, 7) + "-" + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = Ag4(t) + Conta(t).DigitoAgencia + "/" + Cart3(t) + "/" + Nn10(t) + "-" + Dv707(t);
  x.Carteira = Cart3(t);
  x.EspecieDocumento = "DM";
  x.UsoBanco = Conta(t).UsoBanco;
}
// Used by banks 212 and 246. The branch takes 5 digits in the beneficiary text but 4 in the
// our-number, the width Dv707 reads.
void Fmt246(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente =
      F(Conta(t).CodigoAgencia, 5) + "/" + F(t.Cedente.CodigoCedente, 8) + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = Ag4(t) + F(Conta(t).DigitoAgencia, 1) + "/" + Cart3(t) + "/" + Nn10(t) + "-" + Dv707(t);
  x.Carteira = Cart3(t);
  x.EspecieDocumento = "DM";
  x.UsoBanco = Trim(Conta(t).UsoBanco);
}
// The check digit follows the number with no hyphen, and no branch digit is shown.
void Fmt643(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(t.Cedente.CodigoCedente, 7);
  x.NossoNumero = Ag4(t) + "/" + Cart3(t) + "/" + Nn10(t) + Dv707(t);
  x.Carteira = Cart3(t);
  x.EspecieDocumento = "DM";
  x.UsoBanco = Conta(t).UsoBanco;
}
void Fmt224(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(t.Cedente.CodigoCedente, 9) + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = Ag4(t) + "/" + Cart3(t) + "/" + Nn10(t) + "-" + Dv707(t);
  x.Carteira = Cart3(t);
  x.EspecieDocumento = "DM";
  x.UsoBanco = Conta(t).UsoBanco;
}
// Both check digits go through F with width 1, so a missing one prints as "0" and the text keeps
// its length.
void Fmt604(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente =
      Ag4(t) + F(Conta(t).DigitoAgencia, 1) + "/" + F(t.Cedente.CodigoCedente, 8) + F(t.Cedente.DigitoCodigoCedente, 1);
  x.NossoNumero = Ag4(t) + F(Conta(t).DigitoAgencia, 1) + "/" + Cart3(t) + "/" + Nn10(t) + "-" + Dv707(t);
  x.Carteira = Cart3(t);
  x.EspecieDocumento = "DM";
  x.UsoBanco = Trim(Conta(t).UsoBanco);
}
// Prints the number without branch and portfolio although the digit after it covers them too, so
// the digit cannot be checked from this text alone.
void Fmt594(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(t.Cedente.CodigoCedente, W(t)) + "-" + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = F(Ini(t.NossoNumero, 11), 11) + "-" + Dv707(t);
  x.Carteira = Cart3(t);
  x.EspecieDocumento = "DM";
  UsoSeNaoBranco(t, x.UsoBanco);
}

// ---- Banks with layouts of their own -----------------------------------------------------

void Padrao(const T& t, TbkTextosBoleto& x) {
  // Overwrites the document kind and the bank-use text. A layout that wants others must set them
  // after this call, as 104, 275, 347 and 453 do.
  x.EspecieDocumento = "DM";
  x.UsoBanco = Trim(Conta(t).UsoBanco);
}

// A 6-digit agreement whose client numbers its titles freely with 17 digits: the bank's collection
// service 21, which the title names by its modality "21" (the number may be short: 1234567899 is
// 00000001234567899), or a number longer than the 11 digits of the agreement's own layout implies.
bool Servico21(const T& t) {
  // An explicit modality "21" with an agreement of another length raises rather than falling back
  // to another layout, which would bar a different number.
  if (Trim(t.Modalidade) == "21") {
    if (t.Cedente.CodigoConvenio.size() != 6)
      throw rtl::Exception("O serviço 21 do banco 001 exige convênio de 6 dígitos (" + t.Identificacao() + ")");
    return true;
  }
  // Without the modality the number's length decides: under a 6-digit agreement, 11 digits keep
  // the ordinary layout and 12 mean service 21. The agreement's length is counted untrimmed, the
  // number's trimmed.
  return t.Cedente.CodigoConvenio.size() == 6 && Trim(t.NossoNumero).size() > 11;
}
// Agreements of 7 and 8 digits, and service 21, number their titles with 17 digits; the others with 11.
int N001(const T& t) {
  // Digit, free field and printed number all take their width from here, so they describe the same
  // number.
  const std::size_t l = t.Cedente.CodigoConvenio.size();
  return l == 7 || l == 8 || Servico21(t) ? 17 : 11;
}
// Modulus 11, weights 2-9: remainder 1 gives "X", as the bank prints it.
S Dv001(const T& t) {
  // Remainder 2 gives "9" and remainder 10 gives "1". Remainder 1 would give 10, which has no
  // single digit, hence the "X".
  const int r = Int(Modulo11Boleto(F(t.NossoNumero, N001(t)), 9, true));
  return r == 0 ? S("0") : r == 1 ? S("X") : std::to_string(11 - r);
}
S Livre001(const T& t) {
  // A number too long for its layout raises here. What comes back has exactly 17 or 11 digits, so
  // its size can tell the layouts apart below.
  const S nn = Estrito(t.NossoNumero, N001(t), "Nosso número", t);
  if (Servico21(t)) {
    // The free numbering serves the unregistered portfolios 16 and 18 only.
    const S cart = F(t.Carteira, 2);
    if (cart != "16" && cart != "18")
      throw rtl::Exception("O serviço 21 do banco 001 (nosso número livre de 17 dígitos) só atende as carteiras " +
                           S("16 e 18, não a ") + Trim(t.Carteira) + " (" + t.Identificacao() + ")");
    // Agreement 6, number 17 and the service code 2 make 25.
    return F(t.Cedente.CodigoConvenio, 6) + nn + "21";
  }
  // Service 21 has already returned, so 17 digits now mean an agreement of 7 or 8 digits. The
  // agreement gets no field of its own: six zeros, the number and the portfolio make 25.
  if (nn.size() == 17) return "000000" + nn + F(t.Carteira, 2);
  // The 11-digit layout does carry branch and beneficiary code: 11 + 4 + 8 + 2 = 25.
  return nn + Ag(t, 4) + F(t.Cedente.CodigoCedente, 8) + F(t.Carteira, 2);
}
void Fmt001(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente =
      Ag4(t) + "-" + Conta(t).DigitoAgencia + "/" + F(t.Cedente.CodigoCedente, 8) + "-" + t.Cedente.DigitoCodigoCedente;
  // The digit is printed only when the account asks for it; the free field does not carry it.
  x.NossoNumero = F(t.NossoNumero, N001(t)) + (Conta(t).ImprimirDigitoBoleto == 1 ? "-" + Dv001(t) : S());
  x.Carteira = F(t.Carteira, 2);
  Padrao(t, x);
}

// The IOS digit of the beneficiary: "0" unless it is an insurer.
S Ios033(const T& t) {
  const S ios = Trim(t.Cedente.IOS);
  if (ios.empty()) return "0";
  // The free field has a single position for it, so "07" raises just as a letter does; "7" passes.
  if (ios.size() != 1 || ios[0] < '0' || ios[0] > '9')
    throw rtl::Exception("IOS \"" + ios + "\" do beneficiário não é um dígito (" + t.Identificacao() + ")");
  return ios;
}
// The stored length decides, leading zeros included: "00000012" has 8 characters and is handled as
// a 12-digit number, "0000012" as a 7-digit one.
int N033(const T& t) { return t.NossoNumero.size() > 7 ? 12 : 7; }
S Dv033(const T& t) { return Modulo11Boleto(F(t.NossoNumero, N033(t)), 9); }
S Livre033(const T& t) {
  // Both forms fill 13 positions: 12 digits and the check digit, or five zeros, 7 digits and the
  // check digit. With "9", the code, the IOS digit and the portfolio that makes 25.
  const S nn = N033(t) == 12 ? F(t.NossoNumero, 12) + Dv033(t) : "00000" + F(t.NossoNumero, 7) + Dv033(t);
  return "9" + F(t.Cedente.CodigoCedente, 7) + nn + Ios033(t) + F(t.Carteira, 3);
}
void Fmt033(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(t.Cedente.CodigoCedente, t.Cedente.CodigoCedente.size() > 7 ? 9 : 7);
  x.NossoNumero = F(t.NossoNumero, N033(t)) + "-" + Dv033(t);
  x.Carteira = F(t.Carteira, 3);
  Padrao(t, x);
}

// Compares whole texts, so the portfolio must already be filled to 3 digits as in the lists.
bool Entre(const S& v, std::initializer_list<const char*> lista) {
  for (const char* x : lista)
    if (v == x) return true;
  return false;
}
// Portfolios whose free field carries the document number and the client code instead of branch and account.
bool CarteiraEspecial341(const S& cart) {
  return Entre(cart, {"106", "107", "122", "142", "143", "195", "196", "198"});
}
// Portfolios whose our-number digit leaves branch and account out.
bool CarteiraSemConta341(const S& cart) { return Entre(cart, {"126", "131", "146", "150", "168"}); }
// For most portfolios the digit covers 20 digits: branch 4, account 5, portfolio 3 and number 8.
// For those of CarteiraSemConta341 it covers the last 11 only, so branch and account are not even
// validated here.
S Dv341(const T& t) {
  const S cart = F(t.Carteira, 3), nn = F(t.NossoNumero, 8);
  return Modulo10Boleto(CarteiraSemConta341(cart) ? cart + nn : Ag(t, 4) + Cc(t, 5) + cart + nn);
}
// A field a special portfolio needs: present, all digits and within its width.
S Exige341(std::string_view v, int n, const char* campo, const S& cart, const T& t) {
  // Checked before the fill, because zeros would turn a missing field into a plausible one. For a
  // width of 7, "123" passes and becomes "0000123", while "", "12a" and an 8-digit text raise.
  const S x = Trim(v);
  if (x.empty() || x.size() > static_cast<std::size_t>(n) || x.find_first_not_of("0123456789") != S::npos)
    throw rtl::Exception("A carteira " + cart + " do banco 341 exige o " + campo + " com até " + std::to_string(n) +
                         " dígitos (" + t.Identificacao() + ")");
  return F(x, n);
}
S Livre341(const T& t) {
  const S cart = F(t.Carteira, 3), nn = F(t.NossoNumero, 8);
  S r;
  r.reserve(25);
  if (CarteiraEspecial341(cart)) {
    r.append(cart)
        .append(nn)
        .append(Exige341(t.NumeroDocumento, 7, "número do documento", cart, t))
        .append(Exige341(t.Cedente.CodigoEmpresaBanco, 5, "código do cliente", cart, t));
    // The argument is computed before append changes r, so the digit covers exactly the 23
    // positions gathered so far: 3 + 8 + 7 + 5. The closing "0" makes 25.
    return r.append(Modulo10Boleto(r)).append("0");
  }
  // Branch and account are kept together because they have a check digit of their own, apart from
  // the our-number digit that Dv341 gives.
  const S agCc = Ag(t, 4) + Cc(t, 5);
  // Positions: 3 + 8 + 1 + 9 + 1 + 3 = 25.
  r.append(cart).append(nn).append(Dv341(t)).append(agCc).append(Modulo10Boleto(agCc)).append("000");
  return r;
}
void Fmt341(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(t.Cedente.CodigoCedente, 5) + "-" + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = F(t.Carteira, 3) + "/" + F(t.NossoNumero, 8) + "-" + Dv341(t);
  x.Carteira = F(t.Carteira, 3);
  Padrao(t, x);
}

// The older layout (SINCO) numbers its titles with 18 digits beginning with 9, and its free field is "1"
// + the beneficiary code of 6 digits + that number; the current one (SIGCB) numbers them with 17.
bool Sinco104(const T& t) {
  // Both conditions are needed: a 17-digit number that begins with 9 belongs to the current
  // layout. The length is tested first, so nn[0] is never read from an empty text.
  const S nn = Trim(t.NossoNumero);
  return nn.size() == 18 && nn[0] == '9';
}
// The one source of the number for digit, free field and printed text. An 18-digit number that
// does not begin with 9 goes through the strict 17-digit width and raises if its first digit is
// significant.
S Nn104(const T& t) { return Sinco104(t) ? Trim(t.NossoNumero) : Estrito(t.NossoNumero, 17, "Nosso número", t); }
S Dv104(const T& t) { return Modulo11Boleto(Nn104(t), 9); }
S Livre104(const T& t) {
  const S n = Nn104(t);
  // 1 + 6 + 18 = 25, with no check digit at the end.
  if (Sinco104(t)) return "1" + Estrito(t.Cedente.CodigoCedente, 6, "Código do beneficiário", t) + n;
  // Both forms fill 7 positions: a 7-digit code takes the place that the check digit has after a
  // 6-digit one.
  const S b = t.Cedente.Cedente7posicoes ? F(t.Cedente.CodigoCedente, 7)
                                         : F(t.Cedente.CodigoCedente, 6) + F(t.Cedente.DigitoCodigoCedente, 1);
  // The number is not carried in its own order: its first two digits are placed between its
  // groups. 14123456000000789 becomes 123, 1, 456, 4, 000000789. Sub counts from 1, and Nn104
  // guarantees the 17 digits.
  const S k = b + Sub(n, 3, 5) + Sub(n, 1, 1) + Sub(n, 6, 8) + Sub(n, 2, 2) + Sub(n, 9, 17);
  // The closing digit covers the 24 positions before it, beneficiary code included.
  return k + Modulo11Boleto(k, 9);
}
// A kind not listed gives an empty text, which Fmt104 prints in place of the "DM" from Padrao.
S Especie104(TEspecieDocumento e) {
  switch (e) {
    case edApoliceSeguro: return "AP";
    case edCheque: return "CH";
    case edDuplicataMercantil: return "DM";
    case edDuplicataMercantialIndicacao: return "DMI";
    case edDuplicataRural: return "DR";
    case edDuplicataServico: return "DS";
    case edDuplicataServicoIndicacao: return "DSI";
    case edFatura: return "FAT";
    case edLetraCambio: return "LC";
    case edMensalidadeEscolar: return "ME";
    case edTriplicataMercantil: return "TM";
    case edNotaCreditoComercial: return "NCC";
    case edNotaCreditoExportacao: return "NCE";
    case edNotaCreditoIndustrial: return "NCI";
    case edNotaCreditoRural: return "NCR";
    case edNotaDebito: return "ND";
    case edNotaPromissoria: return "NP";
    case edNotaPromissoriaRural: return "NPR";
    case edNotaSeguro: return "NS";
    case edParcelaConsorcio: return "PC";
    case edRecibo: return "RC";
    case edTriplicataServico: return "TS";
    default: return "";
  }
}
void Fmt104(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(t.Cedente.CodigoCedente, t.Cedente.Cedente7posicoes ? 7 : 6) + "-" +
                           t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = Nn104(t) + "-" + Dv104(t);
  x.Carteira = L(t.Carteira, 2);
  Padrao(t, x);
  x.EspecieDocumento = Especie104(t.EspecieDocumento);
}

bool Registrada399(const T& t) { return t.CobrancaRegistrada != 0; }
// There is no overflow test. The longest text passed here is a 13-digit number plus two digits,
// far below the 64-bit limit. An empty text gives 0; anything but a digit raises.
unsigned long long Decimal(const S& d) {
  unsigned long long v = 0;
  for (char c : d) {
    if (c < '0' || c > '9') throw rtl::EConvertError("'" + d + "' is not a valid integer value");
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  return v;
}
// The CNR suffix of a 13-digit number: its modulus-11 digit, the type "4", and a modulus-11 digit over
// the sum of number + first digit + type, the beneficiary code and the due date as ddmmyy, which ties
// the three together.
S SufixoCnr(const S& numero, const T& t) {
  const S d1 = Modulo11Boleto(numero, 9);
  int a, m, d;
  rtl::DecodeDate(t.DataVencimento, a, m, d);
  // The date enters the sum as a plain number: 5 March 2031 is 50331, its leading zero lost
  // without effect. Adding 100 before the last modulus keeps the year part from going negative.
  const unsigned long long ddmmaa = static_cast<unsigned long long>(d * 10000 + m * 100 + (a % 100 + 100) % 100);
  // With number 0000000012345, a first digit of 7, code 1234 and that same date, the sum is
  // 1234574 + 1234 + 50331 = 1286139.
  const unsigned long long soma = Decimal(numero + d1 + "4") + Decimal(F(t.Cedente.CodigoCedente, 7)) + ddmmaa;
  // The last digit is taken over the sum, so a change of number, code or due date alters what it
  // is computed from.
  return d1 + "4" + Modulo11Boleto(std::to_string(soma), 9);
}
// The number of an unregistered (CNR) slip (13 digits) and its suffix, told apart by the stored
// our-number's length alone: up to 13 digits it is the bare number, whose suffix is computed here; a
// longer one carries its suffix in its last three digits, and that suffix must be the number's. (Read by
// its digits, a bare number whose last three happened to match the suffix of the rest became that other
// title's number.)
struct Cnr {
  S numero, sufixo;
};
Cnr NossoNumeroCnr(const T& t) {
  const S nn = Trim(t.NossoNumero);
  // Up to 13 digits nothing is verified, because there is no suffix to compare: the number is
  // filled with zeros and the suffix computed.
  if (nn.size() <= 13) {
    const S numero = F(nn, 13);
    return {numero, SufixoCnr(numero, t)};
  }
  // A 16-digit text gives 13 digits and a suffix of 3; a 14-digit one gives 11, filled to 13. A
  // longer text raises if a significant digit would be cut.
  const S numero = Estrito(nn.substr(0, nn.size() - 3), 13, "Nosso número", t);
  // Recomputed from the title as it is now. A stored number with its suffix is therefore refused
  // once the due date or the beneficiary code has changed and the suffix no longer matches.
  const S sufixo = SufixoCnr(numero, t);
  if (nn.substr(nn.size() - 3) != sufixo)
    throw rtl::Exception("Os três últimos dígitos do nosso número CNR devem ser " + sufixo + " (" + t.Identificacao() +
                         ")");
  return {numero, sufixo};
}
// The result's length depends on the kind of slip: a modulus-11 digit when registered, the whole
// three-character suffix when not.
S Dv399(const T& t) { return Registrada399(t) ? Modulo11Boleto(F(t.NossoNumero, 10), 7) : NossoNumeroCnr(t).sufixo; }
bool Corr637(const T& t) { return Trim(Conta(t).BancoCorrespondente) == "637"; }
// The Julian date of a CNR slip: the caller's own when it gives one, otherwise that of the due date, which
// the suffix binds. Read here rather than filled on the issuing roads, so that every road (and every copy
// of a title, which does not carry it) bars the same date; without a due date there is none to bar.
S DataJuliana399(const T& t) {
  if (!EmBranco(t.DataJuliana)) return F(t.DataJuliana, 4);
  // Only the day part of the date counts, so a time without a date is also taken as no due date.
  // This test is skipped when the caller gave its own Julian date.
  if (static_cast<long long>(t.DataVencimento) == 0)
    throw rtl::Exception(
        "Data de vencimento não informada: o boleto CNR leva a data juliana do vencimento no código de barras (" +
        t.Identificacao() + ")");
  // 5 March 2031 is day 64 of a year ending in 1, so DataJuliano gives 641 and the field reads
  // "0641".
  return F(std::to_string(DataJuliano(t.DataVencimento)), 4);
}
S Livre399(const T& t) {
  if (!Registrada399(t)) {
    const S numero = NossoNumeroCnr(t).numero;  // its errors come first
    // 7 + 13 + 4 + 1 = 25. The suffix is checked but not carried; the due date reaches the bar
    // code through the Julian date.
    return F(t.Cedente.CodigoCedente, 7) + numero + DataJuliana399(t) + "2";
  }
  S conta;
  // Account and digit must fill 7 positions together: 5 + 2 in the bank's own layout and, under
  // correspondent 637, 6 + 1 for a one-character digit or 5 plus the digit as stored, which needs
  // two characters there.
  if (!Corr637(t)) conta = Cc(t, 5) + F(Conta(t).DigitoConta, 2);
  else if (Conta(t).DigitoConta.size() == 1) conta = Cc(t, 6) + Conta(t).DigitoConta;
  else conta = Cc(t, 5) + Conta(t).DigitoConta;
  // 10 + 1 + 4 + 7 + 3 = 25.
  return F(t.NossoNumero, 10) + Modulo11Boleto(F(t.NossoNumero, 10), 7) + Ag(t, 4) + conta + "001";
}
void Fmt399(const T& t, TbkTextosBoleto& x) {
  // This layout prints no document kind and does not call Padrao.
  x.EspecieDocumento = "";
  if (!Registrada399(t)) {
    const Cnr cnr = NossoNumeroCnr(t);
    x.NossoNumero = cnr.numero + cnr.sufixo;
  }
  // An unregistered slip leaves here with its number set; its branch, portfolio and bank-use texts
  // stay as the caller passed them.
  if (t.CobrancaRegistrada != 1) return;
  // Follows the account split of Livre399, so the printed account has the same 6 + 1 or 5 + 2 form
  // as the bar code.
  if (Corr637(t) && Conta(t).DigitoConta.size() == 1)
    x.AgenciaCodigoCedente = Ag4(t) + "/" + F(Conta(t).NumeroConta, 6) + "-" + Conta(t).DigitoConta;
  else x.AgenciaCodigoCedente = Ag4(t) + "/" + F(Conta(t).NumeroConta, 5) + "-" + F(Conta(t).DigitoConta, 2);
  x.NossoNumero = F(t.NossoNumero, 10) + "-" + Dv399(t);
  x.UsoBanco = Trim(Conta(t).UsoBanco);
}

S Dv021(const T& t) {
  const S n = F(t.NossoNumero, 8);
  // Two digits in sequence: the second covers the number with the first appended, and its weights
  // run to 10 instead of 9.
  const S d1 = Modulo11Boleto(n, 9);
  return d1 + Modulo11Boleto(n + d1, 10);
}
// The two digits of the ASBACE key: a modulus-10 digit, then a modulus-11 digit that may push it.
S DigitosChaveASBACE(const S& k) {
  int c1 = Int(Modulo10Boleto(k));
  int r = Int(Modulo11Boleto(k + std::to_string(c1), 7, true));
  // Remainder 1 would need the digit 10. The first digit is raised by one instead, 9 wrapping to
  // 0, and the remainder taken again over the changed key, so the two digits always agree with
  // each other.
  if (r == 1) {
    c1 = (c1 + 1) % 10;
    r = Int(Modulo11Boleto(k + std::to_string(c1), 7, true));
  }
  // Remainder 0 gives "0", as 11 - 0 would take two positions and break the key's length.
  return std::to_string(c1) + std::to_string(r == 0 ? 0 : 11 - r);
}
// The ASBACE key's collection type: "4" registered, "2" issued by the beneficiary without registration.
S TipoCobranca021(const T& t) { return t.CobrancaRegistrada == 0 ? "2" : "4"; }
S Livre021(const T& t) {
  // 8 + 11 + 1 + 3 = 23 positions, to which the two key digits are added. Account and account
  // digit are joined first and limited to their first 11 characters.
  const S k =
      F(t.NossoNumero, 8) + F(Ini(Conta(t).NumeroConta + Conta(t).DigitoConta, 11), 11) + TipoCobranca021(t) + "021";
  return k + DigitosChaveASBACE(k);
}
void Fmt021(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(t.Cedente.CodigoCedente, 11) + "-" + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = F(t.NossoNumero, 8) + "-" + Dv021(t);
  x.Carteira = F(t.Carteira, 2);
  Padrao(t, x);
}

S X748(const T& t) {
  // A missing or all-zero beneficiary code is replaced by the account. The digit and the free
  // field both ask here, so they use the same value.
  const S c = F(t.Cedente.CodigoCedente, 5);
  return c != "00000" ? c : Cc(t, 5);
}
S Dv748(const T& t) {
  // Covers branch 4, post 2, beneficiary 5 and number 8; the portfolio is left out.
  return Modulo11Boleto(Ag(t, 4) + F(Conta(t).PostoAgencia, 2) + X748(t) + F(t.NossoNumero, 8), 9);
}
S Livre748(const T& t) {
  // The digit is appended before the fill, so a short number stays next to its digit and the zeros
  // go in front. Only the value 1 counts as registered here. The 24 positions built here get their
  // own closing digit below.
  const S k = S(t.CobrancaRegistrada == 1 ? "1" : "3") + F(t.Carteira, 1) + F(t.NossoNumero + Dv748(t), 9) + Ag(t, 4) +
              F(Conta(t).PostoAgencia, 2) + X748(t) + "10";
  return k + Modulo11Boleto(k, 9);
}
void Fmt748(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "." + Conta(t).PostoAgencia + "." + F(t.Cedente.CodigoCedente, 5);
  // Expects the 8-digit number: "31200001" prints as "31/200001-" and the digit.
  x.NossoNumero = F(Sub(t.NossoNumero, 1, 2), 2) + "/" + F(Sub(t.NossoNumero, 3, 8), 6) + "-" + Dv748(t);
  x.Carteira = F(t.Carteira, 3);
  x.EspecieDocumento = "DM";
  UsoSeNaoBranco(t, x.UsoBanco);
}

S Dv756(const T& t) {
  // The key has 21 digits, 4 + 9 + 1 + 7. The weights below run from the left, so these widths
  // decide which weight each digit meets.
  const S d = F(Conta(t).CodigoAgencia, 4) + F(t.Cedente.CodigoCedente, 9) + F(t.Cedente.DigitoCodigoCedente, 1) +
              F(t.NossoNumero, 7);
  // Branch 1, code 123 with digit 4 and number 1 give 7 + 9 + 14 + 9 + 4 + 3 = 46; the remainder
  // by 11 is 2, so the digit is "9".
  static constexpr int kPesos[4] = {3, 1, 9, 7};
  int soma = 0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d[i] < '0' || d[i] > '9') throw rtl::EConvertError("'" + S(1, d[i]) + "' is not a valid integer value");
    soma += (d[i] - '0') * kPesos[i % 4];
  }
  const int r = soma % 11;
  // Remainders 0 and 1 both give "0", since 11 and 10 do not fit the single position.
  return r <= 1 ? "0" : std::to_string(11 - r);
}
// The modality is the contract's own; titles that do not give it keep the one the portfolio implies.
S Modalidade756(const T& t) {
  // Portfolio 1 without a modality gives "01". A modality with more than two significant digits
  // raises.
  return EmBranco(t.Modalidade) ? F(t.Carteira, 2) : Estrito(t.Modalidade, 2, "Modalidade", t);
}
// The instalment of 3 digits; a title without one is the single instalment "001" (the layout has no
// instalment 0).
S Parcela756(const T& t) { return EmBranco(t.Parcela) ? S("001") : Estrito(t.Parcela, 3, "Parcela", t); }
S Livre756(const T& t) {
  // 1 + 4 + 2 + 6 + 1 + 7 + 1 + 3 = 25. The instalment is in the bar code but not under the digit,
  // so instalments of one number share their digit.
  return F(t.Carteira, 1) + Ag(t, 4) + Modalidade756(t) + F(ExtraiNumeroBoleto(t.Cedente.CodigoCedente), 6) +
         F(t.Cedente.DigitoCodigoCedente, 1) + F(t.NossoNumero, 7) + F(Dv756(t), 1) + Parcela756(t);
}
void Fmt756(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente =
      Ag4(t) + "/" + F(ExtraiNumeroBoleto(t.Cedente.CodigoCedente), 6) + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = F(t.NossoNumero, 7) + (Conta(t).ImprimirDigitoBoleto == 1 ? "-" + Dv756(t) : S());
  x.Carteira = F(t.Carteira, 1);
  Padrao(t, x);
}

S Dv004(const T& t) { return Modulo11Boleto(F(t.NossoNumero, 7), 9); }
S Livre004(const T& t) {
  // 4 + 7 + 1 + 7 + 1 + 2 + 3 = 25; the check digit sits right after the number it covers.
  return Ag(t, 4) + Cc(t, 7) + F(Conta(t).DigitoConta, 1) + F(t.NossoNumero, 7) + F(Dv004(t), 1) + F(t.Carteira, 2) +
         "000";
}
void Fmt004(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente =
      Ag4(t) + "-" + Conta(t).DigitoAgencia + "/" + F(t.Cedente.CodigoCedente, 7) + "-" + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = F(t.NossoNumero, 7) + "-" + Dv004(t);
  x.Carteira = F(t.Carteira, 2);
  Padrao(t, x);
}

S Dv275(const T& t) { return Modulo10Boleto(F(t.NossoNumero, 15) + Ag(t, 4) + Cc(t, 7)); }
// Carries the account's own digit, not the our-number digit of Dv275, and 13 digits of the number
// where the printed text shows 15.
S Livre275(const T& t) { return Ag(t, 4) + Cc(t, 7) + F(Conta(t).DigitoConta, 1) + F(t.NossoNumero, 13); }
void Fmt275(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(Conta(t).NumeroConta, 7) + "-" + Conta(t).DigitoConta;
  x.NossoNumero = F(t.NossoNumero, 15) + "-" + Dv275(t);
  x.Carteira = F(t.Carteira, 1);
  Padrao(t, x);
  x.EspecieDocumento = "";
}
S Livre356(const T& t) {
  // Same positions as Livre275, but the one after the account holds a modulus-10 digit over
  // number, branch and account.
  return Ag(t, 4) + Cc(t, 7) + Modulo10Boleto(F(t.NossoNumero, 13) + Ag(t, 4) + Cc(t, 7)) + F(t.NossoNumero, 13);
}
void Fmt356(const T& t, TbkTextosBoleto& x) {
  // The digit after the account is computed with the our-number, so it changes from title to title
  // and is not the account's own digit.
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(Conta(t).NumeroConta, 7) + "-" +
                           Modulo10Boleto(F(t.NossoNumero, 7) + Ag4(t) + F(Conta(t).NumeroConta, 7));
  x.NossoNumero = F(t.NossoNumero, 7);
  x.Carteira = F(t.Carteira, 2);
  Padrao(t, x);
}

S Dv453(const T& t) {
  const int s = Int(Modulo10Peso1973(Ag(t, 4) + F(Conta(t).TipoContrato, 2) + F(Conta(t).NumeroContrato, 7) +
                                     F(Conta(t).DigitoContrato, 1) + F(t.NossoNumero, 7)));
  // The complement to 10: 3 gives "7". Zero stays "0", because 10 would take two positions.
  return s == 0 ? "0" : std::to_string(10 - s);
}
// The free field takes the branch's last three digits (the bank's layout has three positions for
// it; the our-number digit above reads all four).
S Livre453(const T& t) {
  // Contract type, number and digit take the place of the account: 1 + 3 + 2 + 7 + 1 + 7 + 1 + 3 =
  // 25.
  return "0" + F(Conta(t).CodigoAgencia, 3) + F(Conta(t).TipoContrato, 2) + F(Conta(t).NumeroContrato, 7) + F(Conta(t).DigitoContrato, 1) +
         F(t.NossoNumero, 7) + F(Dv453(t), 1) + "000";
}
void Fmt453(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente =
      Ag4(t) + " " + F(Conta(t).TipoConta, 2) + "." + F(Conta(t).NumeroConta, 7) + "-" + Conta(t).DigitoConta;
  x.NossoNumero = F(t.NossoNumero, 7) + "-" + Dv453(t);
  x.Carteira = "CV";
  Padrao(t, x);
  // Set after Padrao to replace its trimmed text; an empty UsoBanco prints as ten zeros.
  x.UsoBanco = F(Conta(t).UsoBanco, 10);
}

// The same formula gives the inner digit of bank 237 slips whose correspondent is 422.
S Dv422(const T& t) { return Modulo11Caixa(F(t.NossoNumero, 8), 9); }
S Livre422(const T& t) {
  // The branch has 5 positions here and the account 8: 1 + 5 + 8 + 1 + 8 + 1 + 1 = 25.
  return "7" + Ag(t, 5) + Cc(t, 8) + F(t.Cedente.DigitoCodigoCedente, 1) + F(t.NossoNumero, 8) + F(Dv422(t), 1) + "2";
}
void Fmt422(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente =
      F(Conta(t).CodigoAgencia, 5) + "/" + F(t.Cedente.CodigoCedente, 8) + "-" + F(t.Cedente.DigitoCodigoCedente, 1);
  x.NossoNumero = F(t.NossoNumero, 8) + "-" + Dv422(t);
  x.Carteira = F(t.Carteira, 2);
  Padrao(t, x);
}

S Dv479(const T& t) { return Modulo11Boleto(F(t.NossoNumero, 8), 9); }
// 9 + 14 + 1 + 1 = 25; neither branch nor account is carried.
S Livre479(const T& t) { return F(t.Cedente.CodigoCedente, 9) + F(t.NossoNumero, 14) + Dv479(t) + "8"; }
void Fmt479(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Conta(t).CodigoAgencia + "/" + t.Cedente.CodigoCedente;
  x.NossoNumero = B(t.NossoNumero, 14) + "-" + Dv479(t);
  x.Carteira = L(t.Carteira, 3);
  Padrao(t, x);
}

S Dv409(const T& t) { return Modulo11Boleto(F(t.NossoNumero, 10), 9); }
// A second digit over "1", the number and the first digit. The printed text shows that same "1" in
// front.
S Dv409b(const T& t) { return Modulo11Boleto("1" + F(t.NossoNumero, 10) + Dv409(t), 9); }
S Livre409(const T& t) {
  int a, m, d;
  rtl::DecodeDate(t.DataVencimento, a, m, d);
  char ymd[8];
  // Year first: 5 March 2031 is "310305". The year is brought into 0 to 99, so the six digits and
  // the terminator fit the buffer.
  std::snprintf(ymd, sizeof ymd, "%02d%02d%02d", ((a % 100) + 100) % 100, m, d);
  // 2 + 6 + 4 + 1 + 10 + 1 + 1 = 25. The due date is part of the field, so changing it changes the
  // bar code.
  return "04" + S(ymd) + Ag(t, 4) + F(Conta(t).DigitoAgencia, 1) + F(t.NossoNumero, 10) + Dv409(t) + Dv409b(t);
}
void Fmt409(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = B(Conta(t).CodigoAgencia, 4) + "-" + F(Conta(t).DigitoAgencia, 1) + "/" +
                           F(t.Cedente.CodigoCedente, 6) + "-" + F(t.Cedente.DigitoCodigoCedente, 1);
  x.NossoNumero = "1/" + F(t.NossoNumero, 10) + Dv409(t) + "/" + Dv409b(t);
  x.Carteira = L(t.Carteira, 3);
  Padrao(t, x);
}

S Dv347(const T& t) { return Modulo11Boleto(F(t.Carteira, 2) + F(t.NossoNumero, 6), 9); }
S Livre347(const T& t) {
  // The digit is taken with the number in front of branch and code, though the field places the
  // number last. Fmt347 repeats this order to print the same digit.
  return Ag(t, 4) + F(t.Cedente.CodigoCedente, 7) +
         Modulo10Boleto(F(t.NossoNumero, 13) + Ag(t, 4) + F(t.Cedente.CodigoCedente, 7)) + F(t.NossoNumero, 13);
}
void Fmt347(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "." + F(t.Cedente.CodigoCedente, 7) + "." +
                           Modulo10Boleto(F(t.NossoNumero, 13) + Ag4(t) + F(t.Cedente.CodigoCedente, 7));
  x.NossoNumero = F(t.NossoNumero, 13);
  x.Carteira = L(t.Carteira, 2);
  Padrao(t, x);
  // Replaces the "DM" of Padrao by a numeric code; a kind not listed prints nothing.
  switch (t.EspecieDocumento) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: x.EspecieDocumento = "01"; break;
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: x.EspecieDocumento = "08"; break;
    case edNotaSeguro: x.EspecieDocumento = "03"; break;
    case edRecibo: x.EspecieDocumento = "05"; break;
    default: x.EspecieDocumento = "";
  }
}

S Dv653(const T& t) { return Modulo10Boleto(F(t.NossoNumero, 8)); }
// 5 + 8 + 8 + 4 = 25. Neither this field nor the printed number shows the digit of Dv653.
S Livre653(const T& t) { return "30000" + F(t.NossoNumero, 8) + F(t.Cedente.CodigoEmpresaBanco, 8) + "0000"; }
void Fmt653(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(t.Cedente.CodigoCedente, 9) + "-" + t.Cedente.DigitoCodigoCedente;
  x.NossoNumero = F(t.NossoNumero, 8);
  x.Carteira = F(t.Carteira, 3);
  Padrao(t, x);
}

S Dv745(const T& t) { return Modulo11Base9(F(t.NossoNumero, 11)); }
S Livre745(const T& t) {
  // 1 + 3 + 9 + 11 + 1 = 25. The agreement is trimmed first so that stray blanks do not take up
  // its 9 positions.
  return "3" + F(t.Carteira, 3) + F(Trim(t.Cedente.CodigoConvenio), 9) + F(t.NossoNumero, 11) + Dv745(t);
}
void Fmt745(const T& t, TbkTextosBoleto& x) {
  x.AgenciaCodigoCedente = Ag4(t) + "/" + F(Trim(t.Cedente.CodigoConvenio), 9);
  x.NossoNumero = F(t.NossoNumero, 11) + "-" + Dv745(t);
  x.UsoBanco = Trim(Conta(t).UsoBanco);
  // This layout does not call Padrao. Kinds other than these two keep the caller's text, and so
  // does the portfolio.
  if (t.EspecieDocumento == edDuplicataMercantil) x.EspecieDocumento = "DM";
  else if (t.EspecieDocumento == edDuplicataMercantialIndicacao) x.EspecieDocumento = "DMI";
}

// ---- The table ---------------------------------------------------------------------------

// What a bank's file operations do.
enum class Arquivos { Recusa, Falso, Itau400, Caixa };

// One row holds everything that sets a bank apart. The three functions are called without a null
// test, so a row must fill them all.
struct DefinicaoBanco {
  const char* codigo;
  const char* nome;
  // Recusa raises, Falso does nothing, Itau400 uses the shared 400-column routines with the row's
  // code and name, and Caixa chooses by layout or record length.
  Arquivos arquivos;
  const char* codigoMsg;   // code quoted by a refusal (275 quotes 356)
  bool retornoDizRemessa;  // the refusing return of 347 and 604 speaks of "remessa"
  S (*digito)(const T&);
  S (*livre)(const T&);
  void (*formatar)(const T&, TbkTextosBoleto&);
};

// The rows must live as long as the program runs, because rule objects and factories keep
// references to them. Rows may share functions: changing one changes each bank that names it.
const DefinicaoBanco kBancos[] = {
    {"001", "Banco do Brasil SA", Arquivos::Recusa, "001", false, Dv001, Livre001, Fmt001},
    {"004", "BANCO DO NORDESTE", Arquivos::Recusa, "004", false, Dv004, Livre004, Fmt004},
    {"021", "BANESTES", Arquivos::Recusa, "021", false, Dv021, Livre021, Fmt021},
    {"033", "Santander", Arquivos::Recusa, "033", false, Dv033, Livre033, Fmt033},
    {"094", "Banco FINAXIS", Arquivos::Falso, "094", false, Dv094, Livre094, Fmt094},
    {"104", "Caixa Econ. Federal", Arquivos::Caixa, "104", false, Dv104, Livre104, Fmt104},
    {"212", " Banco Original S/A", Arquivos::Recusa, "212", false, Dv707, Livre707, Fmt246},
    {"224", "BANCO FIBRA", Arquivos::Falso, "224", false, Dv707, Livre707, Fmt224},
    {"237", "BRADESCO S.A.", Arquivos::Falso, "237", false, Dv237, Livre237, Fmt237},
    {"246", "ABC do Brasil", Arquivos::Recusa, "246", false, Dv707, Livre707, Fmt246},
    {"274", "Banco BMP", Arquivos::Falso, "274", false, Dv329, Livre329, Fmt457},
    {"275", "Banco Real S.A.", Arquivos::Recusa, "356", false, Dv275, Livre275, Fmt275},
    {"329", "QI SCD", Arquivos::Falso, "329", false, Dv329, Livre329, Fmt329},
    {"336", "C6 BANK", Arquivos::Falso, "336", false, Dv336, Livre336, Fmt336},
    {"341", "Banco Itaú S.A.", Arquivos::Itau400, "341", false, Dv341, Livre341, Fmt341},
    {"347", "SUDAMERIS", Arquivos::Recusa, "347", true, Dv347, Livre347, Fmt347},
    {"356", "Banco Real ABN AMRO", Arquivos::Recusa, "356", false, Dv275, Livre356, Fmt356},
    {"399", "HSBC", Arquivos::Recusa, "399", false, Dv399, Livre399, Fmt399},
    {"409", "UNIBANCO", Arquivos::Recusa, "409", false, Dv409, Livre409, Fmt409},
    {"422", "Banco Safra", Arquivos::Recusa, "422", false, Dv422, Livre422, Fmt422},
    {"453", "BANCO RURAL", Arquivos::Recusa, "453", false, Dv453, Livre453, Fmt453},
    {"457", "UY3", Arquivos::Falso, "457", false, Dv329, Livre329, Fmt457},
    {"479", "Bank Boston", Arquivos::Recusa, "479", false, Dv479, Livre479, Fmt479},
    {"594", "ASA SCD.", Arquivos::Recusa, "594", false, Dv707, Livre707, Fmt594},
    {"604", "BANCO INDUSTRIAL DO BRASIL", Arquivos::Recusa, "604", true, Dv707, Livre707, Fmt604},
    {"643", "Banco Pine S/A", Arquivos::Recusa, "643", false, Dv707, Livre707, Fmt643},
    {"653", "Banco Indusval S. A. - Voiter", Arquivos::Itau400, "653", false, Dv653, Livre653, Fmt653},
    {"707", "DAYCOVAL", Arquivos::Falso, "707", false, Dv707, Livre707, Fmt707},
    {"745", "CITIBANK", Arquivos::Recusa, "745", false, Dv745, Livre745, Fmt745},
    {"748", "SICREDI", Arquivos::Falso, "748", false, Dv748, Livre748, Fmt748},
    {"756", "SICOOB", Arquivos::Falso, "756", false, Dv756, Livre756, Fmt756},
};

// The rule class of one bank ("TbkBanco" + code), driven by its row of the table.
class TbkBancoTabela final : public TbkRegraBanco {
 public:
  explicit TbkBancoTabela(const DefinicaoBanco& d) : d_(d) {}
  S GetNomeBanco() const override { return d_.nome; }
  S CalcularDigitoNossoNumero(const T& t) const override { return d_.digito(t); }
  S GetCampoLivreCodigoBarra(const T& t) const override { return d_.livre(t); }
  void FormatarBoleto(const T& t, S& agCed, S& nn, S& cart, S& esp, S& uso) const override {
    // Starts from the caller's texts, so a layout that leaves a field alone returns it unchanged.
    TbkTextosBoleto x{agCed, nn, cart, esp, uso};
    d_.formatar(t, x);
    // Handed back only after the layout has finished: if it raises, the caller's five texts are
    // untouched.
    agCed = std::move(x.AgenciaCodigoCedente);
    nn = std::move(x.NossoNumero);
    cart = std::move(x.Carteira);
    esp = std::move(x.EspecieDocumento);
    uso = std::move(x.UsoBanco);
  }
  bool GerarRemessa(TbkCobranca& c, std::vector<S>& remessa) const override {
    switch (d_.arquivos) {
      case Arquivos::Falso: return false;
      case Arquivos::Itau400: return GerarRemessaCnab400Itau(d_.codigo, d_.nome, c, remessa);
      case Arquivos::Caixa:
        if (c.LayoutArquivo == laCNAB240) return GerarRemessaCNAB240(c, remessa);
        if (c.LayoutArquivo == laCNAB400) return GerarRemessaCNAB400(c, remessa);
        // Any other layout is reported as false, not as an error.
        return false;
      case Arquivos::Recusa: break;
    }
    throw rtl::Exception(
        Fmt("Geração de arquivo remessa não está disponível para o banco %s - %s", {d_.codigoMsg, d_.nome}));
  }
  bool LerRetorno(TbkCobranca& c, const TbkLinhas& retorno) const override {
    switch (d_.arquivos) {
      case Arquivos::Falso: return false;
      case Arquivos::Itau400: return LerRetornoCnab400Itau(d_.codigo, d_.nome, c, retorno);
      case Arquivos::Caixa: {
        // The first line alone decides the layout. An empty return counts as length 0 and so
        // raises below.
        const std::size_t n = retorno.empty() ? 0 : TamanhoRegistro(retorno.front());
        if (n == 240) {
          c.LayoutArquivo = laCNAB240;
          return LerRetornoCNAB240(c, retorno);
        }
        if (n == 400) {
          c.LayoutArquivo = laCNAB400;
          return LerRetornoCNAB400(c, retorno);
        }
        // Recorded before raising, so the collection does not keep the layout of an earlier
        // return.
        c.LayoutArquivo = laOutro;
        throw rtl::Exception("Tamanho de registro inválido: " + std::to_string(n));
      }
      case Arquivos::Recusa: break;
    }
    RecusaRetorno();
  }
  bool LerRetornoEmBlocos(TbkCobranca& c, TbkLinhasRetorno& retorno) const override {
    switch (d_.arquivos) {
      case Arquivos::Falso: return true;  // nothing is read
      case Arquivos::Itau400: return LerRetornoCnab400Itau(d_.codigo, d_.nome, c, retorno);
      case Arquivos::Caixa:
        // CNAB 240 records are paired (T with U) over the lines held whole.
        if (TamanhoRegistro(retorno.Cabecalho()) != 400) return false;
        c.LayoutArquivo = laCNAB400;
        return LerRetornoCNAB400(c, retorno);
      case Arquivos::Recusa: break;
    }
    RecusaRetorno();
  }

 private:
  // Never returns, which is what lets the two reading methods end without a return value after
  // calling it.
  [[noreturn]] void RecusaRetorno() const {
    throw rtl::Exception(Fmt(d_.retornoDizRemessa
                                 ? "Processamento de arquivo remessa não está disponível para o banco %s - %s"
                                 : "Processamento de arquivo retorno não está disponível para o banco %s - %s",
                             {d_.codigoMsg, d_.nome}));
  }

  const DefinicaoBanco& d_;
};

}  // namespace

int DataJuliano(rtl::TDateTime AData) {
  int a, m, d;
  rtl::DecodeDate(AData, a, m, d);
  // Both dates come from EncodeDate, so the time of day drops out; the 1 added makes 1 January day
  // 1.
  const int dia = static_cast<int>(rtl::EncodeDate(a, m, d) - rtl::EncodeDate(a, 1, 1)) + 1;
  // Day of the year followed by the last digit of the year: 31 December 2028, a leap year, is
  // 3668, and 1 January 2031 is 11. Callers that need four positions must fill it.
  return dia * 10 + (a % 10 + 10) % 10;
}

void RegistraBancosDaCobranca(std::map<std::string, TbkFabricaRegra, std::less<>>& registro) {
  // Keys look like "TbkBanco001". emplace leaves an existing key as it is, so a rule registered
  // earlier wins. Each factory refers to its table row, not to the loop, and stays valid after it.
  for (const DefinicaoBanco& d : kBancos)
    registro.emplace(S("TbkBanco") + d.codigo, [&d] { return std::make_unique<TbkBancoTabela>(d); });
}

}  // namespace bkCobranca
