#pragma once
// The printer and its paper: which printer prints, on which paper and in
// which orientation. Margins, scale, pages and copies belong to the print
// dialog, so this one asks for nothing else.

#include <QDialog>
#include <QList>
#include <QPageSize>

class QComboBox;
class QRadioButton;
class Printer;

class PrinterSetupDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows the choice of printer as it stands; accepting applies it.
  explicit PrinterSetupDialog(Printer& printer, QWidget* parent = nullptr);

  QComboBox* printerBox() const { return m_printerBox; }
  QComboBox* paperBox() const { return m_paperBox; }
  QRadioButton* portraitButton() const { return m_portrait; }
  QRadioButton* landscapeButton() const { return m_landscape; }

  void done(int result) override;

 private:
  // Lists the papers of the printer chosen in the box, keeping the paper
  // chosen so far where that printer takes it.
  void fillPapers();

  Printer& m_printer;
  QList<QPageSize> m_papers;
  QComboBox* m_printerBox;
  QComboBox* m_paperBox;
  QRadioButton* m_portrait;
  QRadioButton* m_landscape;
};
