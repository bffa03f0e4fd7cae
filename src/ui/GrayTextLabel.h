#pragma once
// A grey label, and the thin progress bar of the staff registration pages.
#include "platform/ui/Label.h"
#include "ui/WidgetLoading.h"

#include <QPointer>

class GrayTextLabel : public kit::Label {
    Q_OBJECT
public:
    explicit GrayTextLabel(const QRectF &frame, kit::View *parent = nullptr) : kit::Label(frame, parent) { setup(); }
    GrayTextLabel(const QRectF &frame, kit::View *parent, FromLayout) : kit::Label(frame, parent) {}
    void awakeFromNib() { setup(); }

private:
    void setup() { setTextColor(Palette::rgb(140, 140, 140)); }
};

class RegisterProgressView : public kit::View {
    Q_OBJECT
public:
    explicit RegisterProgressView(const QRectF &frame, kit::View *parent = nullptr);
    RegisterProgressView(const QRectF &frame, kit::View *parent, FromLayout) : kit::View(frame, parent) {}
    void awakeFromNib() { setup(); }

    // The filled fraction, 0 to 1: the filled part is that share of the view's width.
    float progress() const { return progress_; }
    void setProgress(float progress);
    kit::View *progressView() const { return progressView_; }

private:
    void setup();
    float progress_ = 0;
    QPointer<kit::View> progressView_;
};
