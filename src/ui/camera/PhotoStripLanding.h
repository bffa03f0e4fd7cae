#pragma once
// What the camera screens do between the shutter and the strip: a spinner over the screen while
// shots are on their way to disk, and the shot photo's flight from the big view into its square
// of the strip at the top.
#include "platform/ui/Controls.h"
#include "ui/camera/PhotoCustomHeadView.h"
#include "ui/camera/PhotoCustomShowView.h"

#include <QImage>
#include <QPointer>
#include <functional>

// The spinner of the shots in flight: shown, centred, from the first shot and gone once the last
// one has come back (written, failed or superseded).
class ShotIndicator {
public:
    void shotStarted(kit::View *screen);
    void shotEnded();
    // The spinner while it shows, else null.
    kit::ActivityIndicator *view() const { return indicator_; }

private:
    QPointer<kit::ActivityIndicator> indicator_;
    int inFlight_ = 0;
};

// Where a photo flies: over the screen's view, from the big view into a square of the strip.
struct PhotoStripFlight {
    kit::View *screen = nullptr;
    PhotoCustomHeadView *strip = nullptr;
    PhotoCustomShowView *show = nullptr;
    int slot = 0;     // the slot the photo belongs to: its square takes the photo and is marked
    int square = 0;   // the square the flight ends in (the slot's own, unless slots share one)
};

// A shot photo shown on the big view lands in the strip: 0.2 s later the slot's sign-tip marks go
// (on the strip and the big view) and a copy of what the big view shows for the slot shrinks in
// 0.5 s into the square (5 points inside its edge); then the copy goes, the slot's square shows
// image and is marked, and landed runs (what the screen does with a taken photo). Nothing happens
// once context is gone.
void flyPhotoIntoStrip(const PhotoStripFlight &flight, const QImage &image, const QObject *context,
                       std::function<void()> landed);
