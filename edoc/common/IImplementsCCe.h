#pragma once
// IImplementsCCe: what both correction-letter screens (document server and NF-e component) offer.
#include <cstdint>
#include <string>

namespace ui {
class TComponent;
}

namespace Edoc {

// Identity of the interface, as the host's registry knows it.
inline constexpr const char* IID_IImplementsCCe = "{2C6623DF-04D4-4E1C-AFF0-FC16BC123C9B}";

// The screen behind the interface is owned elsewhere; it cannot be deleted through it.
class IImplementsCCe {
 public:
  // Shows the correction letters of the invoice; qtdeCCe comes in and goes out as their number.
  virtual void gerenciarCCE(int id_nota_fiscal, int16_t& qtdeCCe) = 0;
  // Sends the letter being edited (the screen's send button).
  virtual void enviarCCE(ui::TComponent* Sender) = 0;
  // Sends the letter of a CT-e; the message and the error flag come back to the caller.
  virtual void enviarCCE(double idCTeCCe, std::string& vMensagem, bool& vErro) = 0;
  // Mails the letter's XML to the recipient (again, when reenviandoEmail).
  virtual void EnviarXMLCCeDestinatario(bool reenviandoEmail) = 0;
  // Tells the screen the company's messenger mode ("M": document server).
  virtual void SetParametroMensageiro(const std::string& vparam) = 0;

 protected:
  virtual ~IImplementsCCe() = default;
};

}  // namespace Edoc
