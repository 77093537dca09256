// TECSET and real boards: the port list's hints, the Port menu's Port Map,
// why a chosen port did not open, and a board unplugged mid-session. The
// window runs offscreen over the program's own link.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app_fixture.h"
#include "fake_system.h"
#include "port_holder.h"
#include "port_list_hints.h"
#include "port_map_dialog.h"
#include "resources.h"
#include "ser2net_server.h"
#include "sim_fixture.h"

using namespace tecset;
using apptest::ctl;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Ports : public ::testing::Test {
 protected:
  Ports() { system.setEnvironment(); }

  // Chooses COMn with the keyboard on the closed list, as a technician does.
  void choose(int com) {
    auto* ports = ctl<QComboBox>(*window->view, kIdComPort);
    ports->setCurrentIndex(com - 2);
    ports->setFocus();
    QTest::keyClick(ports, Qt::Key_Down);
    ASSERT_EQ(ports->currentText(), QStringLiteral("COM%1").arg(com));
  }
  QString status() const { return ctl<QLineEdit>(*window->view, kIdStatusBox)->text(); }
  QString messagePane() const { return window->frame->paneTexts()[0]; }
  QString toolTip(int com) const {
    return ctl<QComboBox>(*window->view, kIdComPort)->itemData(com - 1, Qt::ToolTipRole).toString();
  }

  kt246test::FakeSystem system;
  std::unique_ptr<apptest::Window> window = std::make_unique<apptest::Window>(SetupProgramLink());
};

TEST_F(Ports, MenuBarHasThePortMenu) {
  QStringList menus;
  for (QAction* menu : window->frame->menuBar()->actions()) menus << menu->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Settings", "&View", "&Tuning", "&Port", "&Help"}));
  QMenu* port = window->frame->menuBar()->actions()[4]->menu();
  ASSERT_EQ(port->actions().size(), 1);
  EXPECT_EQ(port->actions()[0]->text(), "Port &Map...");
  EXPECT_EQ(port->actions()[0]->statusTip(), "Show the serial devices present and assign one to a COM port");
}

// The list keeps its items COM1 to COM255; each tool tip names the device and
// whether it is present, and the status bar shows it while the list is open
// on the item.
TEST_F(Ports, ListItemsNameTheirDevices) {
  auto* ports = ctl<QComboBox>(*window->view, kIdComPort);
  ASSERT_EQ(ports->count(), 255);
  system.writeUserMap("COM3 = /dev/ttyUSB0\n");
  ports->showPopup();
  ASSERT_TRUE(apptest::waitFor([&] { return ports->view()->isVisible(); }, 2000));
  EXPECT_EQ(toolTip(1), "COM1: /dev/ttyS0 (present)");
  EXPECT_EQ(toolTip(2), "COM2: /dev/ttyS1 (not present)") << "a built-in port without its UART";
  EXPECT_EQ(toolTip(3), "COM3: /dev/ttyUSB0 (present)") << "the map read afresh when the list opens";
  EXPECT_EQ(toolTip(4), "COM4: /dev/ttyS3 (not present)");

  ports->view()->setCurrentIndex(ports->model()->index(1, 0));
  QTest::keyClick(ports->view(), Qt::Key_Down);
  EXPECT_EQ(messagePane(), "COM3: /dev/ttyUSB0 (present)");
  ports->hidePopup();
  ASSERT_TRUE(apptest::waitFor([&] { return !ports->view()->isVisible(); }, 2000));
  EXPECT_EQ(messagePane(), "Ready");
}

// Port Map: the devices present and the map; a device assigned to a port
// goes into the user's map file by its stable path, and the port list's
// tool tip follows.
TEST_F(Ports, PortMapAssignsADevice) {
  system.writeUserMap("COM7 = /dev/serial/by-id/usb-gone-if00-port0\n");
  const std::string byId = kt246test::FakeSystem::kAdapterById;
  QStringList devices, mapping, notes;
  auto seen = apptest::answerModals([&](QWidget* w) {
    auto* dialog = qobject_cast<CPortMapDialog*>(w);
    if (!dialog) return;
    for (int i = 0; i < dialog->devices()->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = dialog->devices()->topLevelItem(i);
      devices << item->text(0) + " " + item->text(1) + " " + item->text(7);
    }
    dialog->portChoice()->setCurrentText("COM4");
    dialog->deviceChoice()->setCurrentText("ttyUSB0");
    QTest::mouseClick(dialog->findChild<QPushButton*>("assign"), Qt::LeftButton);
    notes << dialog->note()->text();
    for (int i = 0; i < dialog->mapping()->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = dialog->mapping()->topLevelItem(i);
      mapping << QStringList{item->text(0), item->text(1), item->text(3)}.join(' ');
    }
    dialog->reject();
  });
  window->frame->OnCommand(ids::kPortMap);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ(seen->at(0).title, "Port Map");
  EXPECT_EQ(devices, (QStringList{"/dev/ttyACM0  " + QString(kt246test::FakeSystem::kBoardById),
                                  "/dev/ttyS0 COM1 ", "/dev/ttyUSB0  " + QString::fromStdString(byId)}));
  EXPECT_EQ(mapping, (QStringList{"COM4 " + QString::fromStdString(byId) + " present",
                                  "COM7 /dev/serial/by-id/usb-gone-if00-port0 not present"}));
  EXPECT_EQ(notes, QStringList{"COM4 = " + QString::fromStdString(byId) + ", in " +
                               QString::fromStdString(system.userMapFile()) + "."});
  EXPECT_NE(system.userMap().find("\nCOM4 = " + byId + "\n"), std::string::npos) << system.userMap();
  EXPECT_EQ(toolTip(4), "COM4: " + QString::fromStdString(byId) + " (present)");
}

