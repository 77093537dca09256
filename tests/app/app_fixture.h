// What the window's tests share: a link that records calls, short clocks,
// a view in a frame, and helpers for modal boxes.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controller_link.h"
#include "core_clocks.h"
#include "main_frame.h"
#include "tecset_app.h"
#include "tecset_view.h"

// Texts in failure messages as text, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace apptest {

// Records "open NAME", "close", "read CODE", "write CODE=VALUE"; reads
// answer from values (0 otherwise).
class CallLog : public tecset::ControllerLink {
 public:
  std::vector<std::string> calls;
  std::map<std::string, std::int32_t> values;
  int openResult = 1;
  std::function<void(const std::string&)> onCall;

  int opencom(const char* name) override;
  int closecom() override;
  std::int32_t getcomval(const char* code) override;
  std::int32_t setint(const char* code, std::int32_t value) override;
  std::uint8_t ecode() override { return 0; }
  std::size_t received() override { return 12; }

  int count(const std::string& prefix) const;

 private:
  void record(const std::string& call);
};

// The program's clocks with a timing workload of a thousand additions.
const tecset::CoreClocks& shortClocks();

// A main frame with its view over a given link; shown or not.
struct Window {
  explicit Window(tecset::ControllerLink& link, bool show = true);
  ~Window();
  tecset::CMainFrame* frame;
  tecset::CTECSETView* view;
};

// Lock keys that are all off, whatever the keyboard says.
class LockKeysOff : public tecset::LockKeyProvider {
 public:
  tecset::LockState state() override { return {}; }
};

// TECSET as the program starts it (InitInstance with arguments), with every
// lock key off: over the program's own link with COM1 mapped to the device
// com1, or over link. At the end the frame closes without asking to save, and
// COM1's mapping goes.
struct Tecset {
  explicit Tecset(const std::string& com1, const QStringList& arguments = {QStringLiteral("tecset")});
  explicit Tecset(tecset::ControllerLink& link, const QStringList& arguments = {QStringLiteral("tecset")});
  ~Tecset();
  Tecset(const Tecset&) = delete;
  Tecset& operator=(const Tecset&) = delete;
  // Makes the frame the active window, for what the keyboard does.
  void activate();

  tecset::CTECSETApp app;
  bool started = false;
  tecset::CTECSETView* view = nullptr;

 private:
  void start(const QStringList& arguments);
  bool mapped_ = false;
};

// A view of its own (no frame) over link with short clocks.
std::unique_ptr<tecset::CTECSETView> makeView(tecset::ControllerLink& link);

// What a modal box showed.
struct ModalSeen {
  QString className;
  QString title;
  QString text;
  int icon = -1;  // QMessageBox::Icon, -1 for other dialogs
};

// What the boxes answered so far showed; answering stops when it goes.
struct ModalsSeen : std::vector<ModalSeen> {
  ~ModalsSeen();
  QObject* watcher = nullptr;
};

// Answers the next count modal boxes or dialogs that open (within
// timeoutMs): action runs on each and must close it.
std::shared_ptr<ModalsSeen> answerModals(std::function<void(QWidget*)> action, int count = 1,
                                                     int timeoutMs = 5000);
// Chooses path in a file dialog and accepts it.
void chooseFile(QWidget* dialog, const QString& path);
// Closes any message box with OK.
void pressOk(QWidget* box);

// Processes events until pred holds or timeoutMs passes.
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000);

template <typename T>
T* ctl(const tecset::CTECSETView& view, int id) {
  return qobject_cast<T*>(view.control(id));
}

}  // namespace apptest
