#pragma once
// The screen facts the camera views lay themselves out by.
#include <QString>

class QObject;

namespace CameraLayout {

// The tall layouts are chosen when the main screen is exactly 568 points high.
bool isTallScreen();
int screenHeight();
// The width of the application frame (the window's width).
inline constexpr int applicationFrameWidth = 320;
// The application frame's height: the screen below the 20-point status bar.
int applicationFrameHeight();
// The system version compared numerically with "7.0": true only for a greater version.
bool isSystemNewerThan7();

// The photo strip above the camera's middle view and the button bar over its bottom.
inline constexpr int stripHeight = 85;
inline constexpr int barHeight = 52;

// Remembers the name of the image a view shows, so the views can tell placeholders from photos.
void setImageName(QObject *view, const QString &name);
QString imageName(const QObject *view);

} // namespace CameraLayout
