#pragma once
// The photo strip at the top of the camera screens: one small square per photo slot with the
// slot's title under the strip, a dotted placeholder until a photo exists, the current slot
// marked, and a small upload mark per slot. Tapping a square tells the delegate which slot.
//
// Squares are addressed by their tag, counted from 1; a tag outside 1 .. the number of titles
// changes nothing.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QStringList>

class SelectedImageScaleDelegate : public kit::Protocol {
public:
    virtual void tagForSelectedImage(int /*tag*/) {}
};

class PhotoCustomHeadView : public kit::View {
    Q_OBJECT
public:
    // Without a frame: (0, 0, 320, 85).
    explicit PhotoCustomHeadView(const QRectF &frame = QRectF(0, 0, 320, 85), kit::View *parent = nullptr);

    QStringList tipsItemTitlesArray() const { return titles_; }
    void setTipsItemTitlesArray(const QStringList &titles) { titles_ = titles; }
    kit::Label *tipsItemTextLabel() const { return tipsItemTextLabel_; }
    kit::ScrollView *itemWrapScrollview() const { return itemWrapScrollview_; }
    SelectedImageScaleDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(SelectedImageScaleDelegate *d) { delegate_.reset(d); }

    // Builds the squares and marks for the titles (once) and shows the first title.
    void initUIImageView();
    // The square shows a photo (or, by name, an image of the app package).
    void setItemImage(const QImage &image, int tag);
    void setItemImage(const QString &imageName, int tag);
    void resetAllItemImageLayerLightGrayBorderColor();
    void setSelecedtItemImageLayerRedBorderColorAtIndex(int tag);
    // Marks tag's square as the current one: every other square back to the grey border.
    void markItemAtIndex(int tag);
    // State 1: "upload_OK", 0: "upload_error", any other: hidden.
    void setModifyTipsImage(int state, int tag);
    void hideSignTipsImageWithIndex(int tag);
    void tapItemImageViewAction(kit::ImageView *square);

    // The square and the mark of a tag, or null.
    kit::ImageView *itemImageView(int tag) const;
    kit::ImageView *itemTipsImageView(int tag) const;
    // What a square shows: the name of a package image, or empty for a photo.
    QString itemImageName(int tag) const;
    qreal itemBorderWidth(int tag) const;
    QColor itemBorderColor(int tag) const;
    // Whether the square shows no photo (a placeholder or a mark image).
    bool itemShowsPlaceholder(int tag) const;

private:
    void setSquareImage(kit::ImageView *view, const QImage &image, const QString &name);
    void setBorder(kit::ImageView *view, qreal width, const QColor &color);
    void scrollToItem(kit::ImageView *square);
    int count() const { return int(squares_.size()); }

    QStringList titles_;
    kit::Label *tipsItemTextLabel_ = nullptr;
    kit::ScrollView *itemWrapScrollview_ = nullptr;
    kit::WeakDelegate<SelectedImageScaleDelegate> delegate_;
    QList<kit::ImageView *> squares_;
    QList<kit::ImageView *> marks_;
    QList<qreal> borderWidths_;
    QList<QColor> borderColors_;
};

// The black shooting bar at the bottom of the camera screens: back, album, shoot and next.
class PhotoCustomFootView : public kit::View {
    Q_OBJECT
public:
    // Without a frame: (0, 0, 320, 52).
    explicit PhotoCustomFootView(const QRectF &frame = QRectF(0, 0, 320, 52), kit::View *parent = nullptr);

    int photoOperationType() const { return photoOperationType_; }
    void setPhotoOperationType(int type) { photoOperationType_ = type; }
    kit::Button *leftOneButton() const { return leftOneButton_; }
    kit::Button *leftTwoButton() const { return leftTwoButton_; }
    kit::Button *cameraButton() const { return cameraButton_; }
    kit::Button *rightTwoButton() const { return rightTwoButton_; }

private:
    int photoOperationType_ = 0;
    kit::Button *leftOneButton_ = nullptr;
    kit::Button *leftTwoButton_ = nullptr;
    kit::Button *cameraButton_ = nullptr;
    kit::Button *rightTwoButton_ = nullptr;
};

// The look the camera's buttons share.
namespace CameraButtons {
QColor accentBlue();      // 30/185/243
QColor pressedBlue();     // 19/100/144
QColor systemGrey();      // the disabled title colour
// "返回" with the left arrow: 80 wide, title inset 14, image inset 8.
kit::Button *makeBackButton(const QRectF &frame, kit::View *parent);
// "下一张" with the right arrow: image inset 58, title inset 6.
kit::Button *makeNextButton(const QRectF &frame, kit::View *parent);
// A button on the "takePictureAll" background (parent may be null).
kit::Button *makePictureButton(const QRectF &frame, const QString &title, const QFont &font, kit::View *parent);
}
