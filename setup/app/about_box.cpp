/*
 * Builds a fixed-size dialog from a template: each item's rectangle is converted from form units
 * to pixels, and its kind picks the widget that is placed there.
 */
#include "about_box.h"

#include <QLabel>
#include <QPushButton>

#include "app_icon.h"
#include "resources.h"

namespace tecset {

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent) {
  const DialogTemplate& t = aboutDialog();
  setObjectName(QStringLiteral("CAboutBox"));
  setWindowTitle(QString::fromLatin1(t.caption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(formFont());
  setFixedSize(kFormUnits.toPixelsX(t.w), kFormUnits.toPixelsY(t.h));
  for (const DialogItem& item : t.items) {
    const QRect r = kFormUnits.toPixels(item.x, item.y, item.w, item.h);
    QWidget* w = nullptr;
    switch (item.kind) {
      case DialogItem::Icon: {
        auto* icon = new QLabel(this);
        icon->setPixmap(QPixmap::fromImage(appIconImage(32)));
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = icon;
        break;
      }
      case DialogItem::Text: {
        auto* text = new QLabel(QString::fromLatin1(item.text), this);
        text->setTextFormat(Qt::PlainText);  // no mnemonic processing
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = text;
        break;
      }
      case DialogItem::DefaultButton: {
        auto* ok = new QPushButton(QString::fromLatin1(item.text), this);
        ok->setDefault(true);
        // accept() ends the exec() loop that DoModal runs in, so the click returns control to the
        // caller.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        w = ok;
        break;
      }
    }
    // Each case above must set w, because it is used here without a check; a new item kind needs
    // its own case.
    w->setGeometry(r);
    // A negative id leaves the widget unnamed; id 5 would give ctl5.
    if (item.id >= 0) w->setObjectName(QStringLiteral("ctl%1").arg(item.id));
  }
}

}  // namespace tecset
