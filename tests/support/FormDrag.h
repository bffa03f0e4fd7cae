#pragma once
// A finger on a long form, through the window: a drag that starts on one of its fields scrolls
// the form by the finger's way and leaves the field alone (no focus, nothing selected); a tap on
// the field focuses it.
#include "platform/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestSurface.h"
#include "platform/ui/TextField.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace test {

inline void expectDragOnFieldScrollsTheForm(kit::ScrollView *form, kit::TextField *field, qreal distance = 100)
{
    ASSERT_TRUE(form && field);
    kit::RunLoopClock::hold();   // no momentum: the content follows the finger exactly
    const QPointF centre(field->width() / 2, field->height() / 2);
    auto reachable = [&] { return form->rect().contains(field->mapTo(form, centre).toPoint()); };
    ASSERT_TRUE(reachable()) << "the field is out of the finger's reach";
    ASSERT_FALSE(field->isFirstResponder());

    const QPointF before = form->contentOffset();
    ASSERT_GE(form->maximumContentOffset().y() - before.y(), distance) << "the form scrolls less than the drag";
    ASSERT_TRUE(kit::TestSurface::drag(field, centre, QPointF(0, -distance)));
    kit::TestSurface::settle();
    EXPECT_EQ(form->contentOffset(), before + QPointF(0, distance));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->editor()->hasSelectedText());

    form->setContentOffset(before);
    kit::TestSurface::settle();
    ASSERT_TRUE(reachable());
    ASSERT_TRUE(kit::TestSurface::drag(field, centre, QPointF()));
    kit::TestSurface::settle();
    EXPECT_TRUE(field->isFirstResponder()) << "a tap focuses the field";
}

// Drags the form up through the window, a finger's stroke at a time from near its foot, until it
// goes no further (what lies below then shows as far as the content lets it).
inline ::testing::AssertionResult dragToTheFoot(kit::ScrollView *form)
{
    if (!form)
        return ::testing::AssertionFailure() << "no form";
    for (int stroke = 0; stroke < 20; ++stroke) {
        const qreal before = form->contentOffset().y();
        if (!kit::TestSurface::drag(form, QPointF(form->width() / 2, form->height() - 20), QPointF(0, 60 - form->height())))
            return ::testing::AssertionFailure() << "the form is in no shown window";
        kit::TestSurface::settle();
        if (form->contentOffset().y() <= before)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the form kept moving";
}

} // namespace test
