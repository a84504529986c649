/*
 * Appends the pages of each source PDF to an empty document and writes the result to memory; an
 * unreadable source ends the whole merge with qpdf's exception.
 */
#include "frame/pdf/UnePdf.h"

// qpdf 11: no PointerHolder compatibility wanted.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

namespace UnePdf {

std::string UnePaginas(const std::vector<std::string>& arquivos) {
  QPDF out;
  out.emptyPDF();
  QPDFPageDocumentHelper paginas(out);
  // The sources must live until the merged file is written.
  std::vector<std::unique_ptr<QPDF>> fontes;
  for (const std::string& arquivo : arquivos) {
    auto in = std::make_unique<QPDF>();
    in->processFile(arquivo.c_str());
    // The false argument adds each page at the end, which keeps the order of the files.
    for (auto& page : QPDFPageDocumentHelper(*in).getAllPages()) paginas.addPage(page, false);
    fontes.push_back(std::move(in));
  }
  QPDFWriter w(out);
  // Must come before write, and the buffer can be fetched only after it.
  w.setOutputMemory();
  w.write();
  auto buffer = w.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

}  // namespace UnePdf
