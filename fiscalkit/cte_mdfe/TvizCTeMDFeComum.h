#pragma once
// What the CT-e and MDF-e components do alike: the protection of the secrets of their stores, the
// unpacking of a compressed XML, the refresh of their server lists and the test of their e-mail
// settings. Each component gives its kind as data: its exception (through a function that raises
// it), its family's folder of lists, the name the test message carries.
#include <functional>
#include <string>

#include "fiscalkit/foundation/utilities/vizSettings.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/nfe/TvizNFeServidores.h"

namespace vizCTeMDFe {

// Raises the component's exception with the message.
using TFalhar = std::function<void(const std::string& aMensagem)>;

// A secret as the store keeps it: "{enc}" and the kit's encryption (empty stays empty); and back (a
// value without the prefix was written plain, before protection existed, and is read as it is).
std::string ProtegerSegredo(vizGov::TvizGovUtils& aUtils, const std::string& aValor);
std::string DesprotegerSegredo(vizGov::TvizGovUtils& aUtils, const std::string& aValor);

// The XML of a Base64 gzip text (a distribution's docZip: unpacked within the distribution's answer
// limit, past it refused naming the docZip). An empty result first raises "Verifique se o conteúdo
// informado é um xml compactado válido" through aFalharVazio; that or any failure then goes to
// aFalhar as "Ocorreu um erro ao descompactar o XML: ...".
std::string DescompactarXml(vizGov::TvizGovUtils& aUtils, const std::string& aXML, const TFalhar& aFalharVazio,
                            const TFalhar& aFalhar);

// The refresh of the two server lists before a web-service operation (nothing while both are
// younger than 4 hours); never raises: what went wrong goes to aRegistrar (the component's
// exception log). True when the lists were downloaded and replaced.
bool AtualizarServidores(const vizNFe::TAtualizacaoServidores& aAtualizacao,
                         const std::function<void(const std::string& aMensagem)>& aRegistrar);

// The name of the first e-mail setting a message cannot go without (server, port, user, password,
// subject, text), the user's as aRotuloUsuario; empty when none is missing.
std::string CampoEmailVazio(const vizSettings::TvizEmailSettingsBase& aEmail, const char* aRotuloUsuario);

// Sends the test message ("Teste de configuração de e-mail do Componente <aComponente>") after
// aChecar, through aEnviar, and puts the configured subject and text back; empty on success, else
// "Erro ao testar configurações de email: " and the failure. Never raises.
std::string TestarEmail(vizSettings::TvizEmailSettingsBase& aEmail, const std::string& aComponente,
                        const std::function<void()>& aChecar, const std::function<void()>& aEnviar);

}  // namespace vizCTeMDFe