// Assign writes the map through the one file replacement: a map file that is
// a pipe is refused at once, a read-only one too, each with its reason.
TEST_F(Ports, PortMapAssignRefusesAMapItMayNotReplace) {
  const std::string map = system.userMapFile();
  fs::create_directories(fs::path(map).parent_path());
  const struct {
    std::function<void()> make;
    QString reason;
  } cases[] = {
      {[&] { ::mkfifo(map.c_str(), 0666); }, "it is a pipe (FIFO), not a file"},
      {[&] {
         system.writeUserMap("COM1 = /dev/ttyS0\n");
         fs::permissions(map, fs::perms(0444));
       },
       "the file is read-only"},
  };
  for (const auto& c : cases) {
    fs::remove(map);
    c.make();
    QString note;
    auto seen = apptest::answerModals([&](QWidget* w) {
      auto* dialog = qobject_cast<CPortMapDialog*>(w);
      if (!dialog) return;
      dialog->portChoice()->setCurrentText("COM4");
      dialog->deviceChoice()->setCurrentText("/dev/ttyS0");
      QTest::mouseClick(dialog->findChild<QPushButton*>("assign"), Qt::LeftButton);
      note = dialog->note()->text();
      dialog->reject();
    });
    window->frame->OnCommand(ids::kPortMap);
    ASSERT_EQ(seen->size(), 1u) << c.reason.toStdString();
    EXPECT_EQ(note, "The map is unchanged: cannot write " + QString::fromStdString(map) + ": " + c.reason);
  }
}

// After a failed choice the status box says OPEN FAIL as ever, and the
// message pane why; a choice that opens brings the idle text back.
TEST_F(Ports, FailedChoiceSaysWhy) {
  kt246test::Simulator sim;
  const fs::path gone = fs::path(system.config()) / "gone";
  system.writeUserMap("COM5 = " + gone.string() + "\nCOM6 = " + sim.devicePath() + "\n");

  choose(5);
  EXPECT_EQ(status(), "OPEN FAIL");
  EXPECT_EQ(messagePane(), QString::fromStdString("COM5 (" + gone.string() + "): no such device"));

  // Another process holds the port.
  kt246test::PortHolder holder([&] {
    const int fd = ::open(sim.devicePath().c_str(), O_RDWR | O_NOCTTY);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  });
  choose(6);
  EXPECT_EQ(status(), "OPEN FAIL");
  EXPECT_TRUE(messagePane().startsWith(QString::fromStdString("COM6 (" + sim.devicePath() + "): held by another program: ")))
      << messagePane().toStdString();
  EXPECT_TRUE(messagePane().endsWith(QStringLiteral("(pid %1)").arg(holder.pid()))) << messagePane().toStdString();
  holder.end();

  choose(6);
  EXPECT_EQ(status(), "");
  EXPECT_EQ(messagePane(), "Ready");
  window.reset();  // closes the port
}

// A board on the network: the list names it, a refused connection says so in
// the status bar, and through ser2net the board answers as on a local port.
TEST_F(Ports, BoardOnTheNetwork) {
  kt246test::Simulator sim;
  kt246test::Ser2net server(sim.devicePath(), kt246test::Ser2net::Mode::Rfc2217);
  const std::string refused = "tcp://127.0.0.1:" + std::to_string(kt246test::closedPort());
  system.writeUserMap("COM7 = " + server.address() + "\nCOM8 = " + refused + "\n");
  window->view->portHints()->refresh();
  EXPECT_EQ(toolTip(7), QString::fromStdString("COM7: " + server.address() + " (on the network)"));

  choose(8);
  EXPECT_EQ(status(), "OPEN FAIL");
  EXPECT_EQ(messagePane(), QString::fromStdString("COM8 (" + refused + "): connection refused: nothing listens there"));

  choose(7);
  EXPECT_EQ(status(), "");
  QTest::mouseClick(window->view->control(kIdCommCheck), Qt::LeftButton);
  EXPECT_EQ(status(), "COMM OK      ");
  window.reset();  // closes the port
}

// A board unplugged mid-session: CommCheck and INITIALIZE fail at once with
// COMM ERROR!!! rather than waiting out the 6.2 s time-out; once the board is
// back under the same mapped path, choosing the port again works; closing
// the window never hangs.
TEST_F(Ports, UnplugAndReplug) {
  const std::string link = system.config() + "/serial/by-id/usb-KT246_bench_adapter-if00-port0";
  fs::create_directories(fs::path(link).parent_path());
  system.writeUserMap("COM6 = " + link + "\n");
  auto board = std::make_unique<kt246test::Simulator>(std::vector<std::string>{}, link);

  choose(6);
  QTest::mouseClick(window->view->control(kIdCommCheck), Qt::LeftButton);
  EXPECT_EQ(status(), "COMM OK      ");
  board.reset();

  for (int button : {kIdCommCheck, kIdInitialize, kIdCommCheck}) {
    const auto start = Clock::now();
    QTest::mouseClick(window->view->control(button), Qt::LeftButton);
    EXPECT_EQ(status(), "COMM ERROR!!!") << button;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << button << " waited for a time-out";
  }

  board = std::make_unique<kt246test::Simulator>(std::vector<std::string>{}, link);
  choose(6);
  QTest::mouseClick(window->view->control(kIdCommCheck), Qt::LeftButton);
  EXPECT_EQ(status(), "COMM OK      ");

  board.reset();
  const auto start = Clock::now();
  window.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "closing hung";
}

}  // namespace
