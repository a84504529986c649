#pragma once
// The freight letter of a subcontracted CT-e: one A4 page per letter with its advance, driver and
// letter copies, the letter number in figures and as a bar code, the notices of a freight letter
// or of a transport contract (CIOT), the carrier's choice to print without the company's header,
// and the draft marks of a reprint. Every emission is recorded; a reprint is a real second copy
// only for the users allowed to make one. Both e-document managers print their selected CT-e's
// letters with it.
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/report/Report.h"

namespace U_CartaFrete {

class TCartaFrete {
 public:
  TCartaFrete();
  ~TCartaFrete();

  // Prints (true) or previews the letters of the CT-e selected under IN-list key 1: refuses the
  // run when one of them is not authorised in normal emission; the letters never printed (IN-list
  // key 6) get one emission each and print without draft marks, those printed before (key 5)
  // go to the reprint step. Letters of the company's own fleet are not printed.
  void imprimeCartaFrete(bool p_imprimir);
  // The reprint of the letters printed before: a user not allowed second copies prints them in
  // draft mode; an allowed one is asked and, without "Modo Rascunho.", prints a real copy and
  // records one emission per letter.
  void reimprimeCartaFrete(bool p_imprimir);
  // Records one emission of the letter (the database user, the server's date and time).
  void registraEmissaoCartaFrete(double sequencial_carta_frete);
  // Prints or previews the letters printed before (the reprint data).
  void imprimeCartaFreteImpressa(bool p_imprimir);

  // The letter report, as the last print left it (marks, header, titles).
  report::Report& ppCartaFrete() { return *relatorio_; }
  // The letters of the run never printed (keys 1 and 6) and those printed before (keys 1 and 5).
  db::TQuery Q_CartaFrete, Q_CartaFreteImpressa;

 private:
  void AbreCartas(db::TQuery& q, int chave);
  void Imprime(db::TQuery& q, bool p_imprimir);
  void MarcasRascunho(bool visiveis);
  void PreparaCarta(db::TQuery& q);
  void CabecalhoVisivel(bool visivel);
  std::unique_ptr<report::Report> relatorio_;
  bool logoCarregado_ = false;
};

// The letter number of a CT-e: its series followed by its number, read as one number and padded
// with zeros to 13 digits ("1" and "2345" give "0000000012345").
std::string NumeroCartaFrete(const std::string& serie, const std::string& numero);

}  // namespace U_CartaFrete
