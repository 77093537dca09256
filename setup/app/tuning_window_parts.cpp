/*
 * Makes widgets the tuning windows share, each owned by its parent, and derives the staleness
 * limit from the link's time-outs.
 */
#include "tuning_window_parts.h"

#include <QDoubleSpinBox>
#include <QLabel>

#include "link.h"

namespace tecset {

// The time-outs are in ms, hence the division; a sample time of 0.5 s gives 1 s plus one read
// time-out.
double StaleAfterSeconds(double sampleTime) {
  const kt246::Timeouts& t = kt246::kSetupLinkSettings.timeouts;
  const double readTimeout = (t.readTotalMultiplier * 12.0 + t.readTotalConstant) / 1000.0;
  return 2.0 * sampleTime + readTimeout;
}

QDoubleSpinBox* NumberField(QWidget* parent, const char* name, double lowest, double highest, int decimals,
                            double value, const QString& suffix) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  // Range and decimals precede the value, which the box would otherwise clamp to its default
  // maximum of 99.99.
  box->setRange(lowest, highest);
  box->setDecimals(decimals);
  box->setValue(value);
  box->setSuffix(suffix);
  return box;
}

QLabel* StatusLine(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  return label;
}

}  // namespace tecset
