#pragma once
// Test helpers: every test runs in a fresh sandbox (home folder, defaults, cookies, settings),
// with the Qt application running offscreen.
#include <QString>
#include <chrono>
#include <functional>

class QImage;
class QWidget;

namespace test {

// Processes events until pred is true or the time runs out; returns pred's last answer. The
// default limit is long on purpose: a passing wait returns as soon as its condition holds, and a
// machine running the suite at twice its core count can take seconds to launch a screen.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 20000);
// Processes events for ms milliseconds.
void spin(int ms);
// Processes events until every delay of up to `seconds` (scaled, as the app's) set before the
// call has run: a delay twice as long, set now, runs after them. For the delayed updates that
// keys leave behind, which show nothing when they leave a state as it was.
bool waitForDelaysSetBefore(double seconds);
// The current test's sandbox home folder.
QString sandboxHome();
// (Tests of screens only.) Saves a PNG of the widget to $MIRAVO_SCREENSHOT_DIR/<name>.png when that variable is set.
// Returns the path written, or empty.
QString saveScreenshot(QWidget *widget, const QString &name);
// (Tests of screens only.) The window of widget as the screen shows it (RGB32, in device pixels),
// once the paints that are due have been made: what a user sees, which a fresh paint of the
// widgets (QWidget::grab) may not be.
QImage shownOnScreen(QWidget *widget);

} // namespace test
