#include "page_printing.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cerrno>

#include "file_error.h"
#include "replacement_device.h"

namespace tecset {
namespace {

// The page as a PDF through a device of the program's own, which sees every
// write: Qt's PDF printer writes its file itself and drops write errors.
std::optional<PrintFailure> printToFile(QPrinter& printer, const QString& file, const PagePainter& paint) {
  ReplacementDevice device;
  kt246files::FileResult result = device.Start(file);
  if (result.ok()) {
    QPdfWriter writer(&device);
    writer.setPageLayout(printer.pageLayout());
    writer.setResolution(printer.resolution());
    writer.setPdfVersion(printer.pdfVersion());
    writer.setCreator(printer.creator());
    writer.setTitle(printer.docName());
    QPainter painter;
    if (painter.begin(&writer)) {
      paint(painter, writer);
      painter.end();
      result = device.Commit();
    } else {
      result = {kt246files::FileStatus::SystemError, EIO};  // nothing committed: the new file goes
    }
  }
  if (result.ok()) return std::nullopt;
  return PrintFailure{file, fileReason(result)};
}

}  // namespace

std::optional<PrintFailure> printPage(QPrinter& printer, const PagePainter& paint) {
  const QString file = printer.outputFileName();
  if (!file.isEmpty()) return printToFile(printer, file, paint);
  // Without a print system Qt falls back to a PDF, which needs a file.
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    return PrintFailure{{}, QStringLiteral("There is no printer to print on.")};
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    return PrintFailure{{}, QStringLiteral("The printer \"%1\" did not take the job.").arg(printer.printerName())};
  }
  paint(painter, printer);
  if (!painter.end() || printer.printerState() == QPrinter::Error) {
    return PrintFailure{{}, QStringLiteral("The printer \"%1\" did not take the job.").arg(printer.printerName())};
  }
  return std::nullopt;
}

QString printFailureMessage(const PrintFailure& failure) {
  if (!failure.file.isEmpty()) return fileErrorMessage(FileAction::Print, failure.file, failure.reason);
  return fileFailureTitle(FileAction::Print) + QStringLiteral("\n\n") + failure.reason;
}

}  // namespace tecset
