/*
 * Builds the photo strip at the top of the camera screens and the button look the camera bars
 * share. initUIImageView runs once and creates one square and one hidden upload mark per title
 * inside the horizontal strip. squares_, marks_, borderWidths_ and borderColors_ are parallel
 * lists, each read at tag minus one. Each square's recorded image name, set through
 * CameraLayout::setImageName, decides whether it counts as a placeholder: a placeholder gets width
 * 0, a photo a 1-point grey or blue border. Tapping a square resets the others, marks it, scrolls
 * it toward the centre, shows its title and reports its tag to the delegate.
 */
#include "ui/camera/PhotoCustomHeadView.h"

#include "platform/Image.h"
#include "platform/ui/Button.h"
#include "ui/camera/CameraLayout.h"
#include "ui/camera/XHVisibleCenterScroll.h"

#include <QPointer>
#include <algorithm>

namespace {

// Names of package images; a square whose recorded name is one of these four shows no photo, and
// isPlaceholderName tests exactly this set.
const QString Dottedline = QStringLiteral("Dottedline");
const QString Selectimage = QStringLiteral("selectimage");
const QString UploadOK = QStringLiteral("upload_OK");
const QString UploadError = QStringLiteral("upload_error");

bool isPlaceholderName(const QString &name)
{
    return name == Dottedline || name == Selectimage || name == UploadOK || name == UploadError;
}

// Square i spans x 5+45i to 45+45i, leaving a 5-point gap to the next one. Its 13-point mark at x
// 32+45i and y 32 covers the square's bottom-right corner, 32 to 45 on both axes.
constexpr qreal SquareStep = 45;
constexpr qreal SquareSide = 40;

} // namespace

// --- PhotoCustomHeadView ---

PhotoCustomHeadView::PhotoCustomHeadView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    setBackgroundColor(Qt::white);
    // The strip is 55 tall and the title label starts at y 50, so the two overlap by 5 points.
    itemWrapScrollview_ = new kit::ScrollView(QRectF(0, 0, 320, 55), this);
    itemWrapScrollview_->setBackgroundColor(Qt::transparent);
    itemWrapScrollview_->setShowsHorizontalScrollIndicator(false);
    itemWrapScrollview_->setShowsVerticalScrollIndicator(false);
    itemWrapScrollview_->setBounces(false);
    tipsItemTextLabel_ = new kit::Label(QRectF(0, 50, 320, 30), this);
    tipsItemTextLabel_->setBackgroundColor(Qt::transparent);
    tipsItemTextLabel_->setTextAlignment(kit::TextAlignment::Center);
    tipsItemTextLabel_->setFont(kit::boldSystemFont(17));
    tipsItemTextLabel_->setTextColor(Qt::black);
}

void PhotoCustomHeadView::initUIImageView()
{
    // A second call changes nothing, even if the titles were replaced since the first one.
    if (!squares_.isEmpty())
        return;
    const int n = int(titles_.size());
    for (int i = 0; i < n; ++i) {
        auto *square = new kit::ImageView(QRectF(5 + SquareStep * i, 5, SquareSide, SquareSide), itemWrapScrollview_);
        // Tags start at 1 to match the tag lookups in itemImageView and itemTipsImageView.
        square->setTag(i + 1);
        square->setContentMode(kit::ContentMode::ScaleAspectFill);
        square->setClipsToBounds(true);
        square->setUserInteractionEnabled(true);
        // The tap closure holds only a guarded pointer, so a tap that arrives after the square is
        // gone does nothing.
        QPointer<kit::ImageView> guard(square);
        square->addTapGesture([this, guard] {
            if (guard)
                tapItemImageViewAction(guard);
        });
        squares_.append(square);
        // Each square starts with width 0 and an invalid colour, which keeps all four lists the
        // same length.
        borderWidths_.append(0);
        borderColors_.append(QColor());
        // The first square starts as the selected placeholder and every other square as the dotted
        // one.
        setSquareImage(square, kit::Image::imageNamed(i == 0 ? Selectimage : Dottedline), i == 0 ? Selectimage : Dottedline);

        auto *mark = new kit::ImageView(QRectF(32 + SquareStep * i, 32, 13, 13), itemWrapScrollview_);
        mark->setTag(i + 21);
        mark->setImage(kit::Image::imageNamed(UploadOK));
        CameraLayout::setImageName(mark, UploadOK);
        mark->setHidden(true);
        marks_.append(mark);
    }
    if (n > 0)
        tipsItemTextLabel_->setText(titles_.first());
    // With more squares than the strip shows, the strip scrolls; its content reaches at least to
    // the last square and its margin, so every square can be brought into sight.
    const qreal lastEdge = 5 + SquareStep * n;
    // With a 320-wide strip: 7 squares give lastEdge 320, which is not past the width, so no
    // content size is set. 8 squares give max(372, 365) = 372, and 10 give max(460, 455) = 460.
    if (n > 8 || lastEdge > itemWrapScrollview_->width())
        itemWrapScrollview_->setContentSize(QSizeF(std::max(n * 44.0 + 20, lastEdge), 40));
}

