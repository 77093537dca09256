// One printed page, on the printer that the print dialog set up or into the
// PDF file it names. A file is written beside its target and takes its name
// only once the page is whole, so that a failure (a folder that does not
// exist, a full disk) leaves no file under the name asked for, and an older
// file there as it was.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace tecset {

struct PrintFailure {
  QString file;  // the file printed into; empty for a printer
  QString reason;
};

// Draws the page with painter on device, whose page layout gives the
// printable area.
using PagePainter = std::function<void(QPainter& painter, QPagedPaintDevice& device)>;

// Prints the page; nothing when it was printed, else why not.
std::optional<PrintFailure> printPage(QPrinter& printer, const PagePainter& paint);

// "Failed to print document.", then the file and the reason.
QString printFailureMessage(const PrintFailure& failure);

}  // namespace tecset
