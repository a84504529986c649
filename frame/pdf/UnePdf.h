#pragma once
// The pages of several PDF files, in order, as one PDF document. Kept apart from the rest of the
// frame: qpdf's headers do not build as C++20 with clang's libstdc++ headers, so this unit is built
// as C++17 (frame/CMakeLists.txt) and its interface holds only standard types.
#include <string>
#include <vector>

namespace UnePdf {

// The bytes of the merged document; raises std::exception with qpdf's reason when a file cannot
// be read.
std::string UnePaginas(const std::vector<std::string>& arquivos);

}  // namespace UnePdf
