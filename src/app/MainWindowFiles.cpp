// The main window's files: opening, saving, the question about unsaved
// changes, watching the file on disk, the recent files and the rescue copy.

#include "app/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QSettings>

#include "app/Rescue.h"
#include "app/Settings.h"
#include "app/WorkProgress.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Streams.h"

bool MainWindow::maybeSave() {
  if (!m_hex->modified()) return true;
  const QString text = tr("Save changes to \"%1\"?\nYour changes are lost if you don't save them.").arg(documentName());
  const int answer = choose(this, text, m_version.value(QStringLiteral("ProductName")), QMessageBox::Warning,
                            {{tr("&Save"), chAccept}, {tr("&Discard"), chDestructive}, {tr("Cancel"), chReject}});
  switch (answer) {
    case 0: return save();
    case 1: return true;
    default: return false;
  }
}

void MainWindow::open() {
  if (!maybeSave()) return;
  m_openDialog.setTitle(tr("Open File for Editing..."));
  m_openDialog.setFilter(tr("All Files (*.*)|*.*"));
  if (!m_openDialog.execute(this)) return;
  loadFile(m_openDialog.fileName());
}

void MainWindow::openFile(const QString& fileName) {
  if (!maybeSave()) return;
  loadFile(fileName);
}

void MainWindow::loadFile(const QString& fileName) {
  const QString name = absoluteFileName(fileName);
  int64_t size = 0;
  {
    // Raises when the file can't be opened: nothing has changed then.
    FileStream probe(name);
    size = probe.size();
  }
  // Loading an empty file would keep the old bytes on screen, and a later
  // Save would write them into this file: show the empty file instead.
  if (size == 0) {
    m_hex->clear();
  } else if (size >= piecesFromSize) {
    // Read where shown, not all at once: opening takes no time or memory
    // in proportion to the file.
    m_hex->openFile(name);
  } else {
    m_hex->loadFromFile(name);
  }
  // Only a file that was read becomes the current one.
  m_fileName = name;
  showFileName();
  rememberDiskState();
  watchCurrentFile();
  addRecentFile(name);
  documentChanged();
  updateCaretPanels();
}

bool MainWindow::save() {
  if (m_fileName.isEmpty()) return saveAs();
  bool savedAs = false;
  if (!mayWriteCurrentFile(savedAs)) return savedAs;
  bool done = false;
  return reportErrors([&] { done = saveTo(m_fileName); }) && done;
}

bool MainWindow::saveAs() {
  m_saveDialog.setTitle(tr("Save File As..."));
  m_saveDialog.setFilter(tr("All Files (*.*)|*.*"));
  m_saveDialog.setFileName(QFileInfo(m_fileName).fileName());
  // The name alone is proposed; the dialog opens beside the current file.
  m_saveDialog.setInitialDir(m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).absolutePath());
  if (!m_saveDialog.execute(this)) return false;
  const QString name = absoluteFileName(m_saveDialog.fileName());
  if (name == m_fileName) {
    // The file being edited: the same question as Save.
    bool savedAs = false;
    if (!mayWriteCurrentFile(savedAs)) return savedAs;
  } else if (DiskFileState::of(name).exists) {
    const QString text = tr("\"%1\" already exists in \"%2\".\nDo you want to replace it?")
                             .arg(QFileInfo(name).fileName(), QFileInfo(name).absolutePath());
    if (choose(this, text, m_version.value(QStringLiteral("ProductName")), QMessageBox::Warning,
               {{tr("&Replace"), chDestructive}, {tr("Cancel"), chReject}}, 1) != 0) {
      return false;
    }
  }
  // A failed save keeps the old name, as the status bar still shows it.
  bool done = false;
  if (!reportErrors([&] { done = saveTo(name); }) || !done) return false;
  m_fileName = name;
  showFileName();
  rememberDiskState();
  watchCurrentFile();
  addRecentFile(name);
  return true;
}