kit::ImageView *PhotoCustomHeadView::itemImageView(int tag) const
{
    // Any tag outside 1 to count, including 0 and negatives, returns null, and callers use that
    // null to skip their work.
    return tag >= 1 && tag <= count() ? squares_.at(tag - 1) : nullptr;
}

kit::ImageView *PhotoCustomHeadView::itemTipsImageView(int tag) const
{
    return tag >= 1 && tag <= count() ? marks_.at(tag - 1) : nullptr;
}

QString PhotoCustomHeadView::itemImageName(int tag) const { return CameraLayout::imageName(itemImageView(tag)); }

qreal PhotoCustomHeadView::itemBorderWidth(int tag) const
{
    return tag >= 1 && tag <= count() ? borderWidths_.at(tag - 1) : 0;
}

QColor PhotoCustomHeadView::itemBorderColor(int tag) const
{
    return tag >= 1 && tag <= count() ? borderColors_.at(tag - 1) : QColor();
}

bool PhotoCustomHeadView::itemShowsPlaceholder(int tag) const { return isPlaceholderName(itemImageName(tag)); }

void PhotoCustomHeadView::setSquareImage(kit::ImageView *view, const QImage &image, const QString &name)
{
    view->setImage(image);
    CameraLayout::setImageName(view, name);
}

void PhotoCustomHeadView::setBorder(kit::ImageView *view, qreal width, const QColor &color)
{
    // A view that is not one of the squares, such as a mark, is ignored, so the recorded borders
    // always belong to squares.
    const int i = int(squares_.indexOf(view));
    if (i < 0)
        return;
    borderWidths_[i] = width;
    borderColors_[i] = color;
    view->setBorder(width, color);
}

void PhotoCustomHeadView::setItemImage(const QImage &image, int tag)
{
    if (auto *square = itemImageView(tag)) {
        // A package placeholder handed over as an image still counts as a placeholder.
        QString name;
        // Equal cache keys mean the image shares its data with the named package image. A
        // separately loaded image with the same pixels does not match. A null image, or one that
        // matches none of the four, gets an empty name and counts as a photo.
        for (const QString &n : {Dottedline, Selectimage, UploadOK, UploadError}) {
            const QImage named = kit::Image::imageNamed(n);
            if (!image.isNull() && !named.isNull() && named.cacheKey() == image.cacheKey())
                name = n;
        }
        setSquareImage(square, image, name);
    }
}

void PhotoCustomHeadView::setItemImage(const QString &imageName, int tag)
{
    if (auto *square = itemImageView(tag))
        setSquareImage(square, kit::Image::imageNamed(imageName), imageName);
}

void PhotoCustomHeadView::resetAllItemImageLayerLightGrayBorderColor()
{
    for (auto *square : std::as_const(squares_)) {
        // This step leaves at most the newly marked square showing the select placeholder.
        if (CameraLayout::imageName(square) == Selectimage)
            setSquareImage(square, kit::Image::imageNamed(Dottedline), Dottedline);
        // A placeholder keeps its recorded colour at width 0, and a photo gets a 1-point light
        // grey border.
        if (isPlaceholderName(CameraLayout::imageName(square)))
            setBorder(square, 0, borderColors_.at(squares_.indexOf(square)));
        else
            setBorder(square, 1, Qt::lightGray);
    }
    for (auto *mark : std::as_const(marks_))
        mark->setBorder(0, QColor());
}

void PhotoCustomHeadView::scrollToItem(kit::ImageView *square)
{
    // The closure captures the strip through a guard and the frame by value, so it never touches
    // the square itself.
    QPointer<kit::ScrollView> strip = itemWrapScrollview_;
    const QRectF frame = square->frame();
    kit::View::animate(0.2, 0, kit::AnimationCurveLinear, [strip, frame] {
        if (strip)
            XHVisibleCenterScroll::scrollRectToVisibleCenteredOn(strip, frame, false);
    });
}

void PhotoCustomHeadView::markItemAtIndex(int tag)
{
    // Resetting first keeps the new square's blue border from being overwritten by the grey pass.
    resetAllItemImageLayerLightGrayBorderColor();
    setSelecedtItemImageLayerRedBorderColorAtIndex(tag);
}

void PhotoCustomHeadView::setSelecedtItemImageLayerRedBorderColorAtIndex(int tag)
{
    // Tags count from 1: 0 (or less) names no slot, like a tag past the last title.
    if (tag < 1 || tag > titles_.size())
        return;
    auto *square = itemImageView(tag);
    if (!square)
        return;
    scrollToItem(square);
    // A dotted square turns into the select placeholder when it becomes current.
    if (CameraLayout::imageName(square) == Dottedline)
        setSquareImage(square, kit::Image::imageNamed(Selectimage), Selectimage);
    if (isPlaceholderName(CameraLayout::imageName(square)))
        setBorder(square, 0, borderColors_.at(tag - 1));
    else
        setBorder(square, 1, QColor(30, 185, 243));
}

