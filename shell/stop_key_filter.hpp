// Escape stops the running job whatever widget of the main window has the focus. The
// window's Stop Analysis shortcut is not enough: a menu bar left in its keyboard mode (a
// menu opened with Alt and a letter, then closed with Escape) takes the next Escape for
// itself, and a view may take it too. Keys meant for another window (a dialog, an open
// menu) are left to it, so Escape still closes those without stopping anything.
#pragma once

#include <QObject>

class QWidget;

class StopKeyFilter final : public QObject {
 public:
  // Watches the keys of the whole application for the given window; owned by it.
  explicit StopKeyFilter(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& mWindow;
};
