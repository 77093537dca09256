/*
 * Lets tests drive the window without a user: a recording link stands in for the board, wrappers
 * build and tear down the frame or the whole application, and helpers answer modal boxes. Waiting
 * is done by processing events on the test's own thread, so timers and windows make progress
 * meanwhile. Modal answers must be arranged before the action that opens the box, because that
 * action may block until the box closes.
 */
#include "app_fixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "tecset_doc.h"

namespace apptest {

void CallLog::record(const std::string& call) {
  // Logged before onCall runs, so the callback finds the call in the list. The callers look up
  // their result afterwards, so a callback can still change openResult or values for this very
  // call.
  calls.push_back(call);
  if (onCall) onCall(call);
}
int CallLog::opencom(const char* name) {
  record(std::string("open ") + name);
  return openResult;
}
int CallLog::closecom() {
  record("close");
  return 0;
}
std::int32_t CallLog::getcomval(const char* code) {
  record(std::string("read ") + code);
  const auto it = values.find(code);
  return it == values.end() ? 0 : it->second;
}
std::int32_t CallLog::setint(const char* code, std::int32_t value) {
  record(std::string("write ") + code + "=" + std::to_string(value));
  return value;
}
int CallLog::count(const std::string& prefix) const {
  int n = 0;
  // Matches at position 0 only: "write 1c" counts "write 1c=2500" but not a call that has the text
  // further in.
  for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
  return n;
}

namespace {
void shortWorkload(std::uint64_t additions) { tecset::ProgramClocks().timingWorkload(additions); }
}  // namespace

const tecset::CoreClocks& shortClocks() {
  // Built once and kept for the whole run, so the returned reference stays valid; only the
  // workload and its count differ from the program's clocks.
  static const tecset::CoreClocks clocks{tecset::ProgramClocks().wallSeconds, tecset::ProgramClocks().elapsedNanoseconds,
                                         tecset::ProgramClocks().waitUntilElapsed, &shortWorkload, 1000};
  return clocks;
}

Window::Window(tecset::ControllerLink& link, bool show) {
  frame = new tecset::CMainFrame(link, nullptr);
  frame->OnCreate();
  view = frame->view();
  view->OnInitialUpdate();
  if (show) {
    frame->show();
    frame->activateWindow();
    waitFor([&] { return frame->isVisible(); });
  }
}

Window::~Window() {
  if (frame) {
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    delete frame;
  }
}

Tecset::Tecset(const std::string& com1, const QStringList& arguments) : mapped_(true) {
  // Set before start, so the mapping is in place when the application initializes.
  setenv("KT246_COM1", com1.c_str(), 1);
  start(arguments);
}

Tecset::Tecset(tecset::ControllerLink& link, const QStringList& arguments) {
  app.setLink(link);
  start(arguments);
}

void Tecset::start(const QStringList& arguments) {
  // The factory has to be in place before InitInstance for the start itself to go without the real
  // keyboard's state.
  app.setLockKeysFactory([] { return std::make_unique<LockKeysOff>(); });
  started = app.InitInstance(arguments);
  view = app.view();
}

Tecset::~Tecset() {
  // The test's changes of the form are not for saving: the window closes without asking.
  if (app.document()) app.document()->SetModifiedFlag(false);
  if (app.frame()) app.frame()->close();
  // Only the constructor that set the variable removes it.
  if (mapped_) unsetenv("KT246_COM1");
}

void Tecset::activate() {
  if (!app.frame()) return;
  app.frame()->activateWindow();
  // The result is not checked: after a second without activation the test simply goes on.
  waitFor([&] { return app.frame()->isActiveWindow(); }, 1000);
}

std::unique_ptr<tecset::CTECSETView> makeView(tecset::ControllerLink& link) {
  auto view = std::make_unique<tecset::CTECSETView>(nullptr, link, shortClocks());
  view->OnInitialUpdate();
  return view;
}

ModalsSeen::~ModalsSeen() { delete watcher; }

std::shared_ptr<ModalsSeen> answerModals(std::function<void(QWidget*)> action, int count, int timeoutMs) {
  auto state = std::make_shared<ModalsSeen>();
  auto* timer = new QTimer;
  state->watcher = timer;
  // The timer's callback holds the state weakly. Dropping the returned pointer therefore destroys
  // the state, which deletes the timer; a strong reference would keep both alive.
  std::weak_ptr<ModalsSeen> weak = state;
  auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
  QObject::connect(timer, &QTimer::timeout, [=] {
    auto seen = weak.lock();
    if (!seen) return;
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && !w->property("answered").toBool()) {
      // Marks the box as handled, since the next ticks may find it still open and would record and
      // answer it again.
      w->setProperty("answered", true);
      ModalSeen s{QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), {}, -1};
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        s.text = box->text();
        s.icon = box->icon();
      }
      seen->push_back(s);
      // Answered from a call of its own, so that a box the answer opens in
      // turn is seen by this watcher too.
      QTimer::singleShot(0, w, [action, w] { action(w); });
      if (static_cast<int>(seen->size()) >= count) timer->stop();
      return;
    }
    // Reached only when no new box is waiting, so one found on a late tick is still answered.
    if (deadline->hasExpired()) timer->stop();
  });
  timer->start(5);
  return state;
}

void pressOk(QWidget* box) {
  // A message box is a QDialog too, so it is tested first; clicking its button makes OK the
  // result.
  if (auto* m = qobject_cast<QMessageBox*>(box)) {
    m->button(QMessageBox::Ok)->click();
  } else if (auto* d = qobject_cast<QDialog*>(box)) {
    d->accept();
  }
}

void chooseFile(QWidget* dialog, const QString& path) {
  auto* d = qobject_cast<QFileDialog*>(dialog);
  if (!d) return;
  // Typed into the name box, as a user does; selectFile may be undone by the
  // folder's contents arriving later.
  if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
  // QFileDialog's own accept is protected; the call through QDialog is virtual and still reaches
  // it.
  static_cast<QDialog*>(d)->accept();
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0, and one met in the last slice of events still counts.
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace apptest