void PhotoCustomHeadView::setModifyTipsImage(int state, int tag)
{
    auto *mark = itemTipsImageView(tag);
    if (!mark)
        return;
    // States 1 and 0 show the matching package image and record its name. Every other state hides
    // the mark.
    if (state == 1 || state == 0) {
        const QString name = state == 1 ? UploadOK : UploadError;
        mark->setImage(kit::Image::imageNamed(name));
        CameraLayout::setImageName(mark, name);
        mark->setHidden(false);
    } else {
        mark->setHidden(true);
    }
}

void PhotoCustomHeadView::hideSignTipsImageWithIndex(int tag)
{
    if (auto *mark = itemTipsImageView(tag))
        mark->setHidden(true);
}

void PhotoCustomHeadView::tapItemImageViewAction(kit::ImageView *square)
{
    // indexOf gives -1 for a view that is not a square, which makes the tag 0.
    const int tag = int(squares_.indexOf(square)) + 1;
    if (tag < 1)
        return;
    resetAllItemImageLayerLightGrayBorderColor();
    // Only a square with a photo has a border width, so only there the colour shows.
    setBorder(square, borderWidths_.at(tag - 1), QColor(30, 185, 243));
    scrollToItem(square);
    // A square whose tag is past the last title leaves the label text unchanged.
    if (tag <= titles_.size())
        tipsItemTextLabel_->setText(titles_.at(tag - 1));
    // The delegate is weak, so a delegate that is already gone is simply not told.
    if (auto *d = delegate_.get())
        d->tagForSelectedImage(tag);
}

// --- the buttons ---

namespace CameraButtons {

QColor accentBlue() { return QColor(30, 185, 243); }
QColor pressedBlue() { return QColor(19, 100, 144); }
QColor systemGrey() { return QColor(142, 142, 147); }

namespace {
kit::Button *makeArrowButton(const QRectF &frame, const QString &title, const QString &image, qreal imageInset,
                             qreal titleInset, kit::View *parent)
{
    auto *b = new kit::Button(frame, parent);
    b->setTitle(title);
    b->setTitleColor(accentBlue(), kit::ControlState::Normal);
    b->setTitleColor(pressedBlue(), kit::ControlState::Highlighted);
    b->setTitleColor(systemGrey(), kit::ControlState::Disabled);
    b->titleLabel()->setFont(kit::systemFont(14));
    b->setImage(kit::Image::imageNamed(image), kit::ControlState::Normal);
    // The highlighted image uses the same name with "_press" appended.
    b->setImage(kit::Image::imageNamed(image + QStringLiteral("_press")), kit::ControlState::Highlighted);
    b->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    b->setImageEdgeInsets(kit::EdgeInsets{0, imageInset, 0, 0});
    b->setTitleEdgeInsets(kit::EdgeInsets{0, titleInset, 0, 0});
    return b;
}
} // namespace

kit::Button *makeBackButton(const QRectF &frame, kit::View *parent)
{
    auto *b = makeArrowButton(frame, QStringLiteral("返回"), QStringLiteral("leftArrow"), 8, 14, parent);
    b->setImage(kit::Image::imageNamed(QStringLiteral("leftDisable")), kit::ControlState::Disabled);
    return b;
}

kit::Button *makeNextButton(const QRectF &frame, kit::View *parent)
{
    auto *b = makeArrowButton(frame, QStringLiteral("下一张"), QStringLiteral("rightArrow"), 58, 6, parent);
    b->setImage(kit::Image::imageNamed(QStringLiteral("rightDisable")), kit::ControlState::Disabled);
    return b;
}

kit::Button *makePictureButton(const QRectF &frame, const QString &title, const QFont &font, kit::View *parent)
{
    auto *b = new kit::Button(frame, parent);
    b->setBackgroundImage(kit::Image::imageNamed(QStringLiteral("takePictureAll")));
    // With an empty title none is set, and the button shows only its background.
    if (!title.isEmpty())
        b->setTitle(title);
    b->setTitleColor(accentBlue(), kit::ControlState::Normal);
    b->setTitleColor(Qt::lightGray, kit::ControlState::Highlighted);
    b->setTitleColor(systemGrey(), kit::ControlState::Disabled);
    b->titleLabel()->setFont(font);
    return b;
}

} // namespace CameraButtons

// --- PhotoCustomFootView ---

PhotoCustomFootView::PhotoCustomFootView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    // The arrow buttons are 80 wide and as tall as the bar, at x 0 and x 250. The album and shoot
    // buttons are 55×33 at y 10, at x 90 and x 178.
    setBackgroundColor(Qt::black);
    const qreal h = frame.height();
    leftOneButton_ = CameraButtons::makeBackButton(QRectF(0, 0, 80, h), this);
    leftTwoButton_ = CameraButtons::makePictureButton(QRectF(90, 10, 55, 33), QStringLiteral("相册"), kit::systemFont(18), this);
    cameraButton_ = CameraButtons::makePictureButton(QRectF(178, 10, 55, 33), QStringLiteral("拍照"), kit::boldSystemFont(18), this);
    rightTwoButton_ = CameraButtons::makeNextButton(QRectF(250, 0, 80, h), this);
}