bool MainWindow::saveTo(const QString& fileName) {
  // A long save shows how far it is, with a Cancel that leaves the file as
  // it was; the window stays painted.
  WorkProgress progress(this, QStringLiteral("saveProgress"), tr("Save"),
                        tr("Saving \"%1\"...").arg(QFileInfo(fileName).fileName()), s_progressDelay);
  WriteControl control;
  control.progress = [&](qint64 done, qint64 total) { progress.report(done, total); };
  control.cancelled = [&] { return progress.cancelled(); };
  if (!m_hex->saveToFile(fileName, control)) return false;
  if (fileName == m_fileName) rememberDiskState();
  saved();
  return true;
}

void MainWindow::saveFile() { save(); }

void MainWindow::saveFileAs() { saveAs(); }

void MainWindow::saved() {
  m_hex->setModified(false);
  documentChanged();
}

// ------------------------------------------------------------- file on disk

void MainWindow::rememberDiskState() {
  m_diskState = DiskFileState::of(m_fileName);
  m_keptOver.reset();
  m_askedAbout.reset();
}

void MainWindow::watchCurrentFile() {
  if (!m_watcher) {
    m_watcher = new QFileSystemWatcher(this);
    // Changes come in bursts (truncate, write, close): look once they
    // settle.
    const auto later = [this] { m_diskCheck.start(200); };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, later);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, later);
  }
  if (m_fileName.isEmpty()) {
    if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
    return;
  }
  // The folder too: a file replaced by renaming or deleted and written
  // again is a new file, which the watch on the old one never sees.
  const QString folder = QFileInfo(m_fileName).absolutePath();
  for (const QString& path : m_watcher->files()) {
    if (path != m_fileName) m_watcher->removePath(path);
  }
  for (const QString& path : m_watcher->directories()) {
    if (path != folder) m_watcher->removePath(path);
  }
  if (!m_watcher->files().contains(m_fileName) && DiskFileState::of(m_fileName).exists) {
    m_watcher->addPath(m_fileName);
  }
  if (!m_watcher->directories().contains(folder)) m_watcher->addPath(folder);
}

bool MainWindow::diskFileUnchanged(DiskFileState* now) const {
  if (m_fileName.isEmpty()) return true;
  const DiskFileState state = DiskFileState::of(m_fileName);
  if (now) *now = state;
  return state == m_diskState || (m_keptOver && state == *m_keptOver);
}

MainWindow::DiskAnswer MainWindow::askAboutDiskChange(const DiskFileState& now, bool saving) {
  QString text;
  QList<Choice> choices;
  std::vector<DiskAnswer> answers;
  // Bytes lost with a file made shorter can't be saved anywhere: Save As
  // is no way out then.
  const bool lost = now.exists && m_hex->document()->lostFileBytes();
  if (lost) {
    text =
        tr("\"%1\" was made shorter on disk by another program.\nByteloom reads this file where it is shown, "
           "so the bytes past its new end can no longer be shown or saved. Reload shows what the file holds now.");
    if (m_hex->modified()) text += QLatin1Char('\n') + tr("Reload drops your unsaved changes.");
    choices << Choice{tr("&Reload"), chAction};
    answers.push_back(DiskAnswer::reload);
  } else if (now.exists) {
    text = saving ? tr("\"%1\" was changed on disk by another program since it was opened or saved.\n"
                       "Saving now would overwrite those changes.")
                  : tr("\"%1\" was changed on disk by another program.");
    if (m_hex->document()->readsItsFile()) {
      text += QLatin1Char('\n') + tr("Byteloom reads this file where it is shown: what you did not change shows "
                                     "what the file holds now.");
    }
    if (m_hex->modified()) text += QLatin1Char('\n') + tr("Reload drops your unsaved changes.");
    choices << Choice{tr("&Reload"), chAction};
    answers.push_back(DiskAnswer::reload);
  } else {
    text = saving ? tr("\"%1\" was deleted or moved away on disk.\nSaving now writes it again.")
                  : tr("\"%1\" was deleted or moved away on disk.");
  }
  choices << Choice{tr("&Keep Mine"), chAccept};
  answers.push_back(DiskAnswer::keepMine);
  if (!lost) {
    choices << Choice{tr("Save &As..."), chAction};
    answers.push_back(DiskAnswer::saveAs);
  }
  if (saving) {
    choices << Choice{tr("Cancel"), chReject};
    answers.push_back(DiskAnswer::cancel);
  }
  // Enter keeps what is in the window: nothing is lost by it.
  const int keep = now.exists ? 1 : 0;
  const int chosen = choose(this, text.arg(m_fileName), m_version.value(QStringLiteral("ProductName")),
                            QMessageBox::Warning, choices, keep);
  // Closed without a choice: decided later, Save asks again.
  return chosen >= 0 && size_t(chosen) < answers.size() ? answers[size_t(chosen)] : DiskAnswer::cancel;
}

