#pragma once
// A key window of phone size for each test, with animations finishing at once.
#include "platform/RunLoop.h"
#include "platform/ui/TestSurface.h"
#include "platform/ui/ViewController.h"
#include "support/Harness.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

// Readable failure output for the Qt values the tests compare.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const QPointF &p, std::ostream *os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::TimeScale::setFactor(0);
        window = std::make_unique<kit::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        kit::TestSurface::settle();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Lets queued completions and deferred deletions run.
    static void settle() { kit::TestSurface::settle(); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<kit::Window> window;
};
