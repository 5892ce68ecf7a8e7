/*
 * Picks the writer for a paper format: a new SVG or PDF output over the caller's sink, or null for
 * DXF.
 */
#include <memory>

#include "pdf/pdf_output.h"
#include "run/two_pass_run.h"
#include "svg/svg_output.h"

namespace obxtodxf {

std::unique_ptr<DrawingOutput> MakePaperOutput(OutputFormat format, TextSink& out) {
  switch (format) {
    case OutputFormat::Svg:
      return std::make_unique<SvgOutput>(out);
    case OutputFormat::Pdf:
      return std::make_unique<PdfOutput>(out);
    case OutputFormat::Dxf:
      break;
  }
  return nullptr;
}

}  // namespace obxtodxf
