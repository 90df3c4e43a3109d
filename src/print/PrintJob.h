#pragma once
// Printing an editor's bytes: measuring the pages for a print record,
// painting one page (for the printer or a preview) and running the job
// through the printer seam. All page geometry is in printer pixels; a
// preview paints in the same units through a scaled canvas.
//
// An editor has one print job (PrintJob::of), a child of it: whatever
// prints that editor (the main window, the preview) goes through it, so
// whoever follows the job (the progress window) hears every page.

#include <QObject>

#include "platform/Canvas.h"
#include "print/PrintData.h"

class PrintJob : public QObject {
  Q_OBJECT

 public:
  // The editor's job, made on first use.
  static PrintJob* of(HexView* editor);

  HexView* editor() const { return m_editor; }

  // Measures the pages of data for the installed printer (the default page
  // when there is none, unless needPrinter). Clamps the record's copies,
  // scale and page range into what the measurement allows.
  bool measure(PrintData& data, PrintSettings& settings, bool needPrinter);
  // Pages of data (0 when no row fits a page).
  int pageCount(PrintData& data);
  // Bytes per printed row whose cells of cellWidth fit in printableWidth.
  int printedLineSize(int cellWidth, int printableWidth) const;

  // Paints page info.Page of the measured job on canvas (one logical unit
  // is one printer pixel).
  void paintPage(Canvas& canvas, const PrintData& data, const PrintSettings& settings, const PageCopyInfo& info);
  // Paints page of an already measured job, as the printer would.
  void paintPreview(Canvas& canvas, const PrintData& data, const PrintSettings& settings, int page);

  // Whether the editor can be printed now (enabled and shown).
  bool canPrint() const;
  // Prints data on the printer, measured for it; false when there is no
  // printer. An error raised while a page is painted ends the job with the
  // pages so far handed over, and is raised on.
  bool print(PrintData& data);
  // The same with a measurement made earlier.
  bool print(PrintData& data, const PrintSettings& settings);

 signals:
  // Room above and below the rows, in the record's margin units, added to
  // its top and bottom margins.
  void spaceNeeded(const PrintData& data, double& header, double& footer);
  // The job began, finished a page, or ended; setting abort stops it after
  // the current page.
  void progress(PrintStatus status, const PageCopyInfo& info, bool& abort);
  // A page is about to be painted: a handler may paint under the rows.
  void paintingPage(const PageCopyInfo& info, const RowPaintData& paint, const PrintSettings& settings);

 private:
  explicit PrintJob(HexView* editor);
  // What every page shares: cells, rows and colours of the measurement.
  RowPaintData pagePaintData(const PrintData& data, const PrintSettings& settings) const;
  bool run(PrintData& data, const PrintSettings& settings);

  HexView* m_editor;
};
