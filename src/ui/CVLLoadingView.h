#pragma once
// The busy tip's loading view: a large white spinner, centred horizontally, its centre 40 points
// above the bottom edge. The busy tip shows one of 75 x 75 points when it has no image.
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"

#include <QPointer>

class CVLLoadingView : public kit::ImageView {
    Q_OBJECT
public:
    explicit CVLLoadingView(const QRectF &frame, kit::View *parent = nullptr);
    kit::ActivityIndicator *activityIndicator() const { return spinner_; }

private:
    QPointer<kit::ActivityIndicator> spinner_;
};