bool MainWindow::followDiskAnswer(DiskAnswer answer, const DiskFileState& now, bool* savedAs) {
  switch (answer) {
    case DiskAnswer::reload:
      reportErrors([&] { loadFile(m_fileName); });
      return false;
    case DiskAnswer::keepMine:
      // Save overwrites this state of the file without asking again.
      m_keptOver = now;
      return true;
    case DiskAnswer::saveAs: {
      const bool saved = saveAs();
      if (savedAs) *savedAs = saved;
      return false;
    }
    default:
      return false;
  }
}

bool MainWindow::mayWriteCurrentFile(bool& savedAs) {
  DiskFileState now;
  if (diskFileUnchanged(&now)) return true;
  return followDiskAnswer(askAboutDiskChange(now, true), now, &savedAs);
}

void MainWindow::checkFileOnDisk() {
  if (m_askingAboutDisk || m_fileName.isEmpty()) return;
  watchCurrentFile();
  DiskFileState now;
  // The folder is watched too: a change beside the file comes here as well.
  if (diskFileUnchanged(&now) || now == m_askedAbout) return;
  // Never a question on top of another one: look again once it is answered.
  if (QApplication::activeModalWidget()) {
    m_diskCheck.start(500);
    return;
  }
  m_askingAboutDisk = true;
  m_askedAbout = now;
  const DiskAnswer answer = askAboutDiskChange(now, false);
  m_askingAboutDisk = false;
  followDiskAnswer(answer, now);
}

// ----------------------------------------------------------- recent files

void MainWindow::addRecentFile(const QString& fileName) {
  m_recent.add(fileName);
  storeRecentFiles();
}

void MainWindow::storeRecentFiles() {
  QSettings settings;
  m_recent.save(settings);
  syncPrivately(settings);
  updateRecentMenu();
}

void MainWindow::updateRecentMenu() {
  // An entry may be the action that is running now: it goes later.
  for (QAction* a : m_recentMenu->actions()) {
    m_recentMenu->removeAction(a);
    a->deleteLater();
  }
  const QStringList& paths = m_recent.paths();
  for (int i = 0; i < paths.size(); ++i) {
    const QString path = paths[i];
    // &1 .. &9, then 1&0.
    const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
    QString shown = path;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* a = m_recentMenu->addAction(number + QLatin1Char(' ') + shown);
    a->setData(path);
    connect(a, &QAction::triggered, this, [this, path] {
      reportErrors([&] { openFile(path); });
      // A file that is gone leaves the list.
      if (m_fileName != path && !DiskFileState::of(path).exists) {
        m_recent.remove(path);
        storeRecentFiles();
      }
    });
  }
  if (!paths.isEmpty()) {
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(tr("&Clear List"), this, [this] {
      m_recent.clear();
      storeRecentFiles();
    });
  }
  m_recentMenu->setEnabled(!paths.isEmpty());
}

QString MainWindow::writeRescueCopy() const {
  if (!m_hex->modified()) return QString();
  return writeRescueFile(*m_hex->document(), m_fileName);
}
