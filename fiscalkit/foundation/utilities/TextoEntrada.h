#pragma once
// Checks of text that comes in from outside (TX2, pipe records): well-formed UTF-8 without
// control characters, so that a broken value is an error where it is read, not a document that
// fails later.
#include <cstddef>
#include <string>
#include <string_view>

namespace vizTexto {

// The byte offset of the first fault in the text: a byte that does not start or continue a
// well-formed UTF-8 sequence (overlong forms, surrogates and values above U+10FFFF included), or a
// control character other than tab. npos when the text is sound.
std::size_t PrimeiroDefeito(std::string_view aTexto);

// What is wrong at that offset, in words ("UTF-8 inválido (byte 0xC3)", "caractere de controle
// 0x01"), for the messages of the readers.
std::string DescreverDefeito(std::string_view aTexto, std::size_t aPosicao);

// The text with every faulty byte written as \xNN, so that a message can quote the line.
std::string Visivel(std::string_view aTexto);

}  // namespace vizTexto
