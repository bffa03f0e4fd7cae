#pragma once
// Helpers of the shared widget tests: pictures of views, and a window to put screens in.
#include "platform/Image.h"
#include "platform/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "support/Harness.h"
#include "support/ScreenTest.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace uikittest {

// What the view draws, subviews included.
inline QImage picture(kit::View *view)
{
    return view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Both views draw the same pixels (and are the same size).
inline ::testing::AssertionResult lookTheSame(kit::View *a, kit::View *b)
{
    const QImage pa = picture(a), pb = picture(b);
    if (pa.size() != pb.size())
        return ::testing::AssertionFailure() << "sizes differ";
    if (pa != pb)
        return ::testing::AssertionFailure() << "pixels differ";
    return ::testing::AssertionSuccess();
}

// The same named image (compared by pixels).
inline bool isNamedImage(const QImage &image, const char *name)
{
    const QImage named = kit::Image::imageNamed(QString::fromLatin1(name));
    return !named.isNull() && !image.isNull() &&
           image.convertToFormat(QImage::Format_ARGB32) == named.convertToFormat(QImage::Format_ARGB32);
}

inline QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// Animations end at once under the test time scale; the test makes its own views.
class FastAnimations : public test::ScreenTest {
protected:
    FastAnimations() : ScreenTest(Pace::Fast, KeyWindow::None) {}
};

} // namespace uikittest
