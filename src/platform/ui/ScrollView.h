#pragma once
// A scrolling area (UIScrollView): subviews are placed in content coordinates, and the content
// offset is the bounds origin. Dragging with the mouse (or the wheel) scrolls, with momentum,
// bouncing at the edges and snapping to pages when paging is on. The touch callbacks
// (touchesBegan/Moved/Ended) are called as well, so a subclass can pass touches on. A drag that
// starts on a control inside (a field, a button) scrolls too, and the control then gets nothing;
// a tap on it reaches it as usual.
// Also the page dots (UIPageControl).
#include "platform/ui/Button.h"
#include <QEvent>
#include <QVariantAnimation>

namespace kit {

class ScrollView;

class ScrollViewDelegate : public Protocol {
public:
    virtual void scrollViewDidScroll(ScrollView *) {}
    virtual void scrollViewWillBeginDragging(ScrollView *) {}
    virtual void scrollViewDidEndDragging(ScrollView *, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView *) {}
    virtual void scrollViewDidEndDecelerating(ScrollView *) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *) {}
    // Zooming: the view that scales with zoomScale (null: no zooming).
    virtual View *viewForZoomingInScrollView(ScrollView *) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView *) {}
};

class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(const QRectF &frame = QRectF(), View *parent = nullptr);
    explicit ScrollView(View *parent) : ScrollView(QRectF(), parent) {}
    ~ScrollView() override;

    QSizeF contentSize() const { return contentSize_; }
    void setContentSize(const QSizeF &size);
    QPointF contentOffset() const { return bounds().topLeft(); }
    // Moves the content (no clamping, like the platform); animated: eases there, then
    // scrollViewDidEndScrollingAnimation.
    void setContentOffset(const QPointF &offset, bool animated = false);
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(const EdgeInsets &inset) { inset_ = inset; }
    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool on) { paging_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceV_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceV_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceH_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceH_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; update(); }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; update(); }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isTracking() const { return tracking_; }
    // Scrolls the least distance that shows rect (content coordinates).
    void scrollRectToVisible(const QRectF &rect, bool animated);
    // The largest offset that still shows content (content size minus the bounds, at least 0).
    QPointF maximumContentOffset() const;
    // Everything the offsets from the least to the largest show, and what the current one shows.
    // Scrolling turned off counts too: a screen still scrolls its form to a field in code.
    QRectF showableArea() const override;

    qreal zoomScale() const { return zoomScale_; }
    void setZoomScale(qreal scale, bool animated = false);
    qreal minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(qreal s) { minZoom_ = s; }
    qreal maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(qreal s) { maxZoom_ = s; }

    ScrollViewDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(ScrollViewDelegate *d) { delegate_.reset(d); }

    // A drag as the user makes it, in steps (tests and the layer's mouse handling use it):
    // beginDrag, dragBy (content follows the finger: a positive dy scrolls up, toward offset 0),
    // endDrag (velocity in points per second; paging snaps; out of range bounces back).
    void beginDrag();
    void dragBy(const QPointF &delta);
    void endDrag(const QPointF &velocity = QPointF());

    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    // Subclasses (tables) lay out their content here when the offset changes.
    virtual void contentOffsetChanged() {}
    // A press and release without a drag, at a point in view coordinates; true when the view used
    // it (a table's row), false when it falls on the background.
    virtual bool scrollViewTapped(const QPointF &) { return false; }
    // The lift of a touch that a subclass kept to itself while it moved (a table's sideways swipe
    // over a row): no tap and no scroll, but the touch ends and the recognisers let it go.
    void endTouchWithoutTap(const QPointF &point);
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void applyOffset(const QPointF &offset);
    void animateOffsetTo(const QPointF &target, std::function<void()> done);
    QPointF clamped(const QPointF &p) const;

    QSizeF contentSize_;
    EdgeInsets inset_;
    WeakDelegate<ScrollViewDelegate> delegate_;
    bool paging_ = false;
    bool bounces_ = true;
    bool alwaysBounceV_ = false;
    bool alwaysBounceH_ = false;
    bool scrollEnabled_ = true;
    bool showsH_ = true;
    bool showsV_ = true;
    bool scrollsToTop_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool tracking_ = false;
    bool mouseDragStarted_ = false;
    // A drag this view cannot follow along its direction, handed to the scroll view around it
    // that can (a page's pager, the page around a list that does not scroll).
    QPointer<ScrollView> handedTo_;
    void forwardTouch(QEvent::Type type, const QPointF &local, Qt::MouseButtons buttons);
    QPointF pressPos_;
    QPointF lastPos_;
    qint64 lastMoveMs_ = 0;
    QPointF velocity_;
    QPointF dragStartOffset_;
    qreal zoomScale_ = 1;
    qreal minZoom_ = 1;
    qreal maxZoom_ = 1;
    QSizeF zoomBaseSize_;
    QPointer<QVariantAnimation> offsetAnimation_;
};

class PageControl : public Control {
    Q_OBJECT
public:
    explicit PageControl(const QRectF &frame = QRectF(), View *parent = nullptr);
    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int p);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool on) { hidesForSingle_ = on; update(); }
    void setPageIndicatorTintColor(const QColor &c) { tint_ = c; update(); }
    void setCurrentPageIndicatorTintColor(const QColor &c) { currentTint_ = c; update(); }
    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    // A tap left or right of the current dot moves one page and sends ValueChanged.
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSingle_ = false;
    QColor tint_ = QColor(255, 255, 255, 90);
    QColor currentTint_ = Qt::white;
};

} // namespace kit
