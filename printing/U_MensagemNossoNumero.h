#pragma once
// TF_MensagemNossoNumero: the window of the our-number range check. It shows the range message in
// bold red, a fixed note on how to switch the warning off, and closes with "&Ok"; SeqNumeroConta
// holds the bank account the message is about.
#include <string>

#include "forms/C_Form5.h"
#include "platform/ui/StdCtrls.h"

namespace printing {

class TF_MensagemNossoNumero : public C_Form5::TF_Single_Form5 {
 public:
  explicit TF_MensagemNossoNumero(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_MensagemNossoNumero"; }
  ui::TLabel* lblMensagem = nullptr;
  ui::TLabel* Label1 = nullptr;
  // The account whose range the message is about.
  double SeqNumeroConta = 0;
};

// The fixed note of the window, its three lines joined by CR LF.
extern const char* const kObservacaoFaixaNossoNumero;

}  // namespace printing
