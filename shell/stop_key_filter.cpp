// The application-wide Escape of the main window.
#include "shell/stop_key_filter.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "engine/services/log_channel.hpp"

StopKeyFilter::StopKeyFilter(QWidget& window) : QObject(&window), mWindow(window) {
  qApp->installEventFilter(this);
}

bool StopKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
    return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (widget != nullptr && widget->window() == &mWindow) AnalysisRunning = 0;
  // The key goes on to what it was meant for.
  return false;
}
