// TECSET, the technician's setup program for the KT246 rev D TEC controller.
#include <QApplication>
#include <clocale>

#include "tecset_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The form's numbers are written and read with a decimal point, whatever
  // the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  tecset::CTECSETApp app;
  int result = 0;
  if (app.InitInstance(QCoreApplication::arguments())) {
    result = QApplication::exec();
  } else {
    result = app.exitStatus();
  }
  app.ExitInstance();
  return result;
}
